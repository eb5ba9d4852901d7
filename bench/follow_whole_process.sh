#!/bin/bash
# "Seguir" as the user waits, whole process: the replay runner opens a 1080p
# BMP sequence, the first figure is clicked, then nine times "Avance" +
# "Seguir", against the same run with "Avance" alone (reading and painting
# the pictures, which the user waits for anyway). The two runs alternate;
# each round's differences are Seguir's own wall and CPU time (user +
# system), and the medians over the rounds are printed with the median of
# the per-round ratio CPU / wall. Needs ffmpeg.
#
#   bench/follow_whole_process.sh [BUILD_DIR]      (default: build)
#
# Environment: RUNS (rounds, default 21), REPLAY (another kinovex-replay to
# measure, an older build for instance).
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"

build=${1:-build}
runs=${RUNS:-21}
replay=${REPLAY:-$build/tools/replay/kinovex-replay}
need_tools "$replay"
replay=$(cd "$(dirname "$replay")" && pwd)/$(basename "$replay")
presses=9

fixture_dir
cd "$dir"
ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v $((presses + 1)) -start_number 0 \
    salto%03d.bmp

script() {
    echo 'screen 1920 1080'
    echo 'answer OpenGraphic ok path="salto000.bmp"'
    echo 'cmd 32804'
    echo 'cmd 32775'
    local i
    for ((i = 0; i < 21; i++)); do
        echo "click $((300 + 60 * (i % 7))) $((200 + 150 * (i / 7)))"
    done
    for ((i = 0; i < presses; i++)); do
        echo 'key Space'
        if [ "$1" = follow ]; then echo 'key F2'; fi
    done
    echo 'end'
}
script step > step.kvs
script follow > follow.kvs

# Wall and CPU (user + system) time of one run, in milliseconds.
wall_and_cpu() {
    local TIMEFORMAT='%3R %3U %3S' t
    t=$( { time "$replay" "$1" > /dev/null 2>&1; } 2>&1) || { echo "failed: $1" >&2; exit 1; }
    set -- $t
    echo "$(( 10#${1/./} )) $(( 10#${2/./} + 10#${3/./} ))"
}

wall_and_cpu step.kvs > /dev/null  # warm the files and the loader
: > rounds
for ((r = 0; r < runs; r++)); do
    read -r sw sc <<< "$(wall_and_cpu step.kvs)"
    read -r fw fc <<< "$(wall_and_cpu follow.kvs)"
    echo "$(( (fw - sw) )) $(( (fc - sc) ))" >> rounds
done
wall=$(awk '{ print $1 / '$presses' }' rounds | median)
cpu=$(awk '{ print $2 / '$presses' }' rounds | median)
ratio=$(awk '$1 > 0 { print $2 / $1 }' rounds | median)
printf 'Seguir, 1080p, %d rounds of %d presses: wall %.2f ms, CPU %.2f ms a press; CPU / wall %.2f (median of rounds)\n' \
    "$runs" "$presses" "$wall" "$cpu" "$ratio"
