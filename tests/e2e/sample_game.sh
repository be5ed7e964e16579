#!/usr/bin/env bash
# The sample game, start to end, on a virtual display: the real program in a
# folder of its own with the game's data, a fresh home, no sound card and no
# browser. The sample script leaves by itself after a few frames; the per-user
# log then tells the whole story in order.
set -u
exe=$1
data=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A copy, not a link: the program finds its folder through its own file.
cp "$exe" "$dir/morvex"
ln -s "$data" "$dir/data"
cp "$data/app.ini" "$data/play.url" "$dir/"
cd "$dir"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
# 40 ticks of 0.05 s: time enough for a look at the window.
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 SAMPLE_AUTOEXIT=40
mkdir -p "$HOME"
canLook=0
command -v xdotool >/dev/null && command -v xwd >/dev/null && command -v python3 >/dev/null && canLook=1
[ "$canLook" = 1 ] || echo "xdotool, xwd or python3 missing: the window's picture is not checked"
# On the virtual display: the game, and once it has started a picture of the
# screen with the window's place on it.
cat >session.sh <<'SESSION'
./morvex -noLogo -loadLevel study >stdout.txt 2>stderr.txt &
pid=$!
if [ "$1" = 1 ]; then
    for _ in $(seq 200); do
        grep -qs "Morvex app started" "$XDG_DATA_HOME"/Ostrevan/*/Log.log && break
        sleep 0.05
    done
    sleep 0.5
    xdotool search --name "Morvex" getwindowgeometry --shell >geometry.txt 2>/dev/null
    xwd -root -silent >screen.xwd
fi
wait "$pid"
SESSION
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" bash session.sh "$canLook"
code=$?
log=$(find "$XDG_DATA_HOME" -name Log.log | head -n 1)
fail() {
    echo "FAIL: $*"
    echo "--- Log.log ($log)"; [ -n "$log" ] && cat "$log"
    echo "--- stderr"; grep -v '^ALSA' stderr.txt
    exit 1
}
[ "$code" = 0 ] || fail "exit code $code, expected 0"
[ -n "$log" ] || fail "no Log.log in the per-user folder"
# The per-user folder is the maker's folder and the title, ':' made a blank.
case "$log" in */Ostrevan/"Morvex  Sample"/Log.log) ;; *) fail "per-user folder $log";; esac
# Lines that must come in this order.
expected=(
    "Engine initialization complete."
    "Loading main.lua."
    "sample: main.lua loaded"
    "Starting morvex app."
    "sample: StartApplication"
    "sample: GetMorvex is the application true"
    "sample: logo false, level study"
    "sample: starting in study"
    "sample: entered study"
    "Morvex app started."
    "sample: tick 40"
    "sample: ApplicationWillExit"
    "Opening the play address https://example.org/morvex-sample"
    "Application: Morvex: Sample exiting."
)
line=0
for text in "${expected[@]}"; do
    found=$(grep -nF -- "$text" "$log" | head -n 1 | cut -d: -f1)
    [ -n "$found" ] || fail "missing line: $text"
    [ "$found" -gt "$line" ] || fail "out of order: $text"
    line=$found
done
# The start-up fonts and sound are part of the game's data.
grep -q "Can't load resource: data/fonts" "$log" && fail "a start-up font did not load"
grep -q "cursor_change" "$log" && fail "the cursor sound did not load"
grep -q "did not load" "$log" && fail "a part of the game did not load"
# No error line but the two that a first start causes on purpose: the string
# tables' first, empty default table and the look for a saved profile.
grep -i "error" "$log" | grep -v 'ERROR: file not found $' | grep -qv 'ERROR: file not found .*/sample\.profile$' &&
    fail "an error line in the log"

# What the player sees: the study's teal walls inside the window below the
# task list, its purple floor at the bottom, and the task list's light text
# on the dark band at the top.
if [ "$canLook" = 1 ]; then
    [ -s geometry.txt ] && [ -s screen.xwd ] || fail "no picture of the window"
    . ./geometry.txt
    [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ] || fail "window ${WIDTH}x${HEIGHT}, expected 1280x720"
    python3 - screen.xwd "$X" "$Y" >look.txt <<'LOOK' || { cat look.txt; fail "the window does not show the sample scene"; }
import struct, sys
data = open(sys.argv[1], 'rb').read()
fields = struct.unpack('>25I', data[:100])
start, bytes_per_line, order = fields[0] + fields[19] * 12, fields[12], fields[7]
step = fields[11] // 8
left, top = int(sys.argv[2]), int(sys.argv[3])
def colour(x, y):
    at = start + (top + y) * bytes_per_line + (left + x) * step
    value = struct.unpack('<I' if order == 0 else '>I', data[at:at + 4])[0]
    return (value >> 16) & 255, (value >> 8) & 255, value & 255
walls = [colour(x, y) for x, y in ((5, 300), (1274, 200), (640, 150))]
floor = [colour(x, y) for x, y in ((5, 714), (1274, 714))]
teal = lambda c: c[0] < 70 and c[1] > 60 and c[2] > 80
purple = lambda c: c[2] > c[1] and c[0] > c[1] and c[2] < 90
light = sum(1 for y in range(0, 90) for x in range(0, 400) if min(colour(x, y)) > 180)
print('walls', walls, 'floor', floor, 'light', light)
sys.exit(0 if all(teal(c) for c in walls) and all(purple(c) for c in floor) and light > 50 else 1)
LOOK
fi
echo ok
