#!/usr/bin/env bash
# Lays out an installation folder (the executable beside "data/", "app.ini" and
# "play.url", as the engine expects) and starts the game in it.
#   tools/run.sh EXECUTABLE RUN_DIR [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exe=$1; dir=$2; shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cp -f "$exe" "$dir/morvex"
ln -sfn "$here/data" "$dir/data"
cp -f "$here/data/app.ini" "$dir/app.ini"
cp -f "$here/data/play.url" "$dir/play.url"
cd "$dir"
exec ./morvex "$@"
