#!/bin/bash
# Long films, whole process: the time to the first picture of 1-, 10- and
# 60-minute 1920 x 1080 H.264 films (30 pictures a second), with and without
# B-frames, in MP4 and in Matroska, and the time to their last picture right
# after opening, for the film module (bench/film_jump: "Abrir Video"'s
# reader), FFmpeg's bare decode (bare_film_decode, the one baseline) and
# OpenCV's VideoCapture. Runs interleave the three; each figure is the median
# over the rounds, each ratio the median of the per-round ratios.
#
#   bench/long_films.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (rounds, default 7), BENCH_DIR (where the films are
# made and kept: some 12 GB; default a temporary folder removed at the end),
# MINUTES (lengths, default "1 10 60"), KINDS (default "mp4 mkv"), BFRAMES
# (default "3 0"), WHAT (default "first last").
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-7}
minutes=${MINUTES:-1 10 60}
kinds=${KINDS:-mp4 mkv}
bframes=${BFRAMES:-3 0}
whats=${WHAT:-first last}
jump=$build/bench/film_jump
bare=$build/bench/bare_film_decode
opencv=$build/bench/opencv_film_read
need_tools "$jump" "$bare" "$opencv"
fixture_dir

if [ ! -f "$dir/long2.stamp" ]; then
    echo "making 1-, 10- and 60-minute films in $dir ..." >&2
    for bf in 3 0; do
        [ -f "$dir/m1_bf$bf.mp4" ] ||
            ff -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 60 -c:v libx264 -preset veryfast \
               -g 30 -bf $bf -pix_fmt yuv420p "$dir/m1_bf$bf.mp4"
        for n in 10 60; do
            [ -f "$dir/m${n}_bf$bf.mp4" ] && continue
            : > "$dir/list.txt"
            for ((i = 0; i < n; i++)); do echo "file 'm1_bf$bf.mp4'" >> "$dir/list.txt"; done
            ff -f concat -safe 0 -i "$dir/list.txt" -c copy "$dir/m${n}_bf$bf.mp4"
        done
        for n in 1 10 60; do
            [ -f "$dir/m${n}_bf$bf.mkv" ] || ff -i "$dir/m${n}_bf$bf.mp4" -c copy "$dir/m${n}_bf$bf.mkv"
        done
    done
    touch "$dir/long2.stamp"
fi
[ -n "${MAKE_ONLY:-}" ] && exit 0

ms() { awk -v u="$1" 'BEGIN {printf "%.0f", u / 1000}'; }
# The median of the per-round ratios of two lists of times.
ratio() {
    printf '%.2f' "$(paste <(echo "$1" | tr ' ' '\n' | grep .) <(echo "$2" | tr ' ' '\n' | grep .) |
        awk '{print $1 / $2}' | median)"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $runs interleaved rounds"
printf '%-40s %9s %9s %9s %8s %8s\n' "film" "Kinovex" "bare" "OpenCV" "vs bare" "vs CV"
declare -A firstK
for kind in $kinds; do
    for bf in $bframes; do
        for n in $minutes; do
            film=$dir/m${n}_bf$bf.$kind
            for what in $whats; do
                k="" b="" c=""
                for ((r = 0; r < runs; r++)); do
                    if [ "$what" = first ]; then
                        k="$k $(elapsed "$jump" "$film")"
                        b="$b $(elapsed "$bare" forward "$film" 0)"
                        c="$c $(elapsed "$opencv" forward "$film" 0)"
                    else
                        k="$k $(elapsed "$jump" "$film" last)"
                        b="$b $(elapsed "$bare" last "$film")"
                        c="$c $(elapsed "$opencv" last "$film")"
                    fi
                done
                label="$kind $n min, B-frames $bf, $what picture"
                printf '%-40s %6s ms %6s ms %6s ms %7sx %7sx\n' "$label" \
                    "$(ms "$(echo "$k" | median)")" "$(ms "$(echo "$b" | median)")" \
                    "$(ms "$(echo "$c" | median)")" "$(ratio "$k" "$b")" "$(ratio "$k" "$c")"
                [ "$what" = first ] && firstK[$kind$bf$n]=$k
                # The jump alone: the last picture's time beyond the first's.
                if [ "$what" = last ] && [ -n "${firstK[$kind$bf$n]:-}" ]; then
                    printf '%-40s %6s ms\n' "  jump beyond the first picture" "$(ms "$(
                        paste <(echo "$k" | tr ' ' '\n' | grep .) \
                              <(echo "${firstK[$kind$bf$n]}" | tr ' ' '\n' | grep .) |
                            awk '{print $1 - $2}' | median)")"
                fi
            done
        done
    done
done
