#!/usr/bin/env bash
# Rebuilds the sample game's data/sound/ui/cursor_change.ogg with libsndfile
# (libsndfile1-dev, which tools/setup.sh installs). Run by hand; commit the output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra "$here/tools/make_cursor_sound.cpp" -o "$tmp/make_cursor_sound" -lsndfile -lm
mkdir -p "$here/data/sound/ui"
"$tmp/make_cursor_sound" "$here/data/sound/ui/cursor_change.ogg"
