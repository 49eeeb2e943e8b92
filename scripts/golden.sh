#!/usr/bin/env bash
# Golden pictures of both models (640 x 360, default values, a fixed number of frames,
# without options and with each option that changes the picture, --look best among them),
# rendered by the real demo on a private X server and
# compared pixel by pixel with the references in tests/golden.
#   scripts/golden.sh            compare; a side-by-side picture of any difference is written
#                                to build/golden/golden-diff-<model>.png
#   scripts/golden.sh --update   write the rendered pictures as the new references (and the
#                                renderer they were made with), and print where the
#                                side-by-side picture of old, new and differences is
set -euo pipefail
source "$(dirname "$0")/common.sh"

update=0
case "${1:-}" in
  "") ;;
  --update) update=1 ;;
  *) echo "usage: $0 [--update]" >&2; exit 2 ;;
esac

fur_install_packages
fur_build
fur_start_display
trap fur_stop_display EXIT
out="$FUR_BUILD/golden"
mkdir -p "$out"
rm -f "$out"/golden-diff-*.png
status=0
FUR_GOLDEN_UPDATE=$update FUR_GOLDEN_DIFF_DIR="$out" FUR_RUN_DIR="$FUR_BUILD/run" FUR_SOURCE_DIR="$FUR_ROOT" \
  "$FUR_BUILD/tests/e2e/test_e2e" --gtest_filter='Listed/Golden.*' || status=$?
for diff in "$out"/golden-diff-*.png; do
  [ -e "$diff" ] && echo "side by side (reference, new, differences): $diff"
done
if [ "$update" -eq 1 ] && [ "$status" -eq 0 ]; then
  fur_log "references updated in tests/golden; look at them before committing"
fi
exit "$status"
