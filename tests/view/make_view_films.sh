#!/bin/sh
# Makes the films of the picture-space tests of the view: films as phones
# make them, larger than the view (1920 x 1080 landscape, 1080 x 1920
# portrait, 60 pictures a second).
# Usage: make_view_films.sh OUTPUT_DIR
set -eu
. "$(dirname "$0")/../support/make_films.sh"
films_in "$1" done-2.stamp
x264="-c:v libx264 -preset ultrafast -pix_fmt yuv420p"

# shellcheck disable=SC2086
ff -f lavfi -i testsrc2=size=1920x1080:rate=60 -frames:v 3 $x264 wide.mp4
# shellcheck disable=SC2086
ff -f lavfi -i testsrc2=size=1080x1920:rate=60 -frames:v 3 $x264 tall.mp4
# 40 s at 60 pictures a second (2400 pictures, a key frame every 2 s), small,
# and FFmpeg's own decode of its first, middle and last picture (top-down BGR).
# shellcheck disable=SC2086
ff -f lavfi -i testsrc2=size=96x54:rate=60 -t 40 $x264 -g 120 long60.mp4
for n in 0 1200 2399; do
    ff -i long60.mp4 -map 0:v:0 -vf "select=eq(n\\,$n)" -fps_mode passthrough -frames:v 1 \
       -f rawvideo -pix_fmt bgr24 "long60_$n.bgr"
done
touch done-2.stamp
