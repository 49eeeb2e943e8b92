#!/usr/bin/env bash
# Regenerates the README's two pictures in docs/, the terrain and the torus: each model
# rendered by the demo on a private X server at a client size of 1024 x 749 (a
# maximised window on a 1024 x 768 screen), the last of a few frames written with
# --screenshot and scaled to 640 pixels wide; and the pictures of --msaa 4, a part of each
# model's 640 x 360 frame without and with it, side by side and enlarged three times.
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
# The part of the frame each --msaa picture shows: the terrain's middle, the torus' left edge.
declare -A msaa_crop=([terrain]=200x110+300+200 [torus]=200x110+170+145)
for name in terrain torus; do
  ./furdemo --size 640x360 --model "$name" --frames 5 --screenshot "$out/$name-1.png"
  ./furdemo --size 640x360 --model "$name" --frames 5 --msaa 4 --screenshot "$out/$name-4.png"
  convert "$out/$name-1.png" "$out/$name-4.png" -crop "${msaa_crop[$name]}" +repage +append \
    -scale 300% -strip -define png:compression-level=9 "$FUR_ROOT/docs/msaa-$name.png"
  fur_log "wrote docs/msaa-$name.png"
done
