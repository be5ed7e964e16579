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
    timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MORVEX_HEADLESS -u XDG_RUNTIME_DIR \
        SDL_AUDIODRIVER=dummy SAMPLE_AUTOEXIT=5 "$@" ./morvex -noLogo >stdout.txt 2>stderr.txt
}

# The player reads one line that says why; a display driver that is tried
# and prints its own complaint may add one line of its own, once (video is
# not tried again after it failed).
said_once() {
    local ours others
    ours=$(grep -c "^The game could not start: .*cannot open a display: $2\$" stderr.txt)
    others=$(grep -v '^ALSA' stderr.txt | grep -vc '^The game could not start: ')
    [ "$ours" = 1 ] || fail "$1: not said once as the cause on standard error"
    grep -q "Can't create a window" stderr.txt && fail "$1: a window size blamed"
    [ "$others" -le 1 ] || fail "$1: $others other lines on standard error"
}

start
code=$?
[ "$code" = 2 ] || fail "no display: exit code $code, expected 2"
said_once "no display" "DISPLAY is not set"

# A display named that does not answer (no X server at :987).
start DISPLAY=:987
code=$?
[ "$code" = 2 ] || fail "a display that does not answer: exit code $code, expected 2"
said_once "a display that does not answer" "DISPLAY=:987 does not answer"

for asked in SDL_VIDEODRIVER=offscreen MORVEX_HEADLESS=1; do
    start "$asked"
    code=$?
    [ "$code" = 0 ] || fail "$asked: exit code $code, expected 0"
    grep -q 'cannot open a display' stderr.txt && fail "$asked: refused the off-screen driver"
    grep -qs 'sample: tick 5' "$XDG_DATA_HOME"/Ostrevan/*/Log.log || fail "$asked: the game did not run"
done
echo ok
