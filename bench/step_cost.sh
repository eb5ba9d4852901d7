#!/bin/bash
# What a forward step costs, whole process, in wall time and in CPU time (all
# threads, user and system): the replay runner opening a film with "Abrir
# Video" and stepping N times, minus the same run stepping 0 times, against
# the bare decode (bare_film_decode: FFmpeg's own threads, each picture
# converted to BGR) of the same pictures. The first steps after open are
# where buffers are still being made; the CPU ratio shows what they cost.
# Films: 1080p H.264 MP4 with B-frames and HEVC MOV (phone films), 4K H.264
# MP4 and HEVC MOV; runs interleaved; each figure the median over the rounds
# of (N - 0) / N, each ratio the median of the per-round ratios.
#
#   bench/step_cost.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (rounds, default 7), STEPS (default 100), VIEW (fit, the
# default, or real: the view at 1:1, "Tamaño real", so that no picture is
# scaled), FILMS (default "1080p 4k"), BENCH_DIR, REPLAY (another runner).
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-7}
steps=${STEPS:-100}
view=${VIEW:-fit}
replay=${REPLAY:-$build/tools/replay/kinovex-replay}
bare=$build/bench/bare_film_decode
need_tools "$replay" "$bare"
fixture_dir

make_film() {  # NAME SIZE CODEC...
    local name=$1 size=$2
    shift 2
    [ -f "$dir/$name" ] && return
    echo "making $name in $dir ..." >&2
    ff -f lavfi -i "testsrc2=size=$size:rate=30" -frames:v 150 "$@" -pix_fmt yuv420p "$dir/$name"
}
films=""
for set in ${FILMS:-1080p 4k}; do
    case $set in
    1080p)
        make_film hd_h264.mp4 1920x1080 -c:v libx264 -preset veryfast -g 30 -bf 3 \
            -x264-params b-adapt=0
        make_film hd_hevc.mov 1920x1080 -c:v libx265 -preset ultrafast \
            -x265-params log-level=error:keyint=30:min-keyint=30:bframes=3:b-adapt=0 -tag:v hvc1
        films="$films hd_h264.mp4 hd_hevc.mov" ;;
    4k)
        make_film uhd_h264.mp4 3840x2160 -c:v libx264 -preset veryfast -g 30
        make_film uhd_hevc.mov 3840x2160 -c:v libx265 -preset ultrafast \
            -x265-params log-level=error:keyint=30 -tag:v hvc1
        films="$films uhd_h264.mp4 uhd_hevc.mov" ;;
    *) echo "unknown film set $set" >&2; exit 2 ;;
    esac
done

script() {  # FILM STEPS
    local out=$dir/$1.$view.$2.kvs
    {
        echo "answer OpenVideo ok path=\"$dir/$1\""
        echo "cmd 32806"
        [ "$view" = real ] && echo "key Ctrl+1"
        local i
        for ((i = 0; i < $2; i++)); do echo "key Space"; done
        echo "end"
    } > "$out"
    echo "$out"
}

# Wall and CPU microseconds of one run: "WALL CPU".
cost() {
    local TIMEFORMAT='%3U %3S' start=$EPOCHREALTIME cpu
    cpu=$({ time "$@" > /dev/null 2>&1; } 2>&1) || { echo "failed: $*" >&2; exit 1; }
    local end=$EPOCHREALTIME
    echo "$(( ${end/./} - ${start/./} )) $(echo "$cpu" | awk '{printf "%d", ($1 + $2) * 1000000}')"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); view $view;" \
     "$runs interleaved rounds; $steps steps"
printf '%-14s %9s %9s %7s %10s %10s %7s\n' film "wall" "bare" ratio "CPU" "bare CPU" ratio
for film in $films; do
    kn=$(script "$film" "$steps")
    k0=$(script "$film" 0)
    rows=""
    for ((r = 0; r < runs; r++)); do
        rows="$rows$(cost "$replay" "$kn") $(cost "$replay" "$k0") $(cost "$bare" forward "$dir/$film" "$steps") $(cost "$bare" forward "$dir/$film" 0)"$'\n'
    done
    echo "$rows" | grep . | awk -v n="$steps" -v name="$film" "$awk_median"'
        {kw[NR] = ($1 - $3) / n / 1000; bw[NR] = ($5 - $7) / n / 1000; rw[NR] = ($1 - $3) / ($5 - $7)
         kc[NR] = ($2 - $4) / n / 1000; bc[NR] = ($6 - $8) / n / 1000; rc[NR] = ($2 - $4) / ($6 - $8)}
        END {printf "%-14s %6.2f ms %6.2f ms %6.2fx %7.2f ms %7.2f ms %6.2fx\n", name,
             med(kw, NR), med(bw, NR), med(rw, NR), med(kc, NR), med(bc, NR), med(rc, NR)}'
done
