#!/usr/bin/env bash
# Builds the demo and runs it from its run folder (where its data files are). On a machine
# without a display it runs it on a private X server for a fixed number of frames
# (FUR_RUN_FRAMES, default 30), saves the last one as a screenshot and ends as a close does.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
fur_build
run_dir="$FUR_BUILD/run"

if [ -n "${DISPLAY:-}" ]; then
  cd "$run_dir"
  exec ./furdemo "$@"
fi

fur_start_display
trap fur_stop_display EXIT
cd "$run_dir"
shot="$FUR_BUILD/furdemo-screenshot.png"
status=0
./furdemo --frames "${FUR_RUN_FRAMES:-30}" --screenshot "$shot" "$@" || status=$?
fur_log "demo ended with exit code $status"
[ -f "$shot" ] && echo "screenshot: $shot"
exit "$status"
