#!/bin/sh
# Makes the films of the picture-space tests of the view: films as phones
# make them, larger than the view (1920 x 1080 landscape, 1080 x 1920
# portrait, 60 pictures a second).
# Usage: make_view_films.sh OUTPUT_DIR
set -eu
out=$1
mkdir -p "$out"
cd "$out"
[ -f done-1.stamp ] && exit 0

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
x264="-c:v libx264 -preset ultrafast -pix_fmt yuv420p"

# shellcheck disable=SC2086
ff -f lavfi -i testsrc2=size=1920x1080:rate=60 -frames:v 3 $x264 wide.mp4
# shellcheck disable=SC2086
ff -f lavfi -i testsrc2=size=1080x1920:rate=60 -frames:v 3 $x264 tall.mp4
touch done-1.stamp
