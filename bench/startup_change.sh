#!/usr/bin/env bash
# The whole start-up change as a user meets it, against the bare decode and feh, on the same
# progressive 5120 × 2880 JPEG (as desktop wallpapers such as Debian's are) and screen: Vernoa started with a stored selection and "change at start-up"
# on, timed from the start of the process until WallPaper.bmp holds the composed canvas; djpeg at
# the smallest DCT scale that still covers the fitted size; feh --bg-max setting the root
# window. Rounds interleave the three, so a busy machine slows them alike; each ratio is the
# median of the ratios within a round. Also printed: the peak memory of each (maximum RSS), and
# Vernoa's memory once it idles hidden in the tray after the change.
#
#   bench/startup_change.sh [BUILD_DIR]      SCREENS="1920x1080 3840x2160" ROUNDS=7
set -euo pipefail
build=${1:-build}
screens=${SCREENS:-1920x1080 3840x2160}
rounds=${ROUNDS:-7}
. "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_start "$build" Xvfb trayer feh djpeg jpegtran /usr/bin/time python3

mkdir -p "$tmp/pics"
for name in a b; do
    "$make_picture" --make-picture "$tmp/$name.jpg" 5120x2880
    jpegtran -progressive -copy none -outfile "$tmp/pics/$name.jpg" "$tmp/$name.jpg"
done
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for screen in $screens; do
    w=${screen%x*}
    h=${screen#*x}
    start_screen "$screen"

    # djpeg's covering scale: the smallest M/8 not below the fit's scale.
    scale=$(awk -v w="$w" -v h="$h" 'BEGIN {s = w / 5120; if (h / 2880 < s) s = h / 2880;
        m = int(8 * s); if (m < 8 * s) m++; print (m < 1 ? 1 : m)}')
    bmp_bytes=$(( 54 + ( (w * 3 + 3) / 4 * 4 ) * h ))
    folder=$tmp/program-$screen
    : >"$tmp/ratios-decode" ; : >"$tmp/ratios-feh"; : >"$tmp/vernoa"; : >"$tmp/djpeg"; : >"$tmp/feh"
    : >"$tmp/peak-vernoa"; : >"$tmp/peak-djpeg"; : >"$tmp/peak-feh"; : >"$tmp/idle"
    for round in $(seq "$rounds"); do
        rm -rf "$folder"; mkdir "$folder"; cp "$vernoa" "$folder/vernoa"
        printf '[Main]\nWallDir=%s\nNowWallPaper=0\nChangeOnRun=1\nAlign=3\nSaveAspect=1\n' \
            "$tmp/pics" >"$folder/Vernoa.ini"
        # Started, and watched from one process (no fork per look) until WallPaper.bmp is the
        # screen's canvas: the new file is renamed into place whole.
        v=$(python3 - "$folder" "$bmp_bytes" "$tmp/peak" <<'PY'
import os, subprocess, sys, time
folder, size, peak = sys.argv[1], int(sys.argv[2]), sys.argv[3]
target = os.path.join(folder, "WallPaper.bmp")
start = time.monotonic()
subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak, os.path.join(folder, "vernoa")],
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while True:
    try:
        if os.stat(target).st_size == size:
            break
    except FileNotFoundError:
        pass
    time.sleep(0.0005)
print(round((time.monotonic() - start) * 1000))
PY
)
        sleep 2 # idle, hidden in the tray
        pid=$(pgrep -f "^$folder/vernoa" | head -n1)
        grep VmRSS "/proc/$pid/status" | awk '{print $2}' >>"$tmp/idle"
        kill -TERM "$pid"
        while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
        sleep 0.1 # time writes the peak when the program has gone
        cat "$tmp/peak" >>"$tmp/peak-vernoa"

        start=$(now_ms)
        /usr/bin/time -f %M -o "$tmp/peak" djpeg -scale "$scale/8" -bmp "$tmp/pics/b.jpg" >/dev/null
        d=$(( $(now_ms) - start )); cat "$tmp/peak" >>"$tmp/peak-djpeg"

        start=$(now_ms)
        /usr/bin/time -f %M -o "$tmp/peak" feh --no-fehbg --bg-max "$tmp/pics/b.jpg"
        f=$(( $(now_ms) - start )); cat "$tmp/peak" >>"$tmp/peak-feh"

        echo "$v" >>"$tmp/vernoa"; echo "$d" >>"$tmp/djpeg"; echo "$f" >>"$tmp/feh"
        awk -v a="$v" -v b="$d" 'BEGIN {print a / b}' >>"$tmp/ratios-decode"
        awk -v a="$v" -v b="$f" 'BEGIN {print a / b}' >>"$tmp/ratios-feh"
    done
    echo "== $screen, fit, progressive 5120x2880 JPEG, $rounds rounds (median) =="
    echo "start-up change: vernoa $(median <"$tmp/vernoa") ms, djpeg -scale $scale/8 $(median <"$tmp/djpeg") ms, feh --bg-max $(median <"$tmp/feh") ms"
    echo "ratio vernoa / bare decode: $(median <"$tmp/ratios-decode"), vernoa / feh: $(median <"$tmp/ratios-feh")"
    pv=$(median <"$tmp/peak-vernoa"); pd=$(median <"$tmp/peak-djpeg")
    echo "peak RSS: vernoa $((pv / 1024)) MB, djpeg $((pd / 1024)) MB, feh $(( $(median <"$tmp/peak-feh") / 1024 )) MB; ratio vernoa / bare decode $(awk -v a="$pv" -v b="$pd" 'BEGIN {printf "%.2f", a / b}')"
    echo "idle, hidden in the tray after the change: $(( $(median <"$tmp/idle") / 1024 )) MB RSS"
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
done
