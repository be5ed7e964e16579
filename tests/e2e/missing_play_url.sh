#!/usr/bin/env bash
# Without "play.url" in the working folder the program shows its message and
# ends with exit code 1 before any script exists; the log in the working folder
# holds the start line, the missing file and the message.
#   missing_play_url.sh EXECUTABLE
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/game_folder.sh"
temp_folder
cd "$dir"
"$exe" -noLogo 2>stderr.txt
code=$?
fail() { echo "FAIL: $*"; echo "--- Log.log"; cat Log.log 2>/dev/null; echo "--- stderr"; cat stderr.txt; exit 1; }
[ "$code" = 1 ] || fail "exit code $code, expected 1"
[ -f Log.log ] || fail "no Log.log in the working folder"
head -n 1 Log.log | grep -Eq '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} INFO : \[Log started\]$' || fail "first line"
grep -q 'ERROR: file not found play.url$' Log.log || fail "file not found line"
grep -q 'Some files are corrupt. The game may not run. Please reinstall the game' Log.log || fail "message in log"
grep -q '^Error: Some files are corrupt' stderr.txt || fail "message on stderr"
echo "ok"
