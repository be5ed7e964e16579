#!/usr/bin/env bash
# The sample game, start to end, on a virtual display: the real program in a
# folder of its own with the game's data, a fresh home, no sound card and no
# browser. The sample script leaves by itself after a few frames; the per-user
# log then tells the whole story in order, and a screenshot taken meanwhile
# shows the study in the window.
#   sample_game.sh EXECUTABLE DATA_FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../support

# On the display, in the game's folder: the game left to itself, a look at its
# window, and its log once it has ended.
if [ "${1:-}" = --on-display ]; then
    # The per-user folder is the maker's folder and the title, ':' made a blank.
    log="$XDG_DATA_HOME/Ostrevan/Morvex  Sample/Log.log"
    . "$support/play.sh"
    QUIET=1 play_start -noLogo -loadLevel study
    [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || fail "window ${WIDTH}x${HEIGHT}, expected 1280x720"
    # The study's teal walls inside the window below the task list, its
    # purple floor at the bottom, and the task list's light text on the dark
    # band at the top.
    teal='r < 70 and g > 60 and b > 80'
    purple='b > g and r > g and b < 90'
    look study "at 7 450: $teal" "at 1911 300: $teal" "at 960 225: $teal" "at 7 1071: $purple" \
        "at 1911 1071: $purple" "count 300 70 300 50: r > 180 and g > 180 and b > 180"
    play_ended
    # Lines that must come in this order.
    for text in "Engine initialization complete." "Loading main.lua." "sample: main.lua loaded" \
        "Starting morvex app." "sample: StartApplication" "sample: GetMorvex is the application true" \
        "sample: logo false, level study" "sample: starting in study" "sample: entered study" \
        "Morvex app started." "sample: tick 40" "sample: ApplicationWillExit" \
        "Opening the play address https://example.org/morvex-sample" "Application: Morvex: Sample exiting."; do
        wait_log "$text"
    done
    # The start-up fonts and sound are part of the game's data.
    grep -q "Can't load resource: data/fonts" "$log" && fail "a start-up font did not load"
    grep -q "cursor_change" "$log" && fail "the cursor sound did not load"
    grep -q "did not load" "$log" && fail "a part of the game did not load"
    # No error line but the one that a first start causes on purpose: the
    # look for a saved profile.
    grep -i "error" "$log" | grep -qv 'ERROR: file not found .*/sample\.profile$' &&
        fail "an error line in the log"
    exit 0
fi

exe=$1
data=$2
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
. "$support/game_folder.sh"
sample_folder "$exe" "$data"
cd "$dir"
# 40 ticks of 0.05 s: time enough for a look at the window.
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 SAMPLE_AUTOEXIT=40
XVFB_SCREEN=1920x1080x24 timeout 120 bash "$support/xvfb.sh" bash "$here/$(basename "$0")" --on-display ||
    { echo "FAIL: the session ended with $?"; exit 1; }
echo ok
