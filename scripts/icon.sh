#!/usr/bin/env bash
# Makes the demo's icon from its own picture: the torus rendered by the demo on a private X
# server at 768 x 768, the square below the overlay's lines and above its frame-rate line
# taken, the dark red background made transparent and the torus trimmed and centred. It writes
# dist/furdemo.png (256 x 256) and dist/furdemo.svg (the same picture at 512 x 512 inside a
# scalable document, for the icon theme's scalable folder). The build installs both.
set -euo pipefail
source "$(dirname "$0")/common.sh"

fur_install_packages
fur_build_demo
fur_start_display
out=$(mktemp -d)
trap 'rm -rf "$out"; fur_stop_display' EXIT

cd "$FUR_BUILD/run"
./furdemo --size 768x768 --model torus --frames 5 --screenshot "$out/torus.png"
# The background is the colour of the frame's lower right corner; the alpha test leaves the
# strands' edges hard, so one colour with a little fuzz separates them cleanly.
background=$(convert "$out/torus.png" -format '%[pixel:p{760,700}]' info:)
convert "$out/torus.png" -crop 600x600+84+145 +repage -fuzz 6% -transparent "$background" \
  -trim +repage "$out/trimmed.png"
side=$(convert "$out/trimmed.png" -format '%[fx:max(w,h)+8]' info:)
convert "$out/trimmed.png" -background none -gravity center -extent "${side}x${side}" "$out/square.png"
convert "$out/square.png" -resize 256x256 -strip -define png:compression-level=9 \
  "$FUR_ROOT/dist/furdemo.png"
convert "$out/square.png" -resize 512x512 -strip -define png:compression-level=9 "$out/512.png"
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
  printf ' width="512" height="512" viewBox="0 0 512 512">\n'
  printf '  <title>Shell fur</title>\n'
  printf '  <image width="512" height="512" xlink:href="data:image/png;base64,'
  base64 -w 0 "$out/512.png"
  printf '"/>\n</svg>\n'
} >"$FUR_ROOT/dist/furdemo.svg"
fur_log "wrote dist/furdemo.png and dist/furdemo.svg"
