#!/usr/bin/env bash
# Times Vernoa's wallpaper composition against other programs on the same picture and screen
# size, and prints Vernoa's time divided by theirs (below 1: Vernoa is faster).
#
#   bench/compare_peers.sh [BUILD_DIR] [PICTURE]
#
# BUILD_DIR  the build folder holding bench/compose_bench (default: build)
# PICTURE    a JPEG (default: a 4000 × 3000 photo made by compose_bench)
# Environment: SCREEN, the screen size (default 1920x1080); ROUNDS (default 5) rounds of RUNS
# (default 5) runs of every command. The rounds interleave the programs, so a busy machine slows
# them alike; each ratio is the median of the ratios within the rounds.
#
# Peers, each timed as a whole process by hyperfine:
#   feh --bg-max / --bg-center / --bg-scale / --bg-tile on an Xvfb screen of that size (feh
#     decodes, lays out and sets the root window's pixmap: the whole change as feh does it);
#   ImageMagick fit (resize + extent) and centre (extent) written as a BMP, as Vernoa writes one;
#   djpeg at the smallest DCT scale that still covers the fitted size: the bare decode;
#   Qt's QImageReader decoding the whole picture, nothing else.
# Vernoa's runs compose and save WallPaper.bmp the way the change command does (one also
# composes without saving, to set against the bare decode).
# Needs hyperfine, feh, Xvfb, ImageMagick and djpeg (Debian: hyperfine feh xvfb imagemagick
# libjpeg-turbo-progs); a missing peer is left out with a note.
set -euo pipefail

build=${1:-build}
picture=${2:-}
screen=${SCREEN:-1920x1080}
rounds=${ROUNDS:-5}
runs=${RUNS:-5}
bench=$build/bench/compose_bench
width=${screen%x*}
height=${screen#*x}

[[ -x $bench ]] || { echo "compose_bench not found in $build/bench: build with -DVERNOA_BUILD_BENCH=ON" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (apt-get install hyperfine)" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

if [[ -z $picture ]]; then
    picture=$tmp/photo-4000x3000.jpg
    "$bench" --make-picture "$picture" 4000x3000
fi

names=()
commands=()
add() { names+=("$1"); commands+=("$2"); }

add "vernoa fit" "$bench --compose-once $picture fit $screen $tmp/vernoa.bmp"
add "vernoa fit (no save)" "$bench --compose-once $picture fit $screen"
add "vernoa centre" "$bench --compose-once $picture centre $screen $tmp/vernoa.bmp"
add "vernoa stretch" "$bench --compose-once $picture stretch $screen $tmp/vernoa.bmp"
add "vernoa tile" "$bench --compose-once $picture tile $screen $tmp/vernoa.bmp"

if command -v feh >/dev/null && command -v Xvfb >/dev/null; then
    # A screen of its own: a free display number chosen by the server, never a fixed one.
    Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp -noreset 5>"$tmp/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
    DISPLAY=:$(head -n1 "$tmp/display")
    export DISPLAY
    add "feh --bg-max" "feh --no-fehbg --bg-max $picture"
    add "feh --bg-center" "feh --no-fehbg --bg-center $picture"
    add "feh --bg-scale" "feh --no-fehbg --bg-scale $picture"
    add "feh --bg-tile" "feh --no-fehbg --bg-tile $picture"
else
    echo "note: feh or Xvfb missing, feh left out" >&2
fi

# ImageMagick's own binary: an earlier "convert" on PATH may be another program.
if command -v convert-im6.q16 >/dev/null; then
    add "imagemagick fit" "convert-im6.q16 $picture -resize $screen -background black -gravity center -extent $screen BMP3:$tmp/im.bmp"
    add "imagemagick centre" "convert-im6.q16 $picture -background black -gravity center -extent $screen BMP3:$tmp/im.bmp"
else
    echo "note: ImageMagick missing, left out" >&2
fi

if command -v djpeg >/dev/null && command -v identify-im6.q16 >/dev/null; then
    read -r w0 h0 < <(identify-im6.q16 -format '%w %h\n' "$picture")
    # The fitted scale s, and the smallest M/8 >= s that libjpeg can decode at.
    scale=$(awk -v w0="$w0" -v h0="$h0" -v w1="$width" -v h1="$height" 'BEGIN {
        s = w1 / w0; if (h1 / h0 < s) s = h1 / h0
        m = int(8 * s); if (m < 8 * s) m++; if (m < 1) m = 1; if (m > 8) m = 8
        print m }')
    add "djpeg -scale $scale/8" "djpeg -scale $scale/8 -outfile /dev/null $picture"
fi
add "qt decode whole" "$bench --decode-once $picture"

args=()
for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
echo "picture: $picture, screen: $screen, $rounds rounds of $runs runs each"
for round in $(seq "$rounds"); do
    hyperfine -N --warmup 1 --runs "$runs" --style basic --export-csv "$tmp/round$round.csv" \
        "${args[@]}" >"$tmp/hyperfine.log" 2>&1 || { cat "$tmp/hyperfine.log" >&2; exit 1; }
done

# Peak memory of one run each, where /usr/bin/time is there to tell.
declare -A peak
if [[ -x /usr/bin/time ]]; then
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086
        peak[${names[$i]}]=$(/usr/bin/time -f '%M' ${commands[$i]} 2>&1 >/dev/null | tail -n1)
    done
fi

# median NAME [OTHER]: the median over the rounds of NAME's median time in ms, or with OTHER
# the median over the rounds of NAME's time divided by OTHER's in the same round.
median() {
    awk -F, -v a="$1" -v b="${2:-}" '
        FNR > 1 && $1 == a { ta[FILENAME] = $4 }
        FNR > 1 && $1 == b { tb[FILENAME] = $4 }
        END {
            n = 0
            for (f in ta) {
                if (b == "") v[++n] = ta[f] * 1000
                else if (f in tb && tb[f] > 0) v[++n] = ta[f] / tb[f]
            }
            if (n == 0) exit
            for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j > 0 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
            m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            printf (b == "" ? "%.1f" : "%.2f"), m
        }' "$tmp"/round*.csv
}

echo
printf '%-22s %10s %12s\n' "command" "median ms" "peak RSS MB"
for name in "${names[@]}"; do
    kb=${peak[$name]:-}
    mb=$([[ $kb =~ ^[0-9]+$ ]] && awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }' || echo "-")
    printf '%-22s %10s %12s\n' "$name" "$(median "$name")" "$mb"
done

echo
echo "Vernoa's time divided by the peer's, paired within each round (below 1: Vernoa is faster):"
ratio() {
    local r
    r=$(median "$1" "$2")
    [[ -n $r ]] && printf '  %-20s / %-22s %6s\n' "$1" "$2" "$r"
    return 0
}
ratio "vernoa fit" "feh --bg-max"
ratio "vernoa centre" "feh --bg-center"
ratio "vernoa stretch" "feh --bg-scale"
ratio "vernoa tile" "feh --bg-tile"
ratio "vernoa fit" "imagemagick fit"
ratio "vernoa centre" "imagemagick centre"
for name in "${names[@]}"; do
    [[ $name == djpeg* ]] && ratio "vernoa fit" "$name" && ratio "vernoa fit (no save)" "$name"
done
ratio "vernoa fit" "qt decode whole"
ratio "vernoa centre" "qt decode whole"
