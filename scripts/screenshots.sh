#!/usr/bin/env bash
# Regenerates the README's two pictures in docs/, the terrain and the torus: each model
# rendered by the demo on a private X server at a client size of 1024 x 749 (a
# maximised window on a 1024 x 768 screen), the last of a few frames written with
# --screenshot and scaled to 640 pixels wide.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
fur_build_demo
fur_start_display
trap fur_stop_display EXIT

out=$(mktemp -d)
trap 'rm -rf "$out"; fur_stop_display' EXIT
mkdir -p "$FUR_ROOT/docs"
cd "$FUR_BUILD/run"
for name in terrain torus; do
  ./furdemo --size 1024x749 --model "$name" --frames 5 --screenshot "$out/$name.png"
  convert "$out/$name.png" -resize 640x -strip -colors 256 -define png:compression-level=9 "$FUR_ROOT/docs/$name.png"
  fur_log "wrote docs/$name.png"
done
