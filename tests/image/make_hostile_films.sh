#!/bin/sh
# Makes the films of the hostile-film tests (hostile_film_test.cpp), each
# with FFmpeg's own decode (NAME.bgr, every picture top-down BGR); the tests
# make their hostile versions from them by byte edits.
#   hostile_h264.{mkv,avi,mp4}  20 pictures of 160 x 120, a key frame in 5
#   hostile_mjpeg.avi           12 pictures of 160 x 120 (MJPEG)
#   grown_mjpeg.avi             declared 160 x 120: pictures 0-9 of that size,
#                               then two of 4000 x 4000 (MJPEG, flat grey)
#   hostile_count.mp4           one picture, its tables to be made to declare
#                               80 million by the tests
#   hostile_frag.mp4            20 pictures in fragments (runs of samples)
#   scans_mjpeg.{avi,mkv}       6 pictures of 1280 x 720 (MJPEG, noise: large
#                               pictures, for a hostile one to be put in place)
#   hostile_pcm.mov             20 pictures and 30 s of 48 kHz PCM sound (1.44
#                               million sound samples, indexed by chunks)
# Usage: make_hostile_films.sh OUTPUT_DIR
set -eu
. "$(dirname "$0")/../support/make_films.sh"
films_in "$1" hostile-4.stamp
src="-f lavfi -i testsrc=size=160x120:rate=25"

for c in mkv avi mp4; do
    ff $src -frames:v 20 -c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p -preset veryfast hostile_h264.$c
    ref hostile_h264.$c
done
ff $src -frames:v 12 -c:v mjpeg -q:v 3 hostile_mjpeg.avi
ref hostile_mjpeg.avi

# Two MJPEG streams of different sizes, one after the other, kept as the
# container of the first declares it.
ff $src -frames:v 10 -c:v mjpeg -q:v 3 -f mjpeg small.mjpeg
ff -f lavfi -i color=c=gray:size=4000x4000:rate=25 -frames:v 2 -c:v mjpeg -q:v 31 -f mjpeg big.mjpeg
cat small.mjpeg big.mjpeg > grown.mjpeg
ff -f mjpeg -framerate 25 -i grown.mjpeg -c:v copy -bsf:v setts=ts=N -time_base 1/25 \
   grown_mjpeg.avi
rm -f small.mjpeg big.mjpeg grown.mjpeg

for c in avi mkv; do
    ff -f lavfi -i "testsrc2=size=1280x720:rate=25,noise=alls=60:allf=t" -frames:v 6 \
       -c:v mjpeg -q:v 2 scans_mjpeg.$c
done
ref scans_mjpeg.avi
ff $src -frames:v 1 -c:v libx264 -pix_fmt yuv420p -preset veryfast hostile_count.mp4
ff $src -frames:v 20 -c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p -preset veryfast \
   -movflags frag_keyframe+empty_moov hostile_frag.mp4
ff $src -f lavfi -i sine=sample_rate=48000 -frames:v 20 -t 30 -c:v libx264 -g 5 -bf 0 \
   -pix_fmt yuv420p -preset veryfast -c:a pcm_s16le hostile_pcm.mov
touch hostile-4.stamp
