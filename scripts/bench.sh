#!/usr/bin/env bash
# Builds the project and runs the benchmark on a private X server: furbench with llvmpipe's
# default threads and with two (frame costs, set-up, start-up), the plot, furmicro (CPU
# micro-benchmarks) and the real demo's frames with its raised malloc trim threshold and with
# glibc's default.
#
#   scripts/bench.sh [--publish] [furbench arguments...]
#
# Results go into build/bench-results/ (or $FUR_BENCH_RESULTS). With --publish they go into
# bench/results/ and the Markdown blocks of the default run replace those in
# bench/README.md. Every output names the commit measured ("-dirty" when tracked files
# differ from it). Extra arguments go to both furbench runs.
set -euo pipefail
source "$(dirname "$0")/common.sh"

PUBLISH=0
if [ "${1:-}" = "--publish" ]; then
  PUBLISH=1
  shift
fi
if [ "$PUBLISH" = 1 ]; then
  RESULTS=$FUR_ROOT/bench/results
else
  RESULTS=${FUR_BENCH_RESULTS:-$FUR_BUILD/bench-results}
fi
# Seconds of the real demo per configuration of the trim-threshold measurement.
DEMO_SECONDS=${FUR_BENCH_DEMO_SECONDS:-10}

COMMIT=$(git -C "$FUR_ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ "$COMMIT" != unknown ] && [ -n "$(git -C "$FUR_ROOT" status --porcelain --untracked-files=no)" ]; then
  COMMIT="$COMMIT-dirty"
fi

fur_install_packages
fur_build
# Always a private display: the same screen for every run, and no window on the user's.
unset DISPLAY
fur_start_display
trap fur_stop_display EXIT
mkdir -p "$RESULTS"

# run_furbench NAME TAG [env assignments...] -- [furbench arguments...]
run_furbench() {
  local name=$1 tag=$2
  shift 2
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  fur_log "furbench ${envs[*]:-(default threads)} (progress on standard error)"
  env "${envs[@]}" "$FUR_BUILD/bench/furbench" --run-dir "$FUR_BUILD/run" --commit "$COMMIT" \
    --tag "$tag" --json "$RESULTS/$name.json" --markdown "$RESULTS/$name.md" \
    --plot-data "$RESULTS/$name.dat" "$@" > "$RESULTS/$name.txt"
  gnuplot -e "data='$RESULTS/$name.dat'; out='$RESULTS/$name.svg'" "$FUR_ROOT/bench/frame-time.gp"
}

run_furbench furbench main -- "$@"
mv "$RESULTS/furbench.svg" "$RESULTS/frame-time.svg"
run_furbench furbench-2threads threads2 LP_NUM_THREADS=2 -- "$@"
cat "$RESULTS/furbench.txt"

fur_log "furmicro"
"$FUR_BUILD/bench/furmicro" --benchmark_out="$RESULTS/furmicro.json" \
  --benchmark_out_format=json | tee "$RESULTS/furmicro.txt"
# The library records the binary's absolute path, which says where this clone lived and
# nothing about the figures; keep the path relative to the build folder.
sed -i 's|"executable": ".*/bench/furmicro"|"executable": "bench/furmicro"|' "$RESULTS/furmicro.json"
"$FUR_BUILD/bench/furreport" micro "$COMMIT" "$RESULTS/furmicro.json" "$RESULTS/furmicro.md"

# The real demo, maximised on the private screen, timed from outside by the preloaded frame
# clock; stopped with SIGTERM, which takes the demo's ordinary close path.
demo_frames() {
  local out
  out=$(mktemp)
  (cd "$FUR_BUILD/run" && exec env "$@" FUR_FRAME_CLOCK_OUT="$out" \
     LD_PRELOAD="$FUR_BUILD/bench/libfurframeclock.so" "$FUR_BUILD/run/furdemo") &
  local pid=$!
  sleep "$DEMO_SECONDS"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  cat "$out"
  rm -f "$out"
}
fur_log "the real demo, ${DEMO_SECONDS} s per configuration, three rounds"
{
  echo "# The real demo (terrain, 30 shells, maximised on the 1280x1024 private screen): medians per"
  echo "# frame from swap to swap after the first 10 frames; commit $COMMIT"
  for round in 1 2 3; do
    for threads in default 2; do
      for trim in default raised; do
        envs=(FUR_FRAME_CLOCK_SKIP=10)
        [ "$threads" = 2 ] && envs+=(LP_NUM_THREADS=2)
        [ "$trim" = default ] && envs+=(FUR_FRAME_CLOCK_MALLOC_DEFAULTS=1)
        printf 'round %s threads %s trim_threshold %s ' "$round" "$threads" "$trim"
        demo_frames "${envs[@]}"
      done
    done
  done
} > "$RESULTS/demo-frames.txt"
# The Markdown block of the trim-threshold measurement: per configuration the median over the
# rounds, and the raised threshold against the default one.
"$FUR_BUILD/bench/furreport" demo "$COMMIT" "$RESULTS/demo-frames.txt" "$RESULTS/demo-frames.md"
cat "$RESULTS/demo-frames.md"

{
  echo "cores: $(nproc)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "kernel: $(uname -sr)"
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "commit: $COMMIT"
} > "$RESULTS/machine.txt"

# splice TARGET BLOCKFILES...: every "<!-- furbench:TAG:NAME -->" ... "<!-- end ... -->" block of
# the block files replaces the block of the same opening line in TARGET.
splice() { "$FUR_BUILD/bench/furreport" splice "$@"; }
if [ "$PUBLISH" = 1 ]; then
  splice "$FUR_ROOT/bench/README.md" "$RESULTS/furbench.md" "$RESULTS/furbench-2threads.md" \
    "$RESULTS/demo-frames.md" "$RESULTS/furmicro.md"
  fur_log "published into bench/results/ and bench/README.md"
fi
fur_log "results in $RESULTS"
