#!/usr/bin/env bash
# Where a start's log goes, and what it says about its own set-up: a window
# size that is not a number keeps its warning in the per-user log (no log in
# the working folder); a file where the per-user folder should be sends the
# log and the profiles to the executable's folder, and the log says so with
# both paths. A clean start logs no error but the look for a first profile.
#   start_logs.sh EXECUTABLE DATA      (DATA: the sample game's data/)
set -u
exe=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
export SDL_AUDIODRIVER=dummy MORVEX_HEADLESS=1 SAMPLE_AUTOEXIT=3

fail() {
    echo "FAIL: $*"
    find "$dir" -name Log.log | while read -r log; do echo "--- $log"; cat "$log"; done
    echo "--- stderr"; cat "$dir/stderr.txt"
    exit 1
}

# A fresh game folder to work in, with a fresh home (the one before removed).
. "$here/../support/game_folder.sh"
dir=
fresh() {
    cd /
    [ -n "$dir" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$dir"
    sample_folder "$exe" "$data"
    cd "$dir"
}

# The game started in it; its exit code in $code.
start() {
    timeout 120 bash "$here/../support/xvfb.sh" ./morvex -noLogo >stdout.txt 2>stderr.txt
    code=$?
}

userLog() { echo "$XDG_DATA_HOME/Ostrevan/Morvex  Sample/Log.log"; }

# A clean start.
fresh
start
[ "$code" = 0 ] || fail "clean start: exit code $code"
[ -f "$(userLog)" ] || fail "clean start: no per-user log"
[ -e Log.log ] && fail "clean start: a log in the working folder"
errors=$(grep 'ERROR' "$(userLog)" | grep -v 'ERROR: file not found .*/sample\.profile$')
[ -z "$errors" ] || fail "clean start: error lines: $errors"

# A window width that is not a number.
fresh
sed -i 's/^Screen_width=.*/Screen_width=0/' app.ini
start
[ "$code" = 0 ] || fail "width 0: exit code $code"
[ -e Log.log ] && fail "width 0: the log is in the working folder"
grep -q 'WARN : app.ini: Screen_width "0" is not a positive number' "$(userLog)" ||
    fail "width 0: no warning in the per-user log"

# A file where the maker's folder should be.
fresh
mkdir -p "$XDG_DATA_HOME"
echo "in the way" >"$XDG_DATA_HOME/Ostrevan"
start
[ "$code" = 0 ] || fail "folder in the way: exit code $code"
[ -f "$dir/Log.log" ] || fail "folder in the way: no log beside the executable"
grep -qF "WARN : Can't create user data folder $XDG_DATA_HOME/Ostrevan/Morvex  Sample/: the profiles and the log go to $dir/" \
    "$dir/Log.log" || fail "folder in the way: no warning naming both folders"
[ "$(cat "$XDG_DATA_HOME/Ostrevan")" = "in the way" ] || fail "folder in the way: the file was changed"
echo ok
