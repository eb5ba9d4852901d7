#!/bin/bash
# Forward steps through 3840 x 2160 films, whole process: the replay runner
# opening the film with "Abrir Video" and stepping N times (minus the same
# run stepping 0 times), against FFmpeg's bare decode with its own threads
# (bare_film_decode, the one baseline) and OpenCV's VideoCapture over the
# same film. H.264 in MP4 and HEVC in MOV, 150 pictures, a key frame every
# 30; runs interleaved; each figure the median of the per-round differences,
# each ratio the median of the per-round ratios.
#
#   bench/stepping_4k.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (rounds, default 7), STEPS (default 120), BENCH_DIR.
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-7}
steps=${STEPS:-120}
replay=$build/tools/replay/kinovex-replay
bare=$build/bench/bare_film_decode
opencv=$build/bench/opencv_film_read
need_tools "$replay" "$bare" "$opencv"
fixture_dir
src="-f lavfi -i testsrc2=size=3840x2160:rate=30"
if [ ! -f "$dir/4k.stamp" ]; then
    echo "making 4K films in $dir ..." >&2
    # shellcheck disable=SC2086
    ff $src -frames:v 150 -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p "$dir/h264.mp4"
    # shellcheck disable=SC2086
    ff $src -frames:v 150 -c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=30 \
       -tag:v hvc1 -pix_fmt yuv420p "$dir/hevc.mov"
    touch "$dir/4k.stamp"
fi

script() {  # FILM STEPS
    local out=$dir/$(basename "$1").$2.kvs
    {
        echo "answer OpenVideo ok path=\"$1\""
        echo "cmd 32806"
        local i
        for ((i = 0; i < $2; i++)); do echo "key Space"; done
        echo "end"
    } > "$out"
    echo "$out"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $runs interleaved rounds; $steps steps"
printf '%-22s %10s %10s %10s %8s %8s\n' "film" "Kinovex" "bare" "OpenCV" "vs bare" "vs CV"
for film in "$dir/h264.mp4" "$dir/hevc.mov"; do
    kn=$(script "$film" "$steps")
    k0=$(script "$film" 0)
    rows=""
    for ((r = 0; r < runs; r++)); do
        a=$(elapsed "$replay" "$kn")
        a0=$(elapsed "$replay" "$k0")
        b=$(elapsed "$bare" forward "$film" "$steps")
        b0=$(elapsed "$bare" forward "$film" 0)
        c=$(elapsed "$opencv" forward "$film" "$steps")
        c0=$(elapsed "$opencv" forward "$film" 0)
        rows="$rows$(( a - a0 )) $(( b - b0 )) $(( c - c0 ))"$'\n'
    done
    echo "$rows" | grep . | awk -v n="$steps" -v name="$(basename "$film") step" "$awk_median"'
        {k[NR] = $1 / n / 1000; b[NR] = $2 / n / 1000; c[NR] = $3 / n / 1000;
         rb[NR] = $1 / $2; rc[NR] = $1 / $3}
        END {printf "%-22s %7.2f ms %7.2f ms %7.2f ms %7.2fx %7.2fx\n", name, med(k, NR), med(b, NR), med(c, NR), med(rb, NR), med(rc, NR)}'
done
