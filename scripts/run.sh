#!/usr/bin/env bash
# Builds the demo and runs it from its run folder (where its data files are). On a machine
# without a display it runs it on a private X server for a few seconds, saves a screenshot of
# its window and closes it through the window manager.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
fur_build
run_dir="$FUR_BUILD/run"

if [ -n "${DISPLAY:-}" ]; then
  cd "$run_dir"
  exec ./furdemo
fi

fur_start_display
trap fur_stop_display EXIT
cd "$run_dir"
./furdemo &
demo=$!
window=""
for i in $(seq 1 100); do
  window=$(xdotool search --class glclass 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
sleep "${FUR_RUN_SECONDS:-5}"
shot="$FUR_BUILD/furdemo-screenshot.png"
if [ -n "$window" ]; then
  import -window "$window" "$shot"
  wmctrl -i -c "$window" || kill -TERM "$demo"
else
  fur_log "the demo's window never appeared"
  kill -TERM "$demo" 2>/dev/null || true
fi
status=0
wait "$demo" || status=$?
fur_log "demo ended with exit code $status"
[ -f "$shot" ] && echo "screenshot: $shot"
exit "$status"
