#!/usr/bin/env bash
# Whether Vernoa's memory stays flat over many changes: the program started hidden in the tray
# with a stored selection, then told to change the wallpaper again and again by later starts
# (`vernoa --change`), each change waited for until WallPaper.bmp is replaced. Printed: the
# resident memory (VmRSS) after the start-up change and after 10, 100 and CHANGES changes.
# MONITORS=2: on Xorg's dummy driver with two monitors (1280 x 720 and 800 x 600) instead of
# one Xvfb screen, each change then writing both canvases.
#
#   bench/memory_over_changes.sh [BUILD_DIR]      SCREEN=1920x1080 PICTURE=2560x1440 CHANGES=1000
#                                                 MONITORS=1
set -euo pipefail
build=${1:-build}
screen=${SCREEN:-1920x1080}
picture=${PICTURE:-2560x1440}
changes=${CHANGES:-1000}
monitors=${MONITORS:-1}
here=$(dirname "${BASH_SOURCE[0]}")
if [ "$monitors" = 2 ]; then
    # The live tests' X server with two monitors; its scratch folder becomes the bench's own.
    . "$here/../tests/live/live_lib.sh"
    rm -rf "$work"
fi
. "$here/bench_lib.sh"
bench_start "$build" Xvfb trayer python3

mkdir -p "$tmp/pics" "$tmp/program" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
for name in a b; do "$make_picture" --make-picture "$tmp/pics/$name.jpg" "$picture"; done
cp "$vernoa" "$tmp/program/vernoa"
printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\nSaveAspect=1\n' \
    "$tmp/pics" >"$tmp/program/Vernoa.ini"

if [ "$monitors" = 2 ]; then
    work=$tmp
    start_xorg_dummy
    two_dummy_monitors || { echo "RandR did not take the two monitors" >&2; exit 1; }
    trayer --SetDockType true --expand false --widthtype pixel --width 100 >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    screen="1280x720 + 800x600"
else
    start_screen "$screen"
fi

echo "== $changes changes, $screen, fit, $picture JPEG =="
python3 - "$tmp/program" "$changes" <<'PY'
import os, subprocess, sys, time
folder, changes = sys.argv[1], int(sys.argv[2])
exe = os.path.join(folder, "vernoa")
target = os.path.join(folder, "WallPaper.bmp")
program = subprocess.Popen([exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def stamp():
    try:
        s = os.stat(target)
        return (s.st_ino, s.st_mtime_ns)
    except FileNotFoundError:
        return None

def rss_mb():
    with open(f"/proc/{program.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024

def wait_for_new(old, limit=20):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        now = stamp()
        if now is not None and now != old:
            return True
        time.sleep(0.002)
    return False

if not wait_for_new(None):
    sys.exit("the start-up change did not come")
time.sleep(2)
print(f"after the start-up change: {rss_mb():.1f} MB RSS")
missed = 0
start = time.monotonic()
for i in range(1, changes + 1):
    before = stamp()
    subprocess.run([exe, "--change"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    if not wait_for_new(before):
        missed += 1
    if i in (10, 100) or i == changes:
        time.sleep(1)
        print(f"after {i} changes: {rss_mb():.1f} MB RSS")
print(f"{changes} changes in {time.monotonic() - start:.0f} s, {missed} not seen")
print("files:", " ".join(sorted(f for f in os.listdir(folder) if f.endswith(".bmp"))))
program.terminate()
program.wait(10)
PY
