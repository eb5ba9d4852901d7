#!/bin/bash
# What a forward step costs, whole process, in wall time, in CPU time (all
# threads, user and system) and in pages faulted in: the replay runner
# opening a film with "Abrir Video" and stepping N times, minus the same run
# stepping FROM times, against the bare decode (bare_film_decode: FFmpeg's
# own threads, each picture converted to BGR) of the same pictures. The
# first steps after open are where buffers are still being made (FROM 0, the
# default); later ones (FROM 100, STEPS 140, say) show a step once they are
# all made: the CPU ratio and the faults show what the fresh buffers cost.
# Each run decodes and converts a few pictures past its last step (the
# read-ahead), except one that ends at the film's last picture: end the
# later runs short of it, so that both sides of the difference do.
# Films: 1080p H.264 MP4 with B-frames and HEVC MOV (phone films), 4K H.264
# MP4 and HEVC MOV, each of 150 pictures; runs interleaved; each figure (a
# step's share of the N-step run less the FROM-step one) the median over the
# rounds, each ratio the median of the per-round ratios.
#
#   bench/step_cost.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (rounds, default 7), STEPS (default 100, at most 149),
# FROM (default 0, less than STEPS), VIEW (fit, the default, or real: the
# view at 1:1, "Tamaño real", so that no picture is scaled), FILMS (default
# "1080p 4k"), BENCH_DIR, REPLAY (another runner).
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-7}
steps=${STEPS:-100}
from=${FROM:-0}
view=${VIEW:-fit}
replay=${REPLAY:-$build/tools/replay/kinovex-replay}
bare=$build/bench/bare_film_decode
usage=$build/bench/process_usage
need_tools "$replay" "$bare" "$usage"
if [ "$from" -lt 0 ] || [ "$from" -ge "$steps" ] || [ "$steps" -gt 149 ]; then
    echo "need 0 <= FROM < STEPS <= 149" >&2
    exit 2
fi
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

# Wall and CPU microseconds and the pages faulted in of one run: "WALL CPU FAULTS".
cost() {
    "$usage" "$@" || { echo "failed: $*" >&2; exit 1; }
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); view $view;" \
     "$runs interleaved rounds; steps $from to $steps"
printf '%-14s %9s %9s %7s %10s %10s %7s %7s %7s\n' film "wall" "bare" ratio "CPU" "bare CPU" ratio \
    faults "bare"
for film in $films; do
    kn=$(script "$film" "$steps")
    k0=$(script "$film" "$from")
    rows=""
    for ((r = 0; r < runs; r++)); do
        rows="$rows$(cost "$replay" "$kn") $(cost "$replay" "$k0") $(cost "$bare" forward "$dir/$film" "$steps") $(cost "$bare" forward "$dir/$film" "$from")"$'\n'
    done
    # Per round: ours N, ours FROM, bare N, bare FROM, each "WALL CPU FAULTS".
    echo "$rows" | grep . | awk -v n="$((steps - from))" -v name="$film" "$awk_median"'
        {kw[NR] = ($1 - $4) / n / 1000; bw[NR] = ($7 - $10) / n / 1000; rw[NR] = ($1 - $4) / ($7 - $10)
         kc[NR] = ($2 - $5) / n / 1000; bc[NR] = ($8 - $11) / n / 1000; rc[NR] = ($2 - $5) / ($8 - $11)
         kf[NR] = ($3 - $6) / n; bf[NR] = ($9 - $12) / n}
        END {printf "%-14s %6.2f ms %6.2f ms %6.2fx %7.2f ms %7.2f ms %6.2fx %7.0f %7.0f\n", name,
             med(kw, NR), med(bw, NR), med(rw, NR), med(kc, NR), med(bc, NR), med(rc, NR),
             med(kf, NR), med(bf, NR)}'
done
