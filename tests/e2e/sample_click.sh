#!/usr/bin/env bash
# A real click ends the sample game: the program runs on a virtual display
# until xdotool presses and releases the mouse over the title's Quit button.
set -u
exe=$1
data=$2
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "xvfb-run or xdotool missing: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/morvex"
ln -s "$data" "$dir/data"
cp "$data/app.ini" "$data/play.url" "$dir/"
cd "$dir"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1
unset SAMPLE_AUTOEXIT
mkdir -p "$HOME"
# Quit sits where data/scripts/layout.lua puts it on the 1920x1080 logical
# screen; the window is 1280x720, so at two thirds of that inside the window.
line=$(grep -E '^Layout\.quit = ' "$data/scripts/layout.lua")
qx=$(( $(echo "$line" | sed -E 's/.*x = ([0-9]+).*/\1/') * 2 / 3 ))
qy=$(( $(echo "$line" | sed -E 's/.*y = ([0-9]+).*/\1/') * 2 / 3 ))
export qx qy
cat >session.sh <<'SESSION'
./morvex -noLogo >stdout.txt 2>stderr.txt &
pid=$!
for _ in $(seq 200); do
    grep -qs "Morvex app started" "$XDG_DATA_HOME"/Ostrevan/*/Log.log && break
    sleep 0.05
done
sleep 0.5
wid=$(xdotool search --name "Morvex" | head -n 1)
# The first move after start is not reported as a move: move twice.
xdotool mousemove --window "$wid" 10 10
sleep 0.3
xdotool mousemove --window "$wid" "$qx" "$qy"
sleep 0.3
xdotool click 1
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill "$pid" 2>/dev/null
wait "$pid"
SESSION
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" bash session.sh
code=$?
log=$(find "$XDG_DATA_HOME" -name Log.log | head -n 1)
fail() {
    echo "FAIL: $*"
    echo "--- Log.log ($log)"; [ -n "$log" ] && cat "$log"
    echo "--- stderr"; grep -v '^ALSA' stderr.txt
    exit 1
}
[ -n "$log" ] || fail "no Log.log in the per-user folder"
grep -q "sample: exit clicked" "$log" || fail "the click did not reach the Quit button"
[ "$code" = 0 ] || fail "exit code $code, expected 0"
grep -q "sample: ApplicationWillExit" "$log" || fail "the game did not shut down"
echo ok
