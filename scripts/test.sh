#!/usr/bin/env bash
# Installs what the demo and the tests need, builds everything and runs the whole test suite
# but the soak (scripts/soak.sh runs that).
# Every test that opens a window starts its own private X server with a window manager, so the
# suite never draws on the display in DISPLAY.
#   scripts/test.sh                  the plain build and suite
#   scripts/test.sh --sanitize       the suite built with AddressSanitizer and
#                                    UndefinedBehaviorSanitizer into build-asan; further
#                                    arguments go to ctest (for instance -E '^e2e\.')
set -euo pipefail
source "$(dirname "$0")/common.sh"

sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi

fur_install_packages
if [ "$sanitize" -eq 0 ]; then
  fur_build
  cd "$FUR_BUILD"
  fur_log "running the tests with $FUR_JOBS jobs"
  ctest -j "$FUR_JOBS" --output-on-failure --no-tests=error --timeout 300 -LE soak
  exit 0
fi

FUR_BUILD=${FUR_ASAN_BUILD:-$FUR_ROOT/build-asan}
fur_build -DFUR_SANITIZE=ON
# Leaks are suppressed only inside the GL driver, DevIL and the system libraries listed (and
# explained) in the suppression file. Mesa's driver is preloaded behind the sanitizer runtime
# so that it stays mapped until the leak check and its allocations can be attributed to it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0}
# Some tests run the demo as user nobody, to whom a clone under /root is closed: the leak
# check reads a world-readable copy of the suppressions.
suppressions=$(mktemp "${TMPDIR:-/tmp}/fur-suppressions-XXXXXX")
trap 'rm -f "$suppressions"' EXIT
cp "$FUR_ROOT/tests/sanitizer-suppressions.txt" "$suppressions"
chmod 644 "$suppressions"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
runtime=$(gcc -print-file-name=libasan.so)
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
if [ -n "$driver" ] && [ -e "$runtime" ]; then
  export LD_PRELOAD="$(readlink -f "$runtime"):$driver"
fi
cd "$FUR_BUILD"
ctest -j "$FUR_JOBS" --output-on-failure --no-tests=error --timeout 600 -LE soak "$@"
