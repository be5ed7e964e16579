#!/usr/bin/env bash
# Starts as a player or an author meets them, on a virtual display without a
# sound card. A start that cannot go on ends at once with the failed-start
# status 2 and says why: one line on standard error (no display for a message
# box here) and an error line in the log with its cause on the same line, the
# file and line for a script error. A start from another working folder, the
# program named by its path, is a good start from the executable's folder.
# And the log: in the per-user folder from its first line (a warning about
# app.ini included), beside the executable with a warning naming both folders
# when a file is in the way of the per-user folder, and with no error line in
# a clean start but the look for a first profile.
#   starts.sh EXECUTABLE DATA      (DATA: the sample game's data/)
set -u
exe=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 SAMPLE_AUTOEXIT=3
. "$here/../support/game_folder.sh"
. "$here/../support/wait_log.sh"

what=
fail() {
    echo "FAIL ($what): $*"
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    find "$dir" -name Log.log | while read -r log; do echo "--- $log"; cat "$log"; done
    echo "--- stderr"; cat "$dir/stderr.txt"
    exit 1
}

# fresh WHAT [copy]: a fresh game folder for the case WHAT; with "copy" its
# data/ is a copy of the sample's that the case may change.
dir=
fresh() {
    what=$1
    cd /
    [ -n "$dir" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$dir"
    sample_folder "$exe" "$data"
    if [ "${2:-}" = copy ]; then
        rm "$dir/data"
        cp -rL "$data" "$dir/data"
    fi
    cd "$dir"
}

# The game started from the working folder, as ./morvex unless named; its
# exit code in $code (124 when it did not end by itself).
start() {
    timeout 60 bash "$here/../support/xvfb.sh" "${1:-./morvex}" -noLogo >"$dir/stdout.txt" 2>"$dir/stderr.txt"
    code=$?
}

userLog() { echo "$XDG_DATA_HOME/Ostrevan/Morvex  Sample/Log.log"; }

# failed PATTERN: exit 2, and the one stderr line and the log's error line
# both say PATTERN (grep -E, after the start-failure caption on stderr).
failed() {
    [ "$code" = 2 ] || fail "exit code $code, expected 2"
    [ "$(grep -c '^The game could not start: ' "$dir/stderr.txt")" = 1 ] || fail "not one line on stderr"
    grep -Eq "^The game could not start: $1" "$dir/stderr.txt" || fail "stderr does not say: $1"
    grep -Eq "ERROR: $1" "$(userLog)" || fail "no error line: $1"
}

fresh "a clean start"
start
[ "$code" = 0 ] || fail "exit code $code"
[ -f "$(userLog)" ] || fail "no per-user log"
[ -e Log.log ] && fail "a log in the working folder"
errors=$(grep 'ERROR' "$(userLog)" | grep -v 'ERROR: file not found .*/sample\.profile$')
[ -z "$errors" ] || fail "error lines: $errors"

fresh "a window width that is not a number"
sed -i 's/^Screen_width=.*/Screen_width=0/' app.ini
start
[ "$code" = 0 ] || fail "exit code $code"
[ -e Log.log ] && fail "the log is in the working folder"
grep -q 'WARN : app.ini: Screen_width "0" is not a positive number' "$(userLog)" ||
    fail "no warning in the per-user log"

fresh "a file where the maker's folder should be"
mkdir -p "$XDG_DATA_HOME"
echo "in the way" >"$XDG_DATA_HOME/Ostrevan"
start
[ "$code" = 0 ] || fail "exit code $code"
[ -f "$dir/Log.log" ] || fail "no log beside the executable"
grep -qF "WARN : Can't create user data folder $XDG_DATA_HOME/Ostrevan/Morvex  Sample/: the profiles and the log go to $dir/" \
    "$dir/Log.log" || fail "no warning naming both folders"
[ "$(cat "$XDG_DATA_HOME/Ostrevan")" = "in the way" ] || fail "the file was changed"

fresh "a window the system cannot make"
sed -i 's/^Screen_width=.*/Screen_width=100000/' app.ini
start
failed "system initialization failed\. Can't create a window of 100000 x 720 pixels$"

fresh "no main.lua" copy
rm data/scripts/main.lua
start
failed "Lua do file error: cannot open $dir/data/scripts/main\.lua"

fresh "a syntax error in main.lua" copy
echo "this is not lua" >>data/scripts/main.lua
line=$(wc -l <data/scripts/main.lua)
start
failed "Lua do file error: $dir/data/scripts/main\.lua:$line: "
grep -q "Starting morvex app" "$(userLog)" && fail "the game was started"

fresh "no data folder"
rm data
start
failed "Lua do file error: cannot open $dir/data/scripts/main\.lua"

fresh "an engine error before the string table is read" copy
rm data/strings/english.txt
sed -i 's|^    SetStringTable("data/strings/english.txt")$|    SetStringTable({})|' data/scripts/main.lua
line=$(grep -n '^    SetStringTable({})$' data/scripts/main.lua | cut -d: -f1)
[ -n "$line" ] || fail "the slip was not made"
# The sample's message box waits for its OK: the game is ended once it shows.
log=$(userLog)
timeout 60 bash "$here/../support/xvfb.sh" ./morvex -noLogo >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
pid=$!
wait_log "sample: the start failure is shown as The game could not start [OK]: data/scripts/main.lua:$line: No matching overload found, candidates:"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
# The binding's whole message: its candidate on the next line, no traceback.
grep -A1 "sample: the start failure is shown as" "$log" | tail -n 1 | grep -q "^void SetStringTable(std::string const&)$" ||
    fail "the candidate is not in the message"
grep -q "ERROR: String table data/strings/english.txt cannot be read: the file is missing" "$log" ||
    fail "the missing string table was not named"

fresh "a picture that is there but cannot be read" copy
head -c 100 "$data/textures/gui/title_bg.png" >data/textures/gui/title_bg.png
start
[ "$code" = 0 ] || fail "exit code $code"
grep -q "INFO : Texture not found: data/textures/gui/title_bg.png" "$(userLog)" || fail "the lookup's line is gone"
grep -q "ERROR: Picture data/textures/gui/title_bg.png cannot be read: image not read: " "$(userLog)" ||
    fail "no error line naming the picture and why"
[ "$(grep -c "sample: message box shown" "$(userLog)")" = 1 ] || fail "the player was not told once"

fresh "a start from another working folder"
mkdir elsewhere
cd elsewhere
start "$dir/morvex"
[ "$code" = 0 ] || fail "exit code $code, expected 0"
grep -q "Morvex app started." "$(userLog)" || fail "the game did not start"
[ -e Log.log ] && fail "a log in the working folder"
grep -q "Some files are corrupt" "$dir/stderr.txt" && fail "the installation was taken for corrupt"
fresh "a failed start's box, ended by a signal while it waits"
# The box waits for a click; a supervisor's SIGTERM must still end the game.
sed -i 's/^Screen_width=.*/Screen_width=100000/' app.ini
sed -i 's/^URL=.*/URL=/' play.url
log=$(userLog)
log_from_top
env -u MORVEX_HEADLESS timeout 60 bash "$here/../support/xvfb.sh" "$dir/morvex" -noLogo >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
pid=$!
wait_log "system initialization failed. Can't create a window"
for _ in $(seq 1 50); do
    grep -q "^The game could not start: " "$dir/stderr.txt" && break
    sleep 0.1
done
sleep 1
pgrep -f "^$dir/morvex" >/dev/null || fail "the box did not wait for its click"
# As a supervisor stops a process group: every process of the game (the box
# may be shown by a process of its own).
pkill -TERM -f "^$dir/morvex"
for _ in $(seq 1 100); do
    pgrep -f "^$dir/morvex" >/dev/null || break
    sleep 0.1
done
if pgrep -f "^$dir/morvex" >/dev/null; then
    pkill -KILL -f "^$dir/morvex"
    fail "SIGTERM did not end the game while its box waited"
fi
wait "$pid" 2>/dev/null
pid=

echo ok
