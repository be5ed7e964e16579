#!/usr/bin/env bash
# Rebuilds the sample game's test movie data/movies/colour_bars.ogv with
# libtheora's encoder (tools/setup.sh installs libtheora-dev and libogg-dev).
# Run by hand; commit the output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$here" "$here/tools/make_sample_movie.cpp" -o "$tmp/make_sample_movie" \
    $(pkg-config --cflags --libs theoraenc ogg)
"$tmp/make_sample_movie" "$here/data/movies/colour_bars.ogv"
