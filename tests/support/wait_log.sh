# Sourced by end-to-end scripts: waits for the lines a running game writes to
# its log, in their order. Every wait looks below the line the last one
# matched, so that a run of waits checks the steps in the order they came.
#   wait_log TEXT [SECONDS]      a line holding TEXT (a fixed string)
#   wait_log_re REGEX [SECONDS]  a line matching REGEX (grep -E)
#   log_from_top                 the next wait looks from the log's first line
# They read "$log" and watch the game "$pid": a game that ends before the line
# comes fails the wait at once. With no game ($pid empty or unset) the log is
# complete and is looked at once. The default wait is 60 s. A failed
# wait calls the script's own `fail` with what was awaited; `fail_where`
# names the script line that asked for it.
seen=0
log_from_top() {
    seen=0
}

# wait_for_log GREP_FLAG TEXT SECONDS
wait_for_log() {
    local flag=$1 text=$2 tenths=$((${3:-60} * 10)) found running
    while :; do
        # Whether the game runs is asked first: a game found ended has
        # written its whole log before the look.
        running=0
        [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null && running=1
        found=$(tail -n +"$((seen + 1))" "$log" 2>/dev/null | grep -n "$flag" -m 1 -- "$text" | cut -d: -f1)
        if [ -n "$found" ]; then
            seen=$((seen + found))
            return 0
        fi
        [ -n "${pid:-}" ] || fail "no log line: $text"
        [ "$running" = 1 ] || fail "the game ended before: $text"
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || fail "no log line: $text"
        sleep 0.1
    done
}

wait_log() {
    wait_for_log -F "$1" "${2:-60}"
}

wait_log_re() {
    wait_for_log -E "$1" "${2:-60}"
}

# Where the calling script asked for what failed, as "FILE:LINE": the first
# call made from outside this folder by a function other than `fail`.
fail_where() {
    local i support
    support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    for ((i = 0; i + 1 < ${#BASH_SOURCE[@]}; i++)); do
        [ "${FUNCNAME[$((i + 1))]}" = fail ] && continue
        [ "$(cd "$(dirname "${BASH_SOURCE[$((i + 1))]}")" && pwd)" = "$support" ] && continue
        echo "$(basename "${BASH_SOURCE[$((i + 1))]}"):${BASH_LINENO[$i]}"
        return
    done
}
