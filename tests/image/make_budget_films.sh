#!/bin/sh
# Makes the films of the picture-budget tests (film_budget_test.cpp):
#   big_h264_8192.avi   8 pictures of 8192 x 8192 (H.264, one key frame in 4):
#                       blue, with a white 512 x 512 box at the top that
#                       moves 512 to the right each picture; about 400 KB
#   huge_mjpeg_9600.avi one picture of 9600 x 9600, beyond the picture budget
#   sound_only.avi      a sound stream and no pictures
#   hd_mpeg4.avi        60 pictures of 1280 x 720 (MPEG-4, a key frame every
#                       12), whose cache window is more than the least one
# Usage: make_budget_films.sh OUTPUT_DIR
set -eu
. "$(dirname "$0")/../support/make_films.sh"
films_in "$1" budget-3.stamp
ff -f lavfi -i color=c=blue:size=8192x8192:rate=25 -f lavfi -i color=c=white:size=512x512:rate=25 \
   -filter_complex "[0][1]overlay=x=n*512:y=0" -frames:v 8 \
   -c:v libx264 -preset ultrafast -g 4 -pix_fmt yuv420p big_h264_8192.avi
ff -f lavfi -i color=c=blue:size=9600x9600:rate=25 -frames:v 1 -c:v mjpeg -q:v 8 \
   huge_mjpeg_9600.avi
ff -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.5 -c:a pcm_s16le sound_only.avi
ff -f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 60 -c:v mpeg4 -g 12 -bf 0 -q:v 8 \
   hd_mpeg4.avi
touch budget-3.stamp
