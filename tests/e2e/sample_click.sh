#!/usr/bin/env bash
# A real click ends the sample game: the program runs on a virtual display
# until xdotool presses and releases the mouse over the title's Quit button.
#   sample_click.sh EXECUTABLE DATA_FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../support

if [ "${1:-}" = --on-display ]; then
    log="$XDG_DATA_HOME/Ostrevan/Morvex  Sample/Log.log"
    . "$support/play.sh"
    play_start -noLogo
    sleep 0.5
    click quit
    wait_log "sample: exit clicked" 10
    wait_log "sample: ApplicationWillExit"
    play_ended
    exit 0
fi

exe=$1
data=$2
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
. "$support/game_folder.sh"
sample_folder "$exe" "$data"
cd "$dir"
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1
unset SAMPLE_AUTOEXIT
XVFB_SCREEN=1920x1080x24 timeout 120 bash "$support/xvfb.sh" bash "$here/$(basename "$0")" --on-display ||
    { echo "FAIL: the session ended with $?"; exit 1; }
echo ok
