#!/bin/sh
# Makes the small films of the "Abrir Video" journeys in this folder (a few KB
# each; kept in git, so this runs only when they must change):
#   salto.mp4      H.264 with B-frames and a sound stream, 32 x 24, 6 pictures
#   movil.mp4      the same pictures stored sideways with a quarter-turn matrix
#   salto_vfr.mp4  6 pictures at a variable rate (every third interval longer)
#   salto_dts.mkv  salto.mp4's pictures with its decoding stamps as presentation stamps
#   falso.mp4      text, not a film
set -eu
cd "$(dirname "$0")"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
src="-f lavfi -i testsrc=size=32x24:rate=25"
ff -f lavfi -i sine=frequency=440:sample_rate=8000 $src -map 0:a -map 1:v -frames:v 6 -t 0.24 \
   -c:v libx264 -g 6 -bf 2 -x264-params b-adapt=0 -preset veryfast -pix_fmt yuv420p \
   -c:a aac -b:a 8k -map_metadata -1 -fflags +bitexact salto.mp4
ff -i salto.mp4 -map 0:v -c copy -metadata:s:v:0 rotate=90 -map_metadata -1 -fflags +bitexact \
   movil.mp4
ff $src -frames:v 6 -vf "settb=1/90000,setpts=N*0.04/TB+floor(N/3)*0.02/TB" -fps_mode vfr \
   -enc_time_base 1/90000 -c:v libx264 -g 6 -bf 2 -preset veryfast -pix_fmt yuv420p \
   -video_track_timescale 90000 -map_metadata -1 -fflags +bitexact salto_vfr.mp4
ff -i salto.mp4 -map 0:v -c copy -bsf:v setts=pts=DTS -map_metadata -1 -fflags +bitexact \
   salto_dts.mkv
printf 'no es un video\n' > falso.mp4
