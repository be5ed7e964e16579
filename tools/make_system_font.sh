#!/usr/bin/env bash
# Rebuilds the built-in "SystemFont" (render/SystemFont.png, render/SystemFont.fnt
# and the embedding render/SystemFontData.cpp) from DejaVu Sans, which
# tools/setup.sh installs (fonts-dejavu-core). Run by hand; commit the outputs.
#   make_system_font.sh [FONT.ttf]   the built-in font
#   make_system_font.sh --data       the game's fonts in data/fonts
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dejavu=/usr/share/fonts/truetype/dejavu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -isystem /usr/include/stb "$here/tools/make_system_font.cpp" -o "$tmp/make_system_font" -lstb -lm
if [ "${1:-}" = "--data" ]; then
    out="$here/data/fonts"
    mkdir -p "$out"
    #                                                          name               height digit colour
    "$tmp/make_system_font" "$dejavu/DejaVuSans.ttf" "$out"  task_list_16       16     8     FFFFFF
    "$tmp/make_system_font" "$dejavu/DejaVuSerif.ttf" "$out" Georgia_30_yellow  30     15    FFD040
    "$tmp/make_system_font" "$dejavu/DejaVuSerif.ttf" "$out" Georgia_14_01      14     7     F0E8D8
    # Not a start-up font, so it keeps its own spacing: the controls' texts.
    "$tmp/make_system_font" "$dejavu/DejaVuSans.ttf" "$out"  controls_24        24     12    FFFFFF
    exit 0
fi
font=${1:-$dejavu/DejaVuSans.ttf}
"$tmp/make_system_font" "$font" "$here/render"
