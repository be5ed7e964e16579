#!/usr/bin/env bash
# The real game saves its profile again and again, 20 saves a frame, each of
# another size, and is killed (SIGKILL) at 50 random moments: after each kill
# the profile on the disk is whole (its checksum holds) and holds either the
# save that was under way or the one before it, and the next start loads it.
#   [KILL_SEED=N] killed_saves.sh EXECUTABLE GAME_FOLDER
# The moments come from a seed, printed at the start: KILL_SEED replays them
# (each as long after the first save began as before).
set -u
exe=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
. "$here/../support/game_folder.sh"
. "$here/../support/wait_log.sh"
game_folder "$exe" "$game"
user="$XDG_DATA_HOME/Ostrevan/Morvex Saves"
log="$user/Log.log"
profile="$user/saves.profile"
export SAVES_PLAN=loop SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen MORVEX_HEADLESS=1
cd "$dir"
seed=${KILL_SEED:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
echo "kill moments of seed $seed (KILL_SEED=$seed replays them)"
RANDOM=$seed
kill=0
fail() {
    echo "FAIL (kill $kill, seed $seed): $*"
    echo "--- Log.log"; cat "$log"
    echo "--- stderr"; cat stderr.txt
    exit 1
}
loaded=0
inside=0
for kill in $(seq 50); do
    rm -f "$log"
    log_from_top
    ./morvex -noLogo >stdout.txt 2>stderr.txt &
    pid=$!
    wait_log_re 'saves: save .* begins' 10
    sleep "0.$(printf %03d $((RANDOM % 300)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    result=$(python3 "$here/profile_check.py" killed "$log" "$profile" "$loaded") || fail "the profile"
    read -r loaded mid <<<"$result"
    inside=$((inside + mid))
done
echo "$inside of 50 kills came inside a save; the last profile is save $loaded"
# Most kills come inside a save; a few would mean the saves were not tried.
[ "$inside" -ge 10 ] || fail "only $inside kills came inside a save"
echo ok
