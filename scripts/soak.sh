#!/usr/bin/env bash
# Soak run: the real demo, built with the per-frame OpenGL error check, on a private X server
# with a window manager, under random input for a set time (every scene and camera key, text
# entry, drags, resizes, minimise and restore). Its resident memory is sampled every few
# seconds and its growth after warm-up reported; any "GL error" line, an early end, or an exit
# code other than 0 after the close through the window manager fails the run. The script waits
# for the demo and says how it ended (exit code or signal, the last lines of its standard
# error); a crash leaves its core dump, and a backtrace when gdb is at hand, in the log folder.
#   scripts/soak.sh [--minutes N] [--max-growth-mb M] [--no-build]
#   (defaults: 10 minutes, 64 MB; --no-build runs what an earlier soak built, so that several
#   soaks can run side by side, each on its own X server)
set -euo pipefail
source "$(dirname "$0")/common.sh"

minutes=10
max_growth_mb=64
sample_seconds=5
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --minutes=*) minutes=${1#*=}; shift ;;
    --max-growth-mb) max_growth_mb=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) fur_log "unknown argument $1"; exit 2 ;;
  esac
done

FUR_BUILD=${FUR_SOAK_BUILD:-$FUR_ROOT/build-robust}
if [ "$build" -eq 1 ]; then
  fur_install_packages
  cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUR_GL_DEBUG=ON >/dev/null
  cmake --build "$FUR_BUILD" -j "$FUR_JOBS" --target furdemo furtexture
fi
[ -x "$FUR_BUILD/run/furdemo" ] || { fur_log "no demo built in $FUR_BUILD"; exit 1; }

# Always a display of its own: resizing and minimising must not disturb anyone else's windows.
unset DISPLAY
fur_start_display
log_dir=$(mktemp -d "${TMPDIR:-/tmp}/fursoak-XXXXXX")
demo=""
cleanup() {
  [ -n "$demo" ] && kill -TERM "$demo" 2>/dev/null && sleep 1 && kill -KILL "$demo" 2>/dev/null
  fur_stop_display
}
trap cleanup EXIT

# The demo runs in the log folder with copies of its data files, so that a core dump lands
# there and runs side by side do not share one.
cp "$FUR_BUILD/run/p1.vsh" "$FUR_BUILD/run/p2.vsh" "$FUR_BUILD/run/grass2.tga" "$log_dir/"
cd "$log_dir"
ulimit -c unlimited 2>/dev/null || fur_log "core dumps are limited here: a crash leaves none"
"$FUR_BUILD/run/furdemo" 2>"$log_dir/stderr.txt" &
demo=$!
demo_binary="$FUR_BUILD/run/furdemo"

# How the demo ended, from its wait status: the exit code, or the signal and what it left.
report_end() {
  local code=$1
  if [ "$code" -gt 128 ]; then
    fur_log "the demo was ended by signal $((code - 128)) ($(kill -l $((code - 128)) 2>/dev/null || echo '?'))"
  else
    fur_log "the demo exited with code $code"
  fi
  fur_log "last lines of its standard error:"
  tail -n 20 "$log_dir/stderr.txt" | sed 's/^/    /' >&2
  local core
  core=$(ls -t "$log_dir"/core* 2>/dev/null | head -n 1 || true)
  if [ -n "$core" ]; then
    fur_log "core dump: $core"
    if command -v gdb >/dev/null 2>&1; then
      # The thread that took the signal first, then every thread.
      gdb -batch -nx -ex "bt" -ex "echo == all threads ==\n" -ex "thread apply all bt" \
        "$demo_binary" "$core" >"$log_dir/backtrace.txt" 2>&1 || true
      fur_log "backtrace of the thread that took the signal (all threads in $log_dir/backtrace.txt):"
      sed '/^== all threads ==/q' "$log_dir/backtrace.txt" | grep -E '^#' | head -n 30 | sed 's/^/    /' >&2
    fi
  elif [ "$code" -gt 128 ]; then
    fur_log "no core dump was written (core limit or core_pattern of this machine)"
  fi
}
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --all --pid "$demo" --class glclass 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  fur_log "the demo's window never appeared"
  if ! kill -0 "$demo" 2>/dev/null; then
    code=0
    wait "$demo" || code=$?
    demo=""
    report_end "$code"
  fi
  exit 1
fi

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo/status" 2>/dev/null || echo 0; }
pick() { local a=("$@"); echo "${a[RANDOM % ${#a[@]}]}"; }
pause() { sleep "0.$((RANDOM % 4 + 1))"; }

# Keys and text go to the focused window, the demo's, the only one on this display.
keys=(1 2 q w a y s x d c f v Left Right Up Down Prior Next j l i k u o Shift_L)
chars='abcXYZ019%%%s%n%d %% !@#$^&*()_+-=[]{};:,.<>/?|~'

random_text() {
  local n=$((RANDOM % 40 + 1)) text="" i
  for i in $(seq 1 "$n"); do text+=${chars:RANDOM % ${#chars}:1}; done
  printf '%s' "$text"
}

act() {
  case $((RANDOM % 10)) in
    0|1|2|3)  # hold one scene or camera key, sometimes with Shift
      local key; key=$(pick "${keys[@]}")
      [ $((RANDOM % 4)) -eq 0 ] && key="Shift_L+$key"
      xdotool keydown "$key"; pause; xdotool keyup "$key" ;;
    4)  # text entry: open, type, sometimes erase, then close with Enter or Escape
      xdotool key Return
      xdotool type --delay 5 -- "$(random_text)"
      [ $((RANDOM % 2)) -eq 0 ] && xdotool key BackSpace BackSpace
      xdotool key "$(pick Return Escape)" ;;
    5|6)  # left-button drag
      eval "$(xdotool getwindowgeometry --shell "$window")"
      local x=$((RANDOM % (WIDTH > 20 ? WIDTH - 10 : 10) + 5)) y=$((RANDOM % (HEIGHT > 20 ? HEIGHT - 10 : 10) + 5)) s
      xdotool mousemove --window "$window" "$x" "$y" mousedown 1
      for s in 1 2 3 4 5; do
        x=$((x + RANDOM % 200 - 100)); y=$((y + RANDOM % 200 - 100))
        [ "$x" -lt 0 ] && x=0; [ "$y" -lt 0 ] && y=0
        xdotool mousemove --window "$window" "$x" "$y"
        sleep 0.05
      done
      xdotool mouseup 1 ;;
    7|8)  # resize to a random size from a single pixel up, then back to maximised
      wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz 2>/dev/null || true
      xdotool windowsize "$window" $((RANDOM % 900 + 1)) $((RANDOM % 700 + 1)) 2>/dev/null || true
      pause
      wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz 2>/dev/null || true ;;
    9)  # minimise and restore
      xdotool windowminimize "$window" 2>/dev/null || true
      sleep 0.5
      wmctrl -i -a "$window" 2>/dev/null || xdotool windowmap "$window" 2>/dev/null || true
      xdotool windowfocus "$window" 2>/dev/null || true ;;
  esac
}

total=$((minutes * 60))
warmup=$((total / 5 > 20 ? total / 5 : 20))
[ "$warmup" -ge "$total" ] && warmup=$((total / 2))
start=$(date +%s)
next_sample=$start
samples="$log_dir/rss.txt"
: >"$samples"
actions=0
fur_log "soaking for $minutes minute(s) on $DISPLAY (warm-up ${warmup}s), logs in $log_dir"
while :; do
  now=$(date +%s)
  [ $((now - start)) -ge "$total" ] && break
  if ! kill -0 "$demo" 2>/dev/null; then
    code=0
    wait "$demo" || code=$?
    demo=""
    fur_log "the demo ended by itself after $((now - start)) s of the soak, logs kept in $log_dir"
    report_end "$code"
    exit 1
  fi
  if [ "$now" -ge "$next_sample" ]; then
    echo "$((now - start)) $(rss_kb)" >>"$samples"
    next_sample=$((now + sample_seconds))
  fi
  act || true
  actions=$((actions + 1))
done
echo "$(( $(date +%s) - start )) $(rss_kb)" >>"$samples"

# Release anything still held, then the ordinary close through the window manager.
xdotool keyup Shift_L 2>/dev/null || true
xdotool mouseup 1 2>/dev/null || true
status=0
if wmctrl -i -c "$window"; then
  for _ in $(seq 1 600); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
fi
if kill -0 "$demo" 2>/dev/null; then
  fur_log "the demo did not end after the close; sending SIGTERM"
  kill -TERM "$demo" 2>/dev/null || true
  status=1
fi
code=0
wait "$demo" || code=$?
demo=""
[ "$code" -eq 0 ] || report_end "$code"

read -r base_kb peak_kb last_kb < <(awk -v w="$warmup" '
  $1 >= w && !b { b = $2 } { if ($2 > p) p = $2; l = $2 } END { print b + 0, p + 0, l + 0 }' "$samples")
growth_kb=$((last_kb - base_kb))
# The curve, one sample a minute, to tell steady growth from a plateau.
awk '$1 >= m * 60 { printf "[soak.sh] %4ds: %d kB\n", $1, $2; m++ }' m=0 "$samples" >&2
gl_errors=$(grep -c "GL error" "$log_dir/stderr.txt" || true)
fur_log "actions: $actions, RSS samples: $(wc -l <"$samples")"
fur_log "resident memory after warm-up ${base_kb} kB, peak ${peak_kb} kB, at the end ${last_kb} kB: growth ${growth_kb} kB"
fur_log "resident memory at the first sample $(head -n 1 "$samples" | cut -d' ' -f2) kB, at the last ${last_kb} kB"
fur_log "GL error lines: $gl_errors; exit code: $code"
[ "$code" -eq 0 ] || status=1
[ "$gl_errors" -eq 0 ] || { grep "GL error" "$log_dir/stderr.txt" | sort | uniq -c | head >&2; status=1; }
if [ "$growth_kb" -gt $((max_growth_mb * 1024)) ]; then
  fur_log "memory grew by more than $max_growth_mb MB after warm-up"
  status=1
fi
if [ "$status" -eq 0 ]; then
  rm -rf "$log_dir"
else
  fur_log "logs kept in $log_dir"
fi
exit "$status"
