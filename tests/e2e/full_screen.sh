#!/usr/bin/env bash
# Full screen fills the screen. Started with Windowed=0, and after Alt+Enter,
# the game's picture covers the whole screen: scaled with its aspect kept,
# black bars where the screen's aspect differs, and clicks land where the
# picture shows them. Alt+Enter again gives the window back its size and
# place. On a 4:3 screen (the 16:9 game gets bars above and below), once
# without a window manager and once under openbox.
#   full_screen.sh EXECUTABLE DATA_FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../support
# The screen, and where the 1280x720 game's picture goes on it.
screen_w=1600 screen_h=1200
fit_x=0 fit_y=150 fit_w=1600 fit_h=900
NIGHT='b > r and b > g and r < 90'
STUDY='r < 70 and g > 60 and b > 80'
BLACK='r + g + b < 10'

if [ "${1:-}" = --on-display ]; then
    manager=$2
    log="$XDG_DATA_HOME/Ostrevan/Morvex  Sample/Log.log"
    . "$support/play.sh"
    if [ "$manager" != none ]; then
        "$manager" >"$manager.txt" 2>&1 &
        sleep 2
    fi
    geometry() {
        eval "$(xdotool getwindowgeometry --shell "$wid")"
    }
    # The window's geometry once it is "X Y WIDTH HEIGHT" (a window manager
    # takes its time on a busy machine); false when it never gets there.
    geometry_becomes() {
        for _ in $(seq 50); do
            geometry
            [ "$X $Y $WIDTH $HEIGHT" = "$1" ] && return 0
            sleep 0.2
        done
        return 1
    }
    # X, Y, WIDTH and HEIGHT as the picture's place on the screen.
    picture() {
        X=$fit_x Y=$fit_y WIDTH=$fit_w HEIGHT=$fit_h
    }
    # The screen above and below the picture is black, to its edges.
    bars() {
        local keep="$X $Y $WIDTH $HEIGHT"
        X=0 Y=0 WIDTH=$screen_w HEIGHT=$fit_y
        look "$1-top-bar" "share 0 1919 0 1: $BLACK" "share 0 1919 1079 1: $BLACK"
        X=0 Y=$((fit_y + fit_h)) WIDTH=$screen_w HEIGHT=$((screen_h - fit_y - fit_h))
        look "$1-bottom-bar" "share 0 1919 0 1: $BLACK" "share 0 1919 1079 1: $BLACK"
        read -r X Y WIDTH HEIGHT <<<"$keep"
    }
    full_screen() {
        geometry_becomes "0 0 $screen_w $screen_h" ||
            fail "$1: the window is ${WIDTH}x$HEIGHT at $X,$Y, not the whole screen"
        picture
        bars "$1"
    }

    # Started in full screen: the title's night sky from the picture's left
    # edge to its right one, and a click on Quit where the picture shows it.
    sed -i 's/^Windowed=.*/Windowed=0/' app.ini
    rm -rf "$XDG_DATA_HOME/Ostrevan"
    play_start -noLogo
    full_screen "full-screen start"
    look full-title "at 0 100: $NIGHT" "at 1919 100: $NIGHT" "share 0 1919 100 0.95: $NIGHT" \
        "at 960 2: not ($BLACK)" "at 960 1077: not ($BLACK)"
    point quit
    move quit "$fit_x" "$fit_y"
    xdotool click 1
    wait_log "sample: exit clicked" 10
    play_ended

    # Started windowed: Alt+Enter to full screen and back.
    sed -i 's/^Windowed=.*/Windowed=1/' app.ini
    rm -rf "$XDG_DATA_HOME/Ostrevan"
    play_start -noLogo -loadLevel study
    windowed="$X $Y $WIDTH $HEIGHT"
    [ "$WIDTH $HEIGHT" = "1280 720" ] || fail "windowed start: the window is ${WIDTH}x$HEIGHT"
    xdotool key alt+Return
    wait_log "sample: FullScreenChanged, full screen true"
    full_screen "Alt+Enter"
    look full-study "at 0 450: $STUDY" "at 1919 300: $STUDY" "at 960 2: not ($BLACK)"
    xdotool key alt+Return
    wait_log "sample: FullScreenChanged, full screen false"
    geometry_becomes "$windowed" ||
        fail "back to windowed: the window is ${WIDTH}x$HEIGHT at $X,$Y, was $windowed (x y w h)"
    look windowed-study "at 100 300: $STUDY" "at 1900 300: $STUDY"
    xdotool key alt+F4
    play_ended
    exit 0
fi

exe=$1
data=$2
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
managers=none
if command -v openbox >/dev/null; then
    managers="none openbox"
else
    echo "openbox missing: full screen is tried without a window manager only"
fi
. "$support/game_folder.sh"
sample_folder "$exe" "$data"
cd "$dir"
rm app.ini
sed 's/^Windowed=.*/Windowed=1/' "$data/app.ini" >app.ini
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1
unset SAMPLE_AUTOEXIT
for manager in $managers; do
    echo "--- window manager: $manager"
    XVFB_SCREEN=${screen_w}x${screen_h}x24 timeout 180 bash "$support/xvfb.sh" \
        bash "$here/$(basename "$0")" --on-display "$manager" ||
        { echo "FAIL: the session ($manager) ended with $?"; exit 1; }
done
echo ok
