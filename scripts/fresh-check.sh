#!/usr/bin/env bash
# Fresh-machine check: the project's commands on a minimal Debian 12 root, as root, in a clone
# under /root (mode 700), so that nothing installed by hand on this machine can make them
# pass. CI (.ci/run) is this check with every step.
#   scripts/fresh-check.sh [STEP...]     (default: run test, the README's two commands)
# Steps, run in this order whatever order they are given in:
#   run       scripts/run.sh without a display, first, while only the demo's packages are
#             there: it must build the demo and leave its screenshot; then a plain
#             `cmake -B` and build, which must build the demo with the tests off
#   test      scripts/test.sh with DISPLAY set to a private X server that the check watches:
#             every test must pass and no window may appear on it; the demo is then started
#             on that server on purpose, to show that the watch sees windows
#   sanitize  scripts/test.sh --sanitize without the end-to-end stories
#   fuzz      scripts/fuzz.sh, FUR_FUZZ_SECONDS (default 30) for each target
#   soak      scripts/soak.sh, FUR_SOAK_MINUTES (default 1) minutes
#   package   scripts/package.sh --install: the Debian package built with dpkg-buildpackage,
#             lintian without errors or warnings, installed with apt and its program run
# How it goes:
#   1. A base root from `debootstrap --variant=minbase bookworm`, made once and kept in
#      $FUR_FRESH_CACHE (default /var/cache/fur-fresh-check), with the mirror taken from this
#      machine's own apt sources at run time. Downloaded packages are kept there too.
#   2. A scratch copy of it, with proc, sys, dev, dev/pts, dev/shm and tmp mounted, and the
#      committed HEAD of this checkout cloned into /root/src; every step runs there.
# Needs root, and of this machine only what making the root needs (debootstrap, the archive
# keyring, git). Mounts and the scratch root are removed on every exit (the root is kept,
# without its mounts, when FUR_FRESH_KEEP is set).
set -euo pipefail
source "$(dirname "$0")/common.sh"

[ "$(id -u)" -eq 0 ] || { fur_log "needs root (debootstrap, chroot and mounts)"; exit 2; }

cache=${FUR_FRESH_CACHE:-/var/cache/fur-fresh-check}
base="$cache/bookworm-minbase"
archives="$cache/archives"
scratch=""
root=""

all_steps=(run test sanitize fuzz soak package)
wanted=("$@")
[ ${#wanted[@]} -eq 0 ] && wanted=(run test)
for step in "${wanted[@]}"; do
  [[ " ${all_steps[*]} " == *" $step "* ]] || { fur_log "unknown step $step (steps: ${all_steps[*]})"; exit 2; }
done
steps=()
for step in "${all_steps[@]}"; do
  [[ " ${wanted[*]} " == *" $step "* ]] && steps+=("$step")
done

fur_ensure_packages debootstrap debian-archive-keyring git

# The first Debian archive this machine's apt sources name for bookworm (not the security
# archive): deb822 files first, then one-line files.
mirror_from_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^[ \t]*#/) continue
          split($i, kv, ":[ \t]*")
          key = tolower(kv[1]); value = substr($i, length(kv[1]) + 2); sub(/^[ \t]+/, "", value)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = tolower(value)
        }
        if (enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ / bookworm /) {
          split(uris, u, /[ \t]+/); print u[1]; exit
        }
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == "bookworm") { print $i; exit }
      }' "$f"
  done
}

make_base() {
  local mirror
  mirror=$(mirror_from_sources | head -n 1)
  [ -n "$mirror" ] || { fur_log "no bookworm archive in this machine's apt sources"; return 1; }
  fur_log "making the minimal Debian 12 base root in $base (debootstrap --variant=minbase)"
  rm -rf "$base.partial"
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$base.partial" "$mirror"
  # The machine's own sources, so that the root gets the same archives as this machine.
  rm -f "$base.partial/etc/apt/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && cp "$f" "$base.partial$f"
  done
  mv "$base.partial" "$base"
}

mounted=()
mount_in() {  # mount_in TARGET ARGS...
  local target="$root$1"
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

cleanup() {
  local status=$?
  set +e
  if [ -n "$root" ]; then
    # Processes left inside the root (a server of a test that was cut short): ended by pid.
    local link pid
    for link in /proc/[0-9]*/root; do
      [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
      pid=${link#/proc/}
      pid=${pid%/root}
      kill -KILL "$pid" 2>/dev/null
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
  fi
  if [ -n "$scratch" ]; then
    if [ -n "${FUR_FRESH_KEEP:-}" ]; then
      fur_log "kept the scratch root in $scratch (FUR_FRESH_KEEP)"
    elif grep -q " $scratch" /proc/mounts; then
      fur_log "mounts still under $scratch: left in place"
    else
      rm -rf "$scratch"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

[ -d "$base" ] || make_base

revision=$(git -C "$FUR_ROOT" rev-parse HEAD)
if [ -n "$(git -C "$FUR_ROOT" status --porcelain --untracked-files=no)" ]; then
  fur_log "note: uncommitted changes in $FUR_ROOT are not part of the check"
fi

scratch=$(mktemp -d "${FUR_FRESH_SCRATCH:-/var/tmp}/fur-fresh-XXXXXX")
root="$scratch/root"
fur_log "copying the base root to $root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777 tmpfs
mount_in /tmp -t tmpfs -o mode=1777 tmpfs
mkdir -p "$archives"
mount_in /var/cache/apt/archives --bind "$archives"

chmod 700 "$root/root"
fur_log "cloning $revision into /root/src"
git clone -q --no-hardlinks --no-checkout "$FUR_ROOT" "$root/root/src"
git -C "$root/root/src" checkout -q --detach "$revision"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${FUR_JOBS:+FUR_JOBS=$FUR_JOBS} "$@"
}

# The watched run of the tests, inside the root: a private X server (the project's own tool,
# built with the demo) whose every new window is a CreateNotify on its root window, xev and
# xwininfo (x11-utils, installed here for the watch) looking at it, scripts/test.sh given it
# as DISPLAY, then the demo started on it on purpose.
watched_tests='
set -euo pipefail
cd /root/src
source scripts/common.sh
fur_ensure_packages "${FUR_DEMO_PACKAGES[@]}" x11-utils
fur_build_demo
fur_start_display
watched=$DISPLAY
unset DISPLAY
xwininfo -display "$watched" -root -children >/tmp/windows-before.txt
xev -display "$watched" -root -event substructure >/tmp/watched-events.txt 2>&1 &
watch=$!
trap "kill $watch 2>/dev/null; fur_stop_display" EXIT
sleep 1
fur_log "scripts/test.sh with DISPLAY=$watched"
DISPLAY=$watched scripts/test.sh
sleep 1
xwininfo -display "$watched" -root -children >/tmp/windows-after.txt
created=$(grep -c "^CreateNotify" /tmp/watched-events.txt || true)
if [ "$created" -ne 0 ] || ! diff -q /tmp/windows-before.txt /tmp/windows-after.txt >/dev/null; then
  fur_log "scripts/test.sh made $created window(s) on the display it was given:"
  grep -A2 "^CreateNotify" /tmp/watched-events.txt | head -n 40 >&2
  diff /tmp/windows-before.txt /tmp/windows-after.txt >&2 || true
  exit 1
fi
fur_log "no window appeared on $watched during scripts/test.sh"
(cd build/run && DISPLAY=$watched exec timeout 30 ./furdemo >/dev/null 2>&1) &
control=$!
for _ in $(seq 1 300); do
  grep -q "^CreateNotify" /tmp/watched-events.txt && break
  sleep 0.1
done
kill -TERM "$control" 2>/dev/null || true
wait "$control" 2>/dev/null || true
grep -q "^CreateNotify" /tmp/watched-events.txt ||
  { fur_log "the watch saw no window of the demo started on purpose: it proves nothing"; exit 1; }
fur_log "the watch sees windows made from inside the root"
'

run_step() {
  case "$1" in
    run)
      in_root /bin/bash -c 'cd /root/src && scripts/run.sh'
      [ -s "$root/root/src/build/furdemo-screenshot.png" ] ||
        { fur_log "scripts/run.sh left no screenshot"; return 1; }
      # A plain configure and build, with only the demo's packages there: the demo is built
      # and the configure says why the tests are off.
      in_root /bin/bash -c 'cd /root/src && cmake -S . -B /tmp/plain >/tmp/plain.log &&
        cmake --build /tmp/plain -j "$(nproc)" >>/tmp/plain.log && test -x /tmp/plain/run/furdemo &&
        grep -q "Tests and benchmark are off: missing" /tmp/plain.log' ||
        { fur_log "a plain cmake -B build with only the demo's packages failed"; return 1; } ;;
    test) in_root /bin/bash -c "$watched_tests" ;;
    sanitize) in_root /bin/bash -c "cd /root/src && scripts/test.sh --sanitize -E '^e2e\\.'" ;;
    fuzz) in_root /bin/bash -c "cd /root/src && scripts/fuzz.sh --seconds ${FUR_FUZZ_SECONDS:-30}" ;;
    soak) in_root /bin/bash -c "cd /root/src && scripts/soak.sh --minutes ${FUR_SOAK_MINUTES:-1}" ;;
    package) in_root /bin/bash -c "cd /root/src && scripts/package.sh --install" ;;
  esac
}

times=()
for step in "${steps[@]}"; do
  fur_log "inside the root: step $step (${SECONDS}s so far)"
  step_start=$SECONDS
  # In the background and waited for, so that an interrupt reaches the clean-up at once.
  run_step "$step" &
  wait $!
  times+=("$step $((SECONDS - step_start))s")
  fur_log "step $step passed in $((SECONDS - step_start))s"
done
fur_log "fresh-machine check passed in ${SECONDS}s on $(nproc) cores: ${times[*]}"
