# Shared set-up for the project's scripts: the Debian packages the build, the demo and the
# tests need, the build itself, and a private X server with a window manager. Sourced, not
# run.

FUR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FUR_BUILD=${FUR_BUILD:-$FUR_ROOT/build}
FUR_JOBS=${FUR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The Debian packages, by purpose. The demo's own build and run (scripts/run.sh: compiler,
# libraries, the private X server with its window manager and fonts) needs only the first
# list; the tests, the benchmark, the fuzzing and the developer scripts (the soak drives the
# window with xdotool and backtraces a crash with gdb, the screenshots are scaled with
# ImageMagick) add the second.
FUR_DEMO_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libdevil-dev libglu1-mesa-dev libfreetype-dev libfontconfig-dev libgl-dev
  libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core fontconfig
  xvfb openbox xfonts-base
)
FUR_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev libx11-dev libxtst-dev nlohmann-json3-dev gnuplot-nox
  clang libclang-rt-14-dev
  x11-utils xdotool imagemagick gdb
)

fur_log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }

# fur_install_packages [demo]: installs what is missing of both lists, or of the demo's list
# alone.
fur_install_packages() {
  local wanted=("${FUR_DEMO_PACKAGES[@]}")
  [ "${1:-}" = "demo" ] || wanted+=("${FUR_TEST_PACKAGES[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { fur_log "need root or sudo to install: ${missing[*]}"; return 1; }
    sudo=sudo
  fi
  fur_log "installing ${#missing[@]} packages (and what they depend on): ${missing[*]}"
  fur_log "apt-get update"
  $sudo apt-get update -q
  fur_log "apt-get install"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# fur_build [extra cmake arguments...]: everything, tests included.
fur_build() {
  fur_log "configuring $FUR_BUILD"
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@" >/dev/null
  fur_log "building everything with $FUR_JOBS jobs"
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS"
}

# fur_build_demo [extra cmake arguments...]: the demo and its data files only, configured
# without the tests (so neither GoogleTest nor Google Benchmark is needed).
fur_build_demo() {
  fur_log "configuring $FUR_BUILD without the tests"
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF "$@" >/dev/null
  fur_log "building the demo with $FUR_JOBS jobs"
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS" --target furdemo furtexture
}

FUR_XVFB_PID=""
FUR_WM_PID=""

# Starts Xvfb on a display number it picks itself (-displayfd) and openbox on it, and sets
# DISPLAY to it; fur_stop_display undoes it. Does nothing when DISPLAY is already set.
fur_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local number_file
  number_file=$(mktemp "${TMPDIR:-/tmp}/fur-display-XXXXXX")
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  FUR_XVFB_PID=$!
  local i number=""
  for i in $(seq 1 150); do
    number=$(head -n 1 "$number_file")
    [ -n "$number" ] && break
    kill -0 "$FUR_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    fur_log "Xvfb did not start"
    fur_stop_display
    return 1
  fi
  export DISPLAY=":$number"
  # openbox names its check window early in its start-up, and a window mapped before it has
  # finished can stay unmapped for ever; it runs the --startup command once it has started.
  local ready
  ready=$(mktemp -u "${TMPDIR:-/tmp}/fur-wm-ready-XXXXXX")
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  FUR_WM_PID=$!
  for i in $(seq 1 300); do
    [ -e "$ready" ] && break
    kill -0 "$FUR_WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$ready" ]; then
    fur_log "openbox did not start"
    fur_stop_display
    return 1
  fi
  rm -f "$ready"
  fur_log "started Xvfb and openbox on $DISPLAY"
}

fur_stop_display() {
  [ -n "$FUR_WM_PID" ] && kill "$FUR_WM_PID" 2>/dev/null
  [ -n "$FUR_XVFB_PID" ] && kill "$FUR_XVFB_PID" 2>/dev/null
  [ -n "$FUR_XVFB_PID" ] && wait "$FUR_XVFB_PID" 2>/dev/null
  FUR_WM_PID=""
  FUR_XVFB_PID=""
  return 0
}
