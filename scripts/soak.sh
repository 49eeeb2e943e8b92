#!/usr/bin/env bash
# Soak run: the story labelled soak (tests/soak), the real demo with the per-frame OpenGL
# error check under random input for a set time on a private X server with a window manager,
# its resident memory bounded after warm-up and its close through the window manager clean.
#   scripts/soak.sh [--minutes N] [--max-growth-mb M] [--seed S] [--no-build]
#   (defaults: 10 minutes, 64 MB, a seed from the clock; --no-build runs what an earlier
#   build made, so that several soaks can run side by side, each on its own X server)
set -euo pipefail
source "$(dirname "$0")/common.sh"

minutes=10
max_growth_mb=64
seed=""
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --minutes=*) minutes=${1#*=}; shift ;;
    --max-growth-mb) max_growth_mb=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) fur_log "unknown argument $1"; exit 2 ;;
  esac
done

if [ "$build" -eq 1 ]; then
  fur_install_packages
  fur_build
fi
cd "$FUR_BUILD"
fur_log "soaking for $minutes minute(s)"
env FUR_SOAK_MINUTES="$minutes" FUR_SOAK_MAX_GROWTH_MB="$max_growth_mb" ${seed:+FUR_SOAK_SEED="$seed"} \
  ctest -L soak --output-on-failure --verbose --timeout $((minutes * 60 + 600))
