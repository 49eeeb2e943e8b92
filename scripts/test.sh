#!/usr/bin/env bash
# Builds everything and runs the whole test suite, on a private X server with a window
# manager when no display is set.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
fur_build
fur_start_display
trap fur_stop_display EXIT
cd "$FUR_BUILD"
ctest -j "$FUR_JOBS" --output-on-failure --timeout 300
