#!/usr/bin/env bash
# The sample game played through with real input on a virtual display: the
# real program in a folder of its own with a fresh per-user folder, xdotool
# moving the mouse, clicking and typing, the game's own log lines to wait on,
# and screenshots to check what the player sees at each step. The steps are
# in play_through_steps.sh; this script lays out the folder, runs them and
# then checks every start's log for error lines.
#   play_through.sh EXECUTABLE DATA_FOLDER
# E2E_KEEP=1 keeps the folder (screenshots, logs) for a look after a failure.
set -u
exe=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
. "$here/../support/game_folder.sh"
sample_folder "$exe" "$data"
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1
unset SAMPLE_AUTOEXIT
cd "$dir"
XVFB_SCREEN=1920x1080x24 timeout 900 bash "$here/../support/xvfb.sh" bash "$here/play_through_steps.sh"
code=$?
[ "$code" = 0 ] || { echo "FAIL: the session ended with $code"; exit 1; }
# No error line but those the game causes on purpose: looking for a profile
# on the first start, and those a start allowed (failing saves, a failed
# start).
for log in log-*.txt; do
    n=${log#log-}
    n=${n%.txt}
    errors=$(grep 'ERROR' "$log" | grep -v 'ERROR: file not found .*/sample\.profile$' |
        { if [ -f "allow-$n.txt" ]; then grep -v -F -f "allow-$n.txt"; else cat; fi; })
    [ -z "$errors" ] || { echo "FAIL: error lines in $log:"; echo "$errors"; exit 1; }
done
echo ok
