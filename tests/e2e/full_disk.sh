#!/usr/bin/env bash
# The real game with its per-user folder on a small file system saves a
# profile that grows until the disk is full, then a few small ones, some of
# them while another file takes all the room that is left. After each save
# the profile on the disk is whole (its checksum holds) and is either that
# save or the last one kept, each save that did not fit logs one "cannot
# save" error, and no temporary file is left. The file system is a 256 KB
# tmpfs in a mount namespace of the test's own; where none can be made the
# test is skipped.
# With "size-limit" the per-user folder is an ordinary one and the game runs
# under a file-size limit (ulimit -f, set in the game's own process) that the
# growing saves outrun: a write past it fails as on a full disk, never ending
# the game by the system's signal.
#   full_disk.sh EXECUTABLE GAME_FOLDER [size-limit]
set -u
exe=$1
game=$2
mode=${3:-disk}
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
if [ "$mode" = disk ] && [ "${FULL_DISK_NAMESPACE:-0}" != 1 ]; then
    # A user namespace where they work; as root a mount namespace alone.
    for how in "unshare -rm" "unshare -m"; do
        if $how true 2>/dev/null; then
            FULL_DISK_NAMESPACE=1 exec $how bash "$0" "$@"
        fi
    done
    echo "no private mount namespace: skipped"
    exit 77
fi

. "$here/../support/game_folder.sh"
game_folder "$exe" "$game"
user="$XDG_DATA_HOME/Ostrevan/Morvex Saves"
mkdir -p "$user" "$dir/copies"
if [ "$mode" = disk ]; then
    # Off the small disk before the folder goes.
    trap 'umount "$user" 2>/dev/null; rm -rf "$dir"' EXIT
    mount -t tmpfs -o size=256k,mode=0755 tmpfs "$user" 2>/dev/null || {
        echo "no tmpfs can be mounted: skipped"
        exit 77
    }
    # The log lives outside the small disk, or its own lines would not fit.
    ln -s "$dir/Log.log" "$user/Log.log"
    limit=
else
    # 160 KB: the first 13 saves of the plan fit, the 14th to the 24th do not.
    limit=160
fi
export SAVES_PLAN=grow SAVES_PROFILE="$user/saves.profile" SAVES_COPIES="$dir/copies" SAVES_FILLER="$user/filler"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen MORVEX_HEADLESS=1
cd "$dir"
(
    if [ -n "$limit" ]; then ulimit -f "$limit" || exit 1; fi
    exec timeout 60 ./morvex -noLogo
) >stdout.txt 2>stderr.txt
code=$?
fail() {
    echo "FAIL: $*"
    echo "--- Log.log"; cat "$user/Log.log"
    echo "--- stderr"; cat stderr.txt
    echo "--- per-user folder"; ls -la "$user"
    exit 1
}
[ "$code" = 0 ] || fail "exit code $code, expected 0"
check=full-disk
[ "$mode" = disk ] || check=size-limit
python3 "$here/profile_check.py" $check "$user/Log.log" "$dir/copies" "$SAVES_PROFILE" || fail "the saves"
leftover=$(find "$user" -name '*.tmp*')
[ -z "$leftover" ] || fail "temporary files left: $leftover"
echo ok
