#!/usr/bin/env bash
# Rebuilds the sample game's particle record data/particles/sparks.particle.
# Run by hand; commit the output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$here" "$here/tools/make_particles.cpp" -o "$tmp/make_particles"
mkdir -p "$here/data/particles"
"$tmp/make_particles" "$here/data/particles/sparks.particle"
