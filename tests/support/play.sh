# Sourced by end-to-end sessions that play a game on a virtual display (run
# through tests/support/xvfb.sh in a folder laid out by game_folder.sh): the
# game started and its window found, the mouse moved and clicked at points of
# the game's layout file, screenshots checked with tests/e2e/look.py, and the
# game's end awaited. Sources wait_log.sh.
#   play_start [ARGS...]  start $run + 1 of ./morvex: its window found, X, Y,
#                         WIDTH and HEIGHT its geometry, and (unless QUIET=1,
#                         which sends nothing) a first move of the mouse aside
#   point NAME            lx, ly: the point Layout.NAME of data/scripts/layout.lua
#                         on the 1920x1080 logical screen; px, py: in the window
#   move NAME [DX DY]     the mouse to a point of the layout (DX, DY window pixels)
#   move_to X Y           the mouse to a logical point
#   click NAME [BUTTON]   move, then click (BUTTON 1 by default, 3 the right)
#   look NAME CHECK...    screenshots until one passes look.py's CHECKs; kept
#                         as shot-RUN-NAME.xwd when none does
#   play_ended [STATUS]   the game ended by itself with STATUS (0 by default);
#                         its log copied to log-RUN.txt in the session's folder
#   fail TEXT             the failure with where the session asked, the log and
#                         stderr; the game killed
# The session's folder (where log-RUN.txt goes) is the working folder when
# this file is sourced, kept in $session. "$log" names the game's log file.
. "$(dirname "${BASH_SOURCE[0]}")/wait_log.sh"
play_look=$(cd "$(dirname "${BASH_SOURCE[0]}")/../e2e" && pwd)/look.py
session=$PWD
run=0
pid=

fail() {
    echo "FAIL (start $run, $(fail_where)): $*"
    if [ -f "$log" ]; then
        echo "--- Log.log"; cat "$log"
    else
        echo "--- no $log; the logs there are:"; find "$XDG_DATA_HOME" -name Log.log
    fi
    echo "--- stderr"; grep -v '^ALSA' stderr.txt 2>/dev/null | tail -n 40
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

play_start() {
    run=$((run + 1))
    log_from_top
    rm -f "$log"
    ./morvex "$@" >stdout.txt 2>stderr.txt &
    pid=$!
    wait_log "Morvex app started."
    # What the start-up itself logged is looked for from the top.
    log_from_top
    wid=$(xdotool search --name "Morvex" | head -n 1)
    [ -n "$wid" ] || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "${QUIET:-0}" = 1 ] || wake_mouse
}

# The first move after start is not reported as a move: move once aside.
wake_mouse() {
    xdotool mousemove --window "$wid" 5 5
    sleep 0.3
}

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

move_to() {
    xdotool mousemove --window "$wid" "$(($1 * WIDTH / 1920))" "$(($2 * HEIGHT / 1080))"
    sleep 0.3
}

click() {
    move "$1"
    xdotool click "${2:-1}"
}

# On a busy machine the frame that shows a step may come a while after its
# log line: the screen is taken again until a picture passes.
look() {
    local name=$1 shot
    shift
    shot="$session/shot-$run-$name.xwd"
    for _ in $(seq 20); do
        xwd -root -silent >"$shot" || fail "no screenshot"
        if python3 "$play_look" "$shot" "$X" "$Y" "$WIDTH" "$HEIGHT" "$@" >"$session/look-$run-$name.txt"; then
            rm -f "$shot"
            return 0
        fi
        sleep 0.5
    done
    cat "$session/look-$run-$name.txt"
    fail "the screen does not show $name"
}

play_ended() {
    local expected=${1:-0} code
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then fail "the game did not end"; fi
    wait "$pid"
    code=$?
    pid=
    [ "$code" = "$expected" ] || fail "exit code $code, expected $expected"
    cp "$log" "$session/log-$run.txt"
}
