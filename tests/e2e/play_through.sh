#!/usr/bin/env bash
# The sample game played through with real input on a virtual display: the
# real program in a folder of its own with a fresh per-user folder, xdotool
# moving the mouse, clicking and typing, the game's own log lines to wait on,
# and screenshots to check what the player sees at each step.
#   play_through.sh EXECUTABLE DATA_FOLDER
# Four starts share the per-user folder: a first game played to its end, a
# second start that continues it, a start in a level and a start without the
# logo. Click points come from data/scripts/layout.lua and the window's size.
set -u
exe=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xwd python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/morvex"
ln -s "$data" "$dir/data"
cp "$data/app.ini" "$data/play.url" "$dir/"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 PLAY_HERE="$here" PLAY_DIR="$dir"
unset SAMPLE_AUTOEXIT
mkdir -p "$HOME"
cd "$dir"

cat >session.sh <<'SESSION'
set -u
userdir="$XDG_DATA_HOME/Ostrevan/Morvex  Sample"
log="$userdir/Log.log"
run=0
fail() {
    echo "FAIL (start $run): $*"
    [ -f "$log" ] && { echo "--- Log.log"; cat "$log"; }
    echo "--- stderr"; grep -v '^ALSA' stderr.txt 2>/dev/null | tail -n 40
    kill "$pid" 2>/dev/null
    exit 1
}
# Lines of the log already matched: every wait looks further down only, so
# the steps are checked in their order.
seen=0
wait_log() {
    local text=$1 limit=${2:-600} found
    for _ in $(seq "$limit"); do
        found=$(tail -n +"$((seen + 1))" "$log" 2>/dev/null | grep -nF -m 1 -- "$text" | cut -d: -f1)
        if [ -n "$found" ]; then
            seen=$((seen + found))
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the game ended before: $text"
        sleep 0.1
    done
    fail "no log line: $text"
}
start() {
    run=$((run + 1))
    seen=0
    rm -f "$log"
    ./morvex "$@" >stdout.txt 2>stderr.txt &
    pid=$!
    wait_log "Morvex app started."
    # What the start-up itself logged is looked for from the top.
    seen=0
    wid=$(xdotool search --name "Morvex" | head -n 1)
    [ -n "$wid" ] || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    # The first move after start is not reported as a move: move once aside.
    xdotool mousemove --window "$wid" 5 5
    sleep 0.3
}
# A point of the layout file, in window pixels.
point() {
    local line
    line=$(grep -E "^Layout\.$1 = \{x = -?[0-9]+, y = -?[0-9]+\}" data/scripts/layout.lua) ||
        fail "no point $1 in layout.lua"
    lx=$(echo "$line" | sed -E 's/.*x = (-?[0-9]+).*/\1/')
    ly=$(echo "$line" | sed -E 's/.*y = (-?[0-9]+).*/\1/')
    px=$((lx * WIDTH / 1920))
    py=$((ly * HEIGHT / 1080))
}
move() {
    point "$1"
    xdotool mousemove --window "$wid" "$((px + ${2:-0}))" "$((py + ${3:-0}))"
    sleep 0.3
}
click() {
    move "$1"
    xdotool click "${2:-1}"
}
# Checks of look.py on screenshots, taken until one passes: on a busy
# machine the frame that shows a step may come a while after its log line.
look() {
    local name=$1 attempt
    shift
    for attempt in $(seq 20); do
        xwd -root -silent >"shot-$run-$name.xwd" || fail "no screenshot"
        if python3 "$PLAY_HERE/look.py" "shot-$run-$name.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@" \
            >"look-$run-$name.txt"; then
            rm -f "shot-$run-$name.xwd"
            return 0
        fi
        sleep 0.5
    done
    cat "look-$run-$name.txt"
    fail "the screen does not show $name"
}
ended() {
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game did not end"
    wait "$pid"
    code=$?
    [ "$code" = 0 ] || fail "exit code $code, expected 0"
    cp "$log" "log-$run.txt"
}
# Colours of the pictures, loose enough for the window's filtering.
NIGHT='b > r and b > g and r < 90'
HALL='r > 110 and 55 < g < 120 and b < 75'
STUDY='r < 70 and g > 60 and b > 80'
GOLD='r > 200 and g > 140 and b < 130'
LOOK_CURSOR='r < 170 and g > 200 and b > 235'
BOX='50 < r < 75 and 25 < g < 50 and 65 < b < 95'
DARK='r < 45 and g < 40 and b < 60'
PURPLE='r > 80 and b > 100 and g < r - 25'

# 1. A first game: the logo skipped by a click, a new game played to its end,
# the options, and Quit.
start
wait_log "sample: logo playing"
# The logo's white peaks under its violet sky, and black around the movie.
look logo "at 760 668: r > 200 and g > 200 and b > 200" "at 960 268: b > r + 20 and b < 140" \
    "at 100 100: r + g + b < 10"
click center
wait_log "sample: logo skipped"
wait_log "sample: title shown, continue false"
sleep 1.5
# Without a saved game Continue shows its grey, disabled frame.
look title "at 200 100: $NIGHT" "at 860 430: $PURPLE" "at 860 530: not ($PURPLE)"
click newGame
wait_log "sample: new game"
wait_log "sample: profile saved (room hall)"
wait_log "sample: entered hall"
sleep 0.6
look hall "at 1400 250: $HALL" "at 880 576: $GOLD" "none 1100 260 30: $LOOK_CURSOR"
# Over the painting the cursor becomes the magnifier.
move painting
sleep 0.4
look hover "any 1100 260 30: $LOOK_CURSOR"
click painting 3
wait_log "sample: look at painting"
click key
wait_log "sample: picked up key"
wait_log "sample: task done: find_key"
move hallDoor -200 0
sleep 1.5
look picked "at 880 576: not ($GOLD)" "at 1400 250: $HALL"
click hallDoor
wait_log "sample: door opened"
wait_log "sample: task done: open_door"
sleep 0.5
look opened "at 1590 600: $DARK"
click hallDoor
wait_log "sample: profile saved (room study): name Player, room study, key true"
wait_log "sample: entered study"
sleep 0.6
look study "at 100 300: $STUDY"
click chest
wait_log "sample: chest opened"
wait_log "sample: all tasks done"
wait_log "sample: message box shown"
sleep 0.8
look message "at 700 450: $BOX" "at 100 300: not ($STUDY)"
click messageOk
wait_log "sample: message closed"
sleep 0.8
look closed "at 700 450: $STUDY"
click menu
wait_log "sample: profile saved (menu)"
wait_log "sample: title shown, continue true"
sleep 0.5
click options
wait_log "sample: options shown, progress 3"
sleep 0.6
look options "at 200 200: r < 40 and g < 30 and b < 60" "at 700 850: g > 120 and g > r"
# Drag the music slider's knob to the left; its action sets the volume at
# once, while the knob moves.
point musicSlider
xdotool mousemove --window "$wid" "$px" "$py"
sleep 0.3
xdotool mousedown 1
sleep 0.2
point sliderWidth
knob=$((px / 2))
point musicSlider
xdotool mousemove --window "$wid" "$((px - knob / 2))" "$py"
sleep 0.2
xdotool mousemove --window "$wid" "$((px - knob / 2 + 4))" "$py"
sleep 0.2
xdotool mouseup 1
sleep 0.3
# The text field takes one character a frame: the keys come slowly.
for _ in 1 2 3 4 5 6 7 8; do
    xdotool key BackSpace
    sleep 0.15
done
xdotool type --delay 150 "Ada"
sleep 0.5
click optionsBack
wait_log "sample: options closed: name Ada, music volume 0.2"
wait_log "sample: profile saved (options): name Ada, room study, key true"
sleep 0.5
click quit
wait_log "sample: exit clicked"
wait_log "sample: ApplicationWillExit"
wait_log "sample: profile saved (exit): name Ada, room study, key true"
ended
[ -s "$userdir/sample.profile" ] || fail "no profile file"

# 2. Continue from the profile: the logo skipped by a key, the study with the
# name and the key restored; the credits; the console with one command; the
# close box.
start
wait_log "sample: profile loaded: name Ada, room study"
wait_log "sample: logo playing"
xdotool key Escape
wait_log "sample: logo skipped"
wait_log "sample: title shown, continue true"
look title "at 860 530: $PURPLE"
click continue
wait_log "sample: continue in study, name Ada, key true"
wait_log "sample: entered study"
sleep 0.6
look continued "at 100 300: $STUDY"
click menu
wait_log "sample: title shown, continue true"
sleep 0.5
click credits
wait_log "sample: credits filled with 68 lines"
wait_log "sample: credits shown"
sleep 1
look credits "at 200 300: r < 20 and g < 20 and b < 35"
click credits
wait_log "sample: credits closed"
sleep 0.6
xdotool key grave
wait_log "sample: console opened"
sleep 0.3
xdotool type --delay 60 "hello"
xdotool key Return
wait_log "sample: console command hello"
wait_log "sample: console answer Hello, Ada. No game is running."
# The console's panel darkens the top of the screen, with its green lines on it.
look console "any 1800 120 40: r < 10 and g < 10 and b < 30" "any 300 120 150: g > 150 and r < 60 and b < 60" \
    "at 200 700: $NIGHT"
xdotool type --delay 60 "close"
xdotool key Return
wait_log "sample: console closed"
python3 "$PLAY_HERE/close_window.py" "$wid" || fail "close box"
wait_log "sample: ApplicationWillExit"
wait_log "sample: profile saved (exit): name Ada, room study, key true"
ended

# 3. A start in a level: straight into the hall, whose key is gone; Alt+Enter
# to full screen and back; the console's exit.
start -loadLevel hall
wait_log "sample: starting in hall"
wait_log "sample: entered hall"
sleep 0.6
look level "at 1400 250: $HALL" "at 880 576: not ($GOLD)"
xdotool key alt+Return
wait_log "sample: FullScreenChanged, full screen true"
sleep 1
xdotool key alt+Return
wait_log "sample: FullScreenChanged, full screen false"
sleep 1
# No window manager gives the window its focus back after the switch.
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"
look windowed "at 1400 250: $HALL"
xdotool key grave
wait_log "sample: console opened"
xdotool type --delay 60 "exit"
xdotool key Return
wait_log "sample: console command exit"
wait_log "sample: ApplicationWillExit"
wait_log "sample: profile saved (exit): name Ada, room hall"
ended

# 4. A start without the logo: the title at once; Quit.
start -noLogo
wait_log "sample: title shown, continue true"
grep -q "sample: logo playing" "$log" && fail "the logo played"
sleep 0.5
click quit
wait_log "sample: ApplicationWillExit"
ended
SESSION

timeout 900 xvfb-run -a -s "-screen 0 1920x1080x24" bash session.sh
code=$?
[ "$code" = 0 ] || { echo "FAIL: the session ended with $code"; exit 1; }
# No error line but the two the game causes on purpose: the string tables'
# first, empty default table, and looking for a profile on the first start.
for n in 1 2 3 4; do
    errors=$(grep 'ERROR' "log-$n.txt" | grep -v 'ERROR: file not found $' |
        { if [ "$n" = 1 ]; then grep -v 'ERROR: file not found .*/sample\.profile$'; else cat; fi; })
    [ -z "$errors" ] || { echo "FAIL: error lines in start $n:"; echo "$errors"; exit 1; }
done
echo ok
