#!/usr/bin/env bash
# Builds the project and runs the benchmark: furbench (frame costs, set-up, start-up) and
# furmicro (CPU micro-benchmarks), on a private X server when no display is set. Writes the
# results, the table and the plot into bench/results/. Extra arguments go to furbench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

RESULTS=${FUR_BENCH_RESULTS:-$FUR_ROOT/bench/results}

fur_install_packages
fur_build
fur_start_display
trap fur_stop_display EXIT
mkdir -p "$RESULTS"

fur_log "furbench (progress on standard error; a default run takes a few minutes)"
"$FUR_BUILD/bench/furbench" --run-dir "$FUR_BUILD/run" \
  --json "$RESULTS/furbench.json" --svg "$RESULTS/frame-time.svg" "$@" \
  | tee "$RESULTS/furbench.txt"

fur_log "furmicro"
"$FUR_BUILD/bench/furmicro" --benchmark_out="$RESULTS/furmicro.json" \
  --benchmark_out_format=json | tee "$RESULTS/furmicro.txt"

{
  echo "cores: $(nproc)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "kernel: $(uname -sr)"
  echo "display: ${DISPLAY}"
  echo "commit: $(git -C "$FUR_ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)"
} > "$RESULTS/machine.txt"
fur_log "results in $RESULTS"
