#!/usr/bin/env bash
# Regenerates the README's two pictures in docs/, the terrain and the torus, from the
# end-to-end story that switches from the terrain to the torus: the story keeps what it sees
# when FUR_E2E_PICTURES names a folder, on a private X server of FUR_E2E_SCREEN's size.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
cmake -S "$FUR_ROOT" -B "$FUR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FUR_BUILD" -j "$FUR_JOBS" --target test_e2e

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
FUR_E2E_PICTURES="$out" FUR_E2E_SCREEN="${FUR_E2E_SCREEN:-1024x768}" \
  FUR_RUN_DIR="$FUR_BUILD/run" \
  "$FUR_BUILD/tests/e2e/test_e2e" \
  --gtest_filter='Models.OneThenTwoRestoresTheTerrainPictureWhenTheCameraHasNotMoved'

mkdir -p "$FUR_ROOT/docs"
for name in terrain torus; do
  [ -f "$out/$name.ppm" ] || { fur_log "the story did not keep $name"; exit 1; }
  convert "$out/$name.ppm" -resize 640x -strip -colors 256 -define png:compression-level=9 "$FUR_ROOT/docs/$name.png"
  fur_log "wrote docs/$name.png"
done
