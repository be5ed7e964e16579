#!/usr/bin/env bash
# Rebuilds the built-in "SystemFont" (render/SystemFont.png, render/SystemFont.fnt
# and the embedding render/SystemFontData.cpp) from DejaVu Sans, which
# tools/setup.sh installs (fonts-dejavu-core). Run by hand; commit the outputs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
font=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -isystem /usr/include/stb "$here/tools/make_system_font.cpp" -o "$tmp/make_system_font" -lstb -lm
"$tmp/make_system_font" "$font" "$here/render"
