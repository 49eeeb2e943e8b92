#!/usr/bin/env bash
# Regenerates the README's two pictures in docs/, the terrain and the torus: each model
# rendered by the demo on a private X server at a client size of 1024 x 749 (a
# maximised window on a 1024 x 768 screen), the last of a few frames written with
# --screenshot and scaled to 640 pixels wide. Then the pictures of the options, each
# without and with it at 640 x 360: the fins as a part of the torus's silhouette enlarged
# three times (with the 512-shell reference beside them), gravity on the torus and wind on
# the terrain as the scene below the overlay's lines (the wind's first frame, before any time
# has passed, so that the picture is the same on every run); the pictures of --msaa 4, a
# part of each model's 640 x 360 frame without and with it, side by side and enlarged three
# times; and those of --look best, the same for its first frame, enlarged twice.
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

# option NAME MODEL CROP SCALE [demo options...]: docs/NAME.png, the crop (WxH+X+Y) of one
# frame, enlarged by SCALE.
option() {
  local name=$1 model=$2 crop=$3 scale=$4
  shift 4
  local frames=5
  case " $* " in *" --wind "*) frames=1 ;; esac
  ./furdemo --size 640x360 --model "$model" --frames "$frames" --screenshot "$out/$name.png" "$@"
  convert "$out/$name.png" -crop "$crop" +repage -scale "$scale" -strip -colors 256 \
    -define png:compression-level=9 "$FUR_ROOT/docs/$name.png"
  fur_log "wrote docs/$name.png"
}
silhouette=160x100+360+120
option fins-before torus $silhouette 300%
option fins-after torus $silhouette 300% --fins
option fins-reference torus $silhouette 300% --shells 512
option gravity-before torus 300x125+170+135 200%
option gravity-after torus 300x125+170+135 200% --gravity 1
option wind-before terrain 640x180+0+150 100%
option wind-after terrain 640x180+0+150 100% --wind 2
# The part of the frame each --msaa picture shows: the terrain's middle, the torus' left edge.
declare -A msaa_crop=([terrain]=200x110+300+200 [torus]=200x110+170+145)
for name in terrain torus; do
  ./furdemo --size 640x360 --model "$name" --frames 5 --screenshot "$out/$name-1.png"
  ./furdemo --size 640x360 --model "$name" --frames 5 --msaa 4 --screenshot "$out/$name-4.png"
  convert "$out/$name-1.png" "$out/$name-4.png" -crop "${msaa_crop[$name]}" +repage +append \
    -scale 300% -strip -define png:compression-level=9 "$FUR_ROOT/docs/msaa-$name.png"
  fur_log "wrote docs/msaa-$name.png"
done
# --look best: a part of each model's first 640 x 360 frame (before the wind moves) without and
# with it, side by side and enlarged twice.
declare -A best_crop=([terrain]=300x150+320+200 [torus]=290x116+175+142)
for name in terrain torus; do
  ./furdemo --size 640x360 --model "$name" --frames 1 --screenshot "$out/$name-plain.png"
  ./furdemo --size 640x360 --model "$name" --frames 1 --look best --screenshot "$out/$name-best.png"
  convert "$out/$name-plain.png" "$out/$name-best.png" -crop "${best_crop[$name]}" +repage +append \
    -scale 200% -strip -define png:compression-level=9 "$FUR_ROOT/docs/look-best-$name.png"
  fur_log "wrote docs/look-best-$name.png"
done
# Before and after the strands made for each model and the light along them: each model without
# options and with --look best, at the start view and at --view close (the first frame), side by
# side at 640 x 360.
for name in terrain torus; do
  for view in start close; do
    ./furdemo --size 640x360 --model "$name" --view "$view" --frames 1 --screenshot "$out/$name-$view-plain.png"
    ./furdemo --size 640x360 --model "$name" --view "$view" --frames 1 --look best \
      --screenshot "$out/$name-$view-best.png"
    convert "$out/$name-$view-plain.png" "$out/$name-$view-best.png" +append -colors 256 -strip \
      -define png:compression-level=9 "$FUR_ROOT/docs/fur-$view-$name.png"
    fur_log "wrote docs/fur-$view-$name.png"
  done
done
