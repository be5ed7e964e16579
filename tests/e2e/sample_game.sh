#!/usr/bin/env bash
# The sample game, start to end, on a virtual display: the real program in a
# folder of its own with the game's data, a fresh home, no sound card and no
# browser. The sample script leaves by itself after a few frames; the per-user
# log then tells the whole story in order.
set -u
exe=$1
data=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run not installed: skipped"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A copy, not a link: the program finds its folder through its own file.
cp "$exe" "$dir/morvex"
ln -s "$data" "$dir/data"
cp "$data/app.ini" "$data/play.url" "$dir/"
cd "$dir"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 SAMPLE_AUTOEXIT=1
mkdir -p "$HOME"
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" ./morvex -noLogo >stdout.txt 2>stderr.txt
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
    "Morvex app started."
    "sample: tick 5"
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
grep -qi "error" "$log" && fail "an error line in the log"
echo ok
