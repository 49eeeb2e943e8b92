# Shared set-up for the project's scripts: the Debian packages the build, the demo and the
# tests need, the build itself, and a private X server with a window manager when no display
# is set. Sourced, not run.

FUR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FUR_BUILD=${FUR_BUILD:-$FUR_ROOT/build}
FUR_JOBS=${FUR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The Debian packages, by purpose. The demo's own build and run needs only the first list;
# the tests, the benchmark and the fuzzing add the second.
FUR_DEMO_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libdevil-dev libglu1-mesa-dev libfreetype-dev libfontconfig-dev libgl-dev
  libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core fontconfig
  xvfb openbox xfonts-base xdotool wmctrl x11-utils imagemagick
)
FUR_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev libxtst-dev x11-apps nlohmann-json3-dev gnuplot-nox
  clang libclang-rt-14-dev
)
FUR_PACKAGES=("${FUR_DEMO_PACKAGES[@]}" "${FUR_TEST_PACKAGES[@]}")

fur_log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }

fur_install_packages() {
  local missing=()
  local p
  for p in "${FUR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { fur_log "need root or sudo to install: ${missing[*]}"; return 1; }
    sudo=sudo
  fi
  fur_log "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# fur_build [extra cmake arguments...]
fur_build() {
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS"
}

FUR_XVFB_PID=""
FUR_WM_PID=""

# Starts Xvfb and openbox on a free display when none is set; fur_stop_display undoes it.
fur_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n=90
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  FUR_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  openbox >/dev/null 2>&1 &
  FUR_WM_PID=$!
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  fur_log "started Xvfb and openbox on $DISPLAY"
}

fur_stop_display() {
  [ -n "$FUR_WM_PID" ] && kill "$FUR_WM_PID" 2>/dev/null
  [ -n "$FUR_XVFB_PID" ] && kill "$FUR_XVFB_PID" 2>/dev/null
  [ -n "$FUR_XVFB_PID" ] && wait "$FUR_XVFB_PID" 2>/dev/null
  FUR_WM_PID=""
  FUR_XVFB_PID=""
}
