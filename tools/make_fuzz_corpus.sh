#!/usr/bin/env bash
# Rebuilds the fuzz targets' seed corpora in tests/fuzz/corpus/<target>/: the
# sample game's own files of each kind, and the small files (with one
# regression file per fault fixed) that make_fuzz_corpus.cpp writes.
# Run by hand; commit the output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
corpus=$here/tests/fuzz/corpus
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$here" "$here/tools/make_fuzz_corpus.cpp" -o "$tmp/make_fuzz_corpus" \
    $(pkg-config --cflags --libs minizip zlib theoraenc ogg stb)
rm -rf "$corpus"
"$tmp/make_fuzz_corpus" "$corpus"

d=$here/data
cp "$d"/fonts/*.fnt "$corpus/font/"
cp "$d/fonts/task_list_16.png" "$corpus/image/"
cp "$d/particles/sparks.particle" "$corpus/particle/"
cp "$d/app.ini" "$corpus/ini/"
cp "$d/movies/colour_bars.ogv" "$corpus/movie/"
cp "$d/play.url" "$corpus/link_file/"
# The sample game's files packed the way a game ships them.
(cd "$d" && zip -q -X -r "$corpus/zip/sample-data.zip" app.ini play.url scripts particles)
echo "make_fuzz_corpus: $(find "$corpus" -type f | wc -l) files in $corpus"
