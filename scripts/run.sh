#!/usr/bin/env bash
# Installs what the demo needs, builds the demo and its data files (nothing of the tests) and
# runs it from its run folder (where its data files are); arguments go to the demo. On a
# machine without a display it runs it on a private X server for a fixed number of frames
# (FUR_RUN_FRAMES, default 30), has it write the last one as a screenshot and end as a close
# does.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages demo
fur_build_demo
run_dir="$FUR_BUILD/run"

if [ -n "${DISPLAY:-}" ]; then
  fur_log "starting the demo on $DISPLAY"
  cd "$run_dir"
  exec ./furdemo "$@"
fi

fur_start_display
trap fur_stop_display EXIT
cd "$run_dir"
frames=${FUR_RUN_FRAMES:-30}
shot="$FUR_BUILD/furdemo-screenshot.png"
rm -f "$shot"
fur_log "running the demo for $frames frames on $DISPLAY"
status=0
./furdemo --frames "$frames" --screenshot "$shot" "$@" || status=$?
fur_log "demo ended with exit code $status"
if [ ! -s "$shot" ]; then
  fur_log "no screenshot was taken"
  [ "$status" -ne 0 ] || status=1
else
  echo "screenshot: $shot"
fi
exit "$status"
