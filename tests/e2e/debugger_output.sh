#!/usr/bin/env bash
# The log's debugger appender writes to standard error only while a debugger is
# attached: quiet in a plain run, the log lines under gdb.
#   debugger_output.sh EXECUTABLE
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v gdb >/dev/null || { echo "gdb not installed: skipped"; exit 77; }
. "$here/../support/game_folder.sh"
temp_folder
cd "$dir"
# A game that ends as soon as it has started.
touch play.url
cp "$exe" morvex
exe=$dir/morvex
mkdir -p data/scripts
echo 'function StartApplication(app) app:PerformExit() end' >data/scripts/main.lua
fail() { echo "FAIL: $*"; echo "--- plain"; cat plain.txt; echo "--- traced"; cat traced.txt; exit 1; }
"$exe" 2>plain.txt >/dev/null || fail "plain run failed"
grep -q 'Log started' plain.txt && fail "plain run wrote the log to standard error"
gdb -q -batch -ex run --args "$exe" -waitDebugger 3 >traced.txt 2>&1 || fail "gdb run failed"
grep -Eq '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} INFO : \[Log started\]' traced.txt || fail "no log line under the debugger"
grep -q 'Waiting for debugger' traced.txt && fail "waited although a debugger was attached"
echo ok
