#!/usr/bin/env bash
# Installs what the demo needs, builds the demo and its data files (nothing of the tests) and
# runs it from its run folder (where its data files are). On a machine without a display it
# runs it on a private X server for a few seconds, saves a screenshot of its window and closes
# it through the window manager.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages demo
fur_build_demo
run_dir="$FUR_BUILD/run"

if [ -n "${DISPLAY:-}" ]; then
  fur_log "starting the demo on $DISPLAY"
  cd "$run_dir"
  exec ./furdemo
fi

fur_start_display
trap fur_stop_display EXIT
cd "$run_dir"
fur_log "running the demo for ${FUR_RUN_SECONDS:-5}s on $DISPLAY"
./furdemo &
demo=$!
window=""
for i in $(seq 1 300); do
  window=$(xdotool search --all --pid "$demo" --class glclass 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
# The window exists hidden while the demo sets up (on a first run Fontconfig builds its cache
# then): the few seconds of drawing count from when it is shown.
shown() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
for i in $(seq 1 3000); do
  [ -n "$window" ] || break
  shown && break
  kill -0 "$demo" 2>/dev/null || break
  [ $((i % 300)) -eq 0 ] && fur_log "still waiting for the demo's window to be shown ($((i / 10))s)"
  sleep 0.1
done
if [ -n "$window" ] && ! shown; then
  fur_log "the demo's window $window was not shown within 300s:"
  xwininfo -id "$window" >&2 || true
fi
sleep "${FUR_RUN_SECONDS:-5}"
shot="$FUR_BUILD/furdemo-screenshot.png"
rm -f "$shot"
if [ -n "$window" ]; then
  for attempt in 1 2 3; do
    import -window "$window" "$shot" && break
    fur_log "no screenshot yet (attempt $attempt)"
    sleep 1
  done
  wmctrl -i -c "$window" || kill -TERM "$demo"
else
  fur_log "the demo's window never appeared"
  kill -TERM "$demo" 2>/dev/null || true
fi
status=0
wait "$demo" || status=$?
fur_log "demo ended with exit code $status"
if [ ! -s "$shot" ]; then
  fur_log "no screenshot was taken"
  [ "$status" -ne 0 ] || status=1
else
  echo "screenshot: $shot"
fi
exit "$status"
