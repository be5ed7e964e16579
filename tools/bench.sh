#!/usr/bin/env bash
# Runs every benchmark program of a release build. Each prints its own table,
# then one line per comparison: "bench: NAME ratio R (target T)".
# Those named *_vs_love compare with LOVE 11 on one virtual display of
# 1920x1080: LOVE (Debian package "love") and the display are set up here when
# missing, and the comparison says so when they cannot be.
set -euo pipefail
dir=$1

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo -n "$@"
  else return 1
  fi
}

setup_love() {
  command -v love >/dev/null 2>&1 && return 0
  echo "bench: installing love"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends love >/dev/null 2>&1 ||
    { as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null 2>&1 &&
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends love >/dev/null 2>&1; } ||
    echo "bench: love could not be installed"
}

shopt -s nullglob
found=0
for b in "$dir"/tests/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  case "$b" in
  *_vs_love)
    setup_love
    if command -v xvfb-run >/dev/null 2>&1; then
      SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1920x1080x24" "$b"
    else
      echo "bench: $(basename "$b") skipped: xvfb-run is not installed"
    fi
    ;;
  *)
    SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$b"
    ;;
  esac
done
[ $found = 1 ] || echo "bench: no benchmarks built yet"
