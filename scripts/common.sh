# Shared set-up for the project's scripts: the Debian packages the build, the demo and the
# tests need, the build itself, and a private X server with a window manager. Sourced, not
# run.

FUR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FUR_BUILD=${FUR_BUILD:-$FUR_ROOT/build}
FUR_JOBS=${FUR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The Debian packages, by purpose. The demo's own build and run (scripts/run.sh: compiler,
# libraries, the private X server with its window manager and fonts) needs only the first
# list; the tests, the benchmark, the fuzzing and the developer scripts (the soak backtraces
# a crash with gdb, the fresh-machine check watches a display with x11-utils, the screenshots
# are scaled with ImageMagick, a story holds the screenshot's sync back with strace, the
# manual page is read by groff and the desktop files by their validators) add the second.
FUR_DEMO_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libdevil-dev libglu1-mesa-dev libfreetype-dev libfontconfig-dev libgl-dev libx11-dev
  nlohmann-json3-dev
  libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core fontconfig
  xvfb openbox xfonts-base
)
FUR_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev libxtst-dev gnuplot-nox
  clang libclang-rt-14-dev
  x11-utils imagemagick gdb groff-base strace appstream desktop-file-utils
)

# What scripts/package.sh needs besides the demo's own list: Debian's package build, its checks
# (lintian, hardening-check from devscripts, the desktop entry's and the metainfo's validators)
# and git, which lists the checkout's files.
FUR_PACKAGE_PACKAGES=(
  dpkg-dev debhelper fakeroot lintian devscripts appstream desktop-file-utils git
)

fur_log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }

# fur_ensure_packages PACKAGE...: installs those of the packages that are not installed yet
# (and what they depend on), as root or through sudo.
fur_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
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

# fur_install_packages [demo]: installs what is missing of both lists, or of the demo's list
# alone.
fur_install_packages() {
  if [ "${1:-}" = "demo" ]; then
    fur_ensure_packages "${FUR_DEMO_PACKAGES[@]}"
  else
    fur_ensure_packages "${FUR_DEMO_PACKAGES[@]}" "${FUR_TEST_PACKAGES[@]}"
  fi
}

# fur_build [extra cmake arguments...]: everything, tests included.
fur_build() {
  fur_log "configuring $FUR_BUILD"
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@" >/dev/null
  fur_log "building everything with $FUR_JOBS jobs"
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS"
}

# fur_build_demo [extra cmake arguments...]: the demo and its data files only, configured
# without the tests (so neither GoogleTest nor Google Benchmark is needed). A build folder
# configured with the tests keeps them, so that a later test run does not meet test programs
# left from an earlier build.
fur_build_demo() {
  local testing=OFF
  if grep -q '^BUILD_TESTING:BOOL=ON$' "$FUR_BUILD/CMakeCache.txt" 2>/dev/null; then
    testing=ON
  fi
  fur_log "configuring $FUR_BUILD (tests: $testing)"
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing "$@" >/dev/null
  fur_log "building the demo with $FUR_JOBS jobs"
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS" --target furdemo furtexture on_private_display
}

FUR_DISPLAY_PID=""

# Starts a private X server with a window manager (the build's on_private_display, so call it
# after building) and sets DISPLAY to it; fur_stop_display ends it. Does nothing when DISPLAY
# is already set. The screen is FUR_SCREEN (default 1280x1024).
fur_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local tool="$FUR_BUILD/xserver/on_private_display" name_file
  [ -x "$tool" ] || { fur_log "no $tool: build first"; return 1; }
  name_file=$(mktemp "${TMPDIR:-/tmp}/fur-display-XXXXXX")
  "$tool" --screen "${FUR_SCREEN:-1280x1024}" --announce >"$name_file" &
  FUR_DISPLAY_PID=$!
  local i name=""
  for i in $(seq 1 600); do
    name=$(head -n 1 "$name_file")
    [ -n "$name" ] && break
    kill -0 "$FUR_DISPLAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$name_file"
  if [ -z "$name" ]; then
    fur_log "the private X server did not start"
    fur_stop_display
    return 1
  fi
  export DISPLAY=$name
  fur_log "started a private X server with a window manager on $DISPLAY"
}

fur_stop_display() {
  if [ -n "$FUR_DISPLAY_PID" ]; then
    kill "$FUR_DISPLAY_PID" 2>/dev/null
    wait "$FUR_DISPLAY_PID" 2>/dev/null
  fi
  FUR_DISPLAY_PID=""
  return 0
}
