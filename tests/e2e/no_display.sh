#!/usr/bin/env bash
# With no display to open and no driver asked for, the game says so on
# standard error and ends as a start that failed, instead of running for ever
# where nobody sees it. Asked for (SDL_VIDEODRIVER, or the headless switch),
# the off-screen driver runs the game as before.
set -u
exe=$1
data=$2
. "$(dirname "$0")/../support/game_folder.sh"
sample_folder "$exe" "$data"
cd "$dir"
# No browser at the exit of a failed start.
printf '[InternetShortcut]\nURL=\n' >play.url
fail() {
    echo "FAIL: $*"
    echo "--- stderr"; grep -v '^ALSA' stderr.txt
    log=$(find "$XDG_DATA_HOME" -name Log.log | head -n 1)
    [ -n "$log" ] && { echo "--- Log.log"; cat "$log"; }
    exit 1
}
start() {
    rm -rf "$XDG_DATA_HOME"
    timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MORVEX_HEADLESS \
        SDL_AUDIODRIVER=dummy SAMPLE_AUTOEXIT=5 "$@" ./morvex -noLogo >stdout.txt 2>stderr.txt
}

start
code=$?
[ "$code" = 2 ] || fail "no display: exit code $code, expected 2"
grep -q '^cannot open a display' stderr.txt || fail "no display: not said on standard error"

for asked in SDL_VIDEODRIVER=offscreen MORVEX_HEADLESS=1; do
    start "$asked"
    code=$?
    [ "$code" = 0 ] || fail "$asked: exit code $code, expected 0"
    grep -q 'cannot open a display' stderr.txt && fail "$asked: refused the off-screen driver"
    grep -qs 'sample: tick 5' "$XDG_DATA_HOME"/Ostrevan/*/Log.log || fail "$asked: the game did not run"
done
echo ok
