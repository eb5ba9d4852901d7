#!/bin/bash
# Whole-process stepping through phone films, as the user waits: the replay
# runner opens a 1920 x 1080 film with "Abrir Video" and steps through all
# of it forward (Space), then 30 pictures back ("Retroceso"), painting each;
# against the ffmpeg tool's bare threaded decode of the same film. Runs
# interleave the two. Usage: bench/phone_stepping.sh BUILD_DIR [RUNS]
set -eu
# shellcheck source=bench/bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"
build=$1
runs=${2:-5}
replay=$build/tools/replay/kinovex-replay
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=300
ff -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v $frames -c:v libx264 -preset veryfast \
   -g 30 -bf 3 -x264-params b-adapt=0 -pix_fmt yuv420p "$work/h264.mp4"
ff -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v $frames -c:v libx265 -preset ultrafast \
   -x265-params log-level=error:keyint=30:min-keyint=30:bframes=3:b-adapt=0 -tag:v hvc1 \
   -pix_fmt yuv420p "$work/hevc.mov"

now() { date +%s.%N; }
for film in h264.mp4 hevc.mov; do
    script=$work/$film.kvs
    {
        echo "answer OpenVideo ok path=\"$work/$film\""
        echo "cmd 32806"
        i=1
        while [ $i -lt $frames ]; do echo "key Space"; i=$((i + 1)); done
        i=0
        while [ $i -lt 30 ]; do echo "cmd 32800"; i=$((i + 1)); done
        echo "dump m_filmFrame"
    } > "$script"
    steps=$((frames - 1 + 30))
    replayTimes=""
    bareTimes=""
    r=0
    while [ $r -lt "$runs" ]; do
        t0=$(now)
        "$replay" "$script" > "$work/out.txt"
        t1=$(now)
        ff -threads 0 -i "$work/$film" -map 0:v:0 -f null -
        t2=$(now)
        replayTimes="$replayTimes $(echo "$t1 - $t0" | bc)"
        bareTimes="$bareTimes $(echo "$t2 - $t1" | bc)"
        r=$((r + 1))
    done
    tail -1 "$work/out.txt" | grep -q "m_filmFrame = 1920 x 1080" || { echo "$film: no picture drawn"; exit 1; }
    rt=$(echo "$replayTimes" | median)
    bt=$(echo "$bareTimes" | median)
    echo "$film: replay $rt s for $steps steps ($(echo "scale=2; $rt * 1000 / $steps" | bc) ms a step);" \
         "ffmpeg bare decode of $frames pictures $bt s; ratio $(echo "scale=2; $rt / $bt" | bc)"
done
