#!/usr/bin/env bash
# Another user's traps in the shared temporary folder, met by starts that have no private
# runtime folder (a su shell, cron, a system without logind), on Xvfb with a tray: the runtime
# folder Qt would use, made first by the other user; under the names every user can work out,
# a socket where the other user listens and says every command is done, and a lock that the
# other user's process holds. None of them hears a command or holds up a start: the program
# keeps its socket and lock in a folder of the user's own. When the other user has made even
# that folder first, a start says so at once and runs nothing; with a private runtime folder it
# runs as ever. Runs as root, with "nobody" as the other user.
# Usage: instance_other_user_live.sh <path to vernoa>
set -uo pipefail
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/live_lib.sh"
need Xvfb trayer xwininfo convert setpriv flock timeout
[ "$(id -u)" = 0 ] || { echo "SKIP: acting as another user (nobody) needs root"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "SKIP: there is no user nobody"; exit 77; }
[ -x /usr/bin/python3 ] || { echo "SKIP: /usr/bin/python3 is missing"; exit 77; }
as_other=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)

start_xvfb
start_tray

# A temporary folder of this test's own that is like /tmp: open to all, sticky.
chmod 711 "$work"
export TMPDIR=$work/tmp
mkdir -m 1777 "$TMPDIR"
unset XDG_RUNTIME_DIR
me=$(id -un)
export USER=$me
own_folder "$exe"
mkdir "$folder/pics"
convert -size 64x48 xc:'#00ff00' "$folder/pics/a.bmp"
convert -size 64x48 xc:'#0000ff' "$folder/pics/b.bmp"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeTimer=10\nEnableTimer=0\nAlign=3\nSaveAspect=0\n' \
    "$folder/pics" >"$folder/Vernoa.ini"
key=$(instance_key)

# The traps. A listener that notes what it hears and answers that it is done.
heard=$TMPDIR/heard
"${as_other[@]}" touch "$heard"
"${as_other[@]}" mkdir -m 700 "$TMPDIR/runtime-$me"
"${as_other[@]}" /usr/bin/python3 -c '
import os, socket, sys
path, log = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX)
server.bind(path)
os.chmod(path, 0o777)
server.listen(16)
with open(log, "ab", buffering=0) as out:
    while True:
        client, _ = server.accept()
        out.write(client.recv(100))
        try:
            client.sendall(b"ok\n")
        except OSError:
            pass
        client.close()
 ' "$TMPDIR/vernoa-$key-$me" "$heard" >/dev/null 2>&1 &
pids+=($!)
# A lock that names its holder, a process that runs on.
lock=$TMPDIR/vernoa-$key-$me.lock
"${as_other[@]}" sh -c 'exec 9>>"$1" && flock --nonblock 9 &&
    printf "%s\nvernoa\n%s\n" $$ "$(hostname)" >"$1" && exec sleep 600' sh "$lock" >/dev/null 2>&1 &
pids+=($!)
check "the other user listens" wait_for 5 test -S "$TMPDIR/vernoa-$key-$me"
check "the other user holds a lock" wait_for 5 test -s "$lock"

alive() { kill -0 "$vernoa" 2>/dev/null; }
later() {
    timeout 30 "$folder/vernoa" "$@" >>"$work/log" 2>&1
    said=$?
}

own=$TMPDIR/vernoa-$(id -u)
check "a start runs the program" start
check "which keeps running" alive
check "in a folder of the user's own" test "$(stat -c '%u %a' "$own")" = "$(id -u) 700"
check "whose lock file only the user may read" \
    test "$(stat -c '%u %a' "$(instance_socket).lock")" = "$(id -u) 600"
wait_for 10 test -s "$folder/WallPaper.bmp"
before=$(md5sum <"$folder/WallPaper.bmp" 2>/dev/null)
later --change
check "--change exits with 0" test "$said" = 0
rewritten() { [ "$(md5sum <"$folder/WallPaper.bmp" 2>/dev/null)" != "$before" ]; }
check "--change reached the program" wait_for 10 rewritten
later --quit
check "--quit exits with 0" test "$said" = 0
check "the program ends" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
wait "$vernoa"
check "with exit code 0" test "$?" = 0
check "the other user's listener heard nothing" test ! -s "$heard"

# The user's own folder, made first by the other user.
rm -rf "$own"
"${as_other[@]}" mkdir -m 777 "$own"
timeout 30 "$folder/vernoa" --change >"$work/refused" 2>&1
said=$?
cat "$work/refused" >>"$work/log"
check "a start with the folder taken exits with 1" test "$said" = 1
check "and says which folder and why" grep -q "$own belongs to another user" "$work/refused"
check "and what to do" grep -q "XDG_RUNTIME_DIR" "$work/refused"
check "it put nothing in that folder" test -z "$(ls -A "$own")"
check "the other user's listener still heard nothing" test ! -s "$heard"

# A private runtime folder is used whatever the temporary folder holds.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
check "with a private runtime folder a start runs the program" start
later --quit
check "and --quit ends it" wait_for 10 bash -c "! kill -0 $vernoa 2>/dev/null"
check "the other user's listener never heard a thing" test ! -s "$heard"

finish
