#!/usr/bin/env bash
# Runs every benchmark program of a release build. Each prints its own table,
# then one line per comparison: "bench: NAME ratio R (target T)".
set -euo pipefail
dir=$1
shopt -s nullglob
found=0
for b in "$dir"/tests/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$b"
done
[ $found = 1 ] || echo "bench: no benchmarks built yet"
