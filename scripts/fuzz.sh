#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from the seed
# corpus kept in fuzz/corpus/<target>/. New inputs go to a scratch corpus in the build folder;
# a crash leaves its input there (crash-*) and fails the script.
#   scripts/fuzz.sh [--seconds N] [target...]     (FUR_FUZZ_SECONDS also sets N; default 60)
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${FUR_FUZZ_SECONDS:-60}
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --seconds=*) seconds=${1#*=}; shift ;;
    -h|--help) sed -n '2,5p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(format_text program_text extension_token tga_load)

fur_install_packages
FUR_BUILD=${FUR_FUZZ_BUILD:-$FUR_ROOT/build-fuzz}
CC=clang CXX=clang++ cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFUR_FUZZ=ON >/dev/null
cmake --build "$FUR_BUILD" -j "$FUR_JOBS" --target fuzz

failed=0
for target in "${targets[@]}"; do
  binary="$FUR_BUILD/fuzz/fuzz_$target"
  seeds="$FUR_ROOT/fuzz/corpus/$target"
  scratch="$FUR_BUILD/fuzz/work/$target"
  [ -x "$binary" ] || { fur_log "no fuzz target $target"; exit 2; }
  mkdir -p "$scratch"
  fur_log "fuzzing $target for ${seconds}s"
  # Leaks inside the image library's own state are not ours to find here.
  if ! (cd "$scratch" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
        "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch" "$seeds" \
        >"$scratch/log.txt" 2>&1); then
    fur_log "$target: FAILED, see $scratch/log.txt"
    ls "$scratch"/crash-* "$scratch"/timeout-* "$scratch"/oom-* 2>/dev/null || true
    failed=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$scratch/log.txt" |
    sed "s/^/[$target] /" || true
done
exit "$failed"
