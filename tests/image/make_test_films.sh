#!/bin/sh
# Makes the small test films of the image tests, and FFmpeg's own decode of
# each (every picture, top-down BGR rows) to compare the film module with.
# Usage: make_test_films.sh OUTPUT_DIR
set -eu
. "$(dirname "$0")/../support/make_films.sh"
films_in "$1" done-15.stamp
# testsrc paints the picture number into every picture.
src="-f lavfi -i testsrc=size=160x120:rate=25"

ff $src -frames:v 80 -c:v mjpeg -q:v 3 mjpeg.avi
ff $src -frames:v 80 -c:v rawvideo -pix_fmt bgr24 raw.avi
ff $src -frames:v 80 -c:v mpeg4 -g 12 -bf 0 -q:v 4 mpeg4.avi
ff $src -frames:v 80 -c:v mpeg4 -g 12 -bf 2 -q:v 4 mpeg4_bf.avi
ff $src -frames:v 80 -c:v libx264 -g 12 -pix_fmt yuv420p -preset veryfast h264.avi
for f in mjpeg raw mpeg4 mpeg4_bf h264; do
    ff -i $f.avi -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr24 $f.bgr
done

# 320 x 240, for the placement in the client area.
ff -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 5 -c:v mjpeg large.avi
# Pictures and sound: two streams.
ff $src -f lavfi -i sine=frequency=440:sample_rate=8000 -frames:v 20 -t 0.8 \
   -c:v mjpeg -c:a pcm_s16le sound.avi
# 51 video streams: one more than the stream table holds.
maps=""
i=0
while [ $i -lt 51 ]; do maps="$maps -map 0:v"; i=$((i + 1)); done
# shellcheck disable=SC2086
ff -f lavfi -i color=c=red:size=16x16:rate=5 -frames:v 2 $maps -c:v mjpeg many.avi

# Odd sizes, where swscale's vector code writes past the end of a row: tiny
# pictures and a width of 16 n + 10 (4:2:0 sources), five pictures each.
for size in 2x2 6x4 330x240; do
    odd="-f lavfi -i testsrc2=size=$size:rate=25 -frames:v 5"
    ff $odd -c:v mpeg4 -q:v 4 odd_mpeg4_$size.avi
    ff $odd -c:v mjpeg -q:v 3 odd_mjpeg_$size.avi
    ff $odd -c:v rawvideo -pix_fmt yuv420p odd_yuv420p_$size.avi
    ff $odd -c:v libx264 -pix_fmt yuv420p -preset veryfast odd_h264_$size.avi
    for f in odd_*_$size.avi; do
        ff -i $f -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr24 "${f%.avi}.bgr"
    done
done

# Packed 4:2:2 (chroma filtered across rows on the way to RGB) opening on flat
# black pictures, then moving ones: two black pictures and eight of testsrc2.
for fmt in yuyv422 uyvy422; do
    ff -f lavfi -i color=black:size=320x240:rate=25:duration=0.08 \
       -f lavfi -i testsrc2=size=320x240:rate=25:duration=0.32 \
       -filter_complex "[0][1]concat=n=2:v=1" -c:v rawvideo -pix_fmt $fmt band_$fmt.avi
    ff -i band_$fmt.avi -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr24 band_$fmt.bgr
done

# Dropped frames: pictures 10 to 14 of 50 are empty chunks. FFmpeg's decode at
# a constant rate repeats the picture before each of them. (The fps filter
# places each picture at its own timestamp; -fps_mode cfr would show the one
# after the gap a frame early.)
drop="-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 -vf select='not(between(n\,10\,14))'"
# shellcheck disable=SC2086
ff $drop -fps_mode passthrough -c:v mjpeg -q:v 3 dropped_mjpeg.avi
# shellcheck disable=SC2086
ff $drop -fps_mode passthrough -c:v mpeg4 -g 12 -bf 0 -q:v 4 dropped_mpeg4.avi
for f in dropped_mjpeg dropped_mpeg4; do
    ff -i $f.avi -map 0:v:0 -vf fps=25 -f rawvideo -pix_fmt bgr24 $f.bgr
done

# Films as phones and cameras make them, each with FFmpeg's own decode (the
# ffmpeg tool turns pictures upright by their display matrix by itself).
x265="-x265-params log-level=error:keyint=12:min-keyint=12:bframes=3:b-adapt=0"
# H.264 with three B-frames and a sound stream before the pictures.
ff -f lavfi -i sine=frequency=440:sample_rate=8000 $src -map 0:a -map 1:v -frames:v 80 -t 3.2 \
   -c:v libx264 -g 12 -bf 3 -x264-params b-adapt=0:open-gop=1 -pix_fmt yuv420p -preset veryfast \
   -c:a aac phone_h264_bf.mp4
# HEVC in MOV (x265 starts every group of pictures openly: leading B-frames).
ff $src -frames:v 80 -c:v libx265 $x265 -pix_fmt yuv420p -tag:v hvc1 phone_hevc.mov
# VP9 in Matroska (timestamps in milliseconds).
ff $src -frames:v 80 -c:v libvpx-vp9 -g 12 -deadline realtime -cpu-used 8 -b:v 300k phone_vp9.mkv
# Held upright: stored sideways with a display matrix of a quarter turn.
ff $src -frames:v 80 -c:v libx264 -g 12 -bf 2 -preset veryfast -pix_fmt yuv420p rot_source.mp4
ff -i rot_source.mp4 -c copy -metadata:s:v:0 rotate=90 phone_rot90.mp4
ff -i rot_source.mp4 -c copy -metadata:s:v:0 rotate=180 phone_rot180.mp4
ff -i rot_source.mp4 -c copy -metadata:s:v:0 rotate=270 phone_rot270.mp4
# Cut without decoding: an edit list starts the film between key frames.
ff $src -frames:v 120 -c:v libx264 -g 24 -bf 2 -preset veryfast -pix_fmt yuv420p cut_source.mp4
ff -ss 1.3 -i cut_source.mp4 -c copy phone_edit.mp4
# Without B-frames, whole and cut by an edit list: numbered from the index.
ff $src -frames:v 80 -c:v libx264 -g 12 -bf 0 -preset veryfast -pix_fmt yuv420p phone_h264_nobf.mp4
ff $src -frames:v 120 -c:v libx264 -g 24 -bf 0 -preset veryfast -pix_fmt yuv420p cut_nobf_source.mp4
ff -ss 1.3 -i cut_nobf_source.mp4 -c copy phone_edit_nobf.mp4
# A variable frame rate: every third interval 13 ms longer.
ff $src -frames:v 80 -vf "settb=1/90000,setpts=N*0.04/TB+floor(N/3)*0.013/TB" -fps_mode vfr \
   -enc_time_base 1/90000 -c:v libx264 -g 12 -bf 2 -preset veryfast -pix_fmt yuv420p \
   -video_track_timescale 90000 phone_vfr.mp4
# 240 frames a second (testsrc's own picture at 240 would repeat itself: its
# 25 pictures a second are retimed instead).
ff $src -frames:v 80 -vf "settb=1/240,setpts=N" -r 240 -c:v libx264 -g 48 -bf 3 \
   -x264-params b-adapt=0 -crf 12 -preset veryfast -pix_fmt yuv420p phone_240.mp4
# Cut without waiting for a key frame: the film starts with pictures that
# cannot be decoded; FFmpeg shows it from its first key frame.
ff -i cut_source.mp4 -ss 1.3 -c copy -copyinkf phone_cut.mkv
# AV1 in Matroska, MPEG-4 with B-frames in M4V, MJPEG in MOV.
ff $src -frames:v 80 -c:v libaom-av1 -cpu-used 8 -usage realtime -g 12 phone_av1.mkv
ff $src -frames:v 80 -c:v mpeg4 -g 12 -bf 2 -q:v 4 phone_mpeg4.m4v
ff $src -frames:v 80 -c:v mjpeg -q:v 3 phone_mjpeg.mov
# B-frames remuxed with their decoding stamps as presentation stamps: the
# stamps follow the decoding order, not the order the pictures are shown in.
ff -i phone_h264_bf.mp4 -map 0:v -c copy -bsf:v setts=pts=DTS phone_dts_mkv.mkv
ff -i phone_h264_bf.mp4 -map 0:v -c copy -bsf:v setts=pts=DTS phone_dts_mp4.mp4
for f in phone_h264_bf.mp4 phone_hevc.mov phone_vp9.mkv phone_rot90.mp4 phone_rot180.mp4 \
         phone_rot270.mp4 phone_edit.mp4 phone_vfr.mp4 phone_240.mp4 phone_cut.mkv \
         phone_av1.mkv phone_mpeg4.m4v phone_mjpeg.mov phone_h264_nobf.mp4 phone_edit_nobf.mp4 \
         phone_dts_mkv.mkv phone_dts_mp4.mp4; do
    ref $f
done
# A film with two video streams, and one with sound only: not one film.
ff $src -frames:v 10 -map 0:v -map 0:v -c:v libx264 -preset veryfast two_videos.mp4
ff -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.5 -c:a aac sound_only.mp4
# Numbering from the container's index, and its fallback. A fragmented MP4
# (its index comes from the fragments, without a table of every sample).
ff -i phone_h264_bf.mp4 -map 0:v -c copy -movflags frag_keyframe+empty_moov phone_frag.mp4
ref phone_frag.mp4
# A composition-offset table one sample longer than the film (the demuxer
# ignores the extra one; the tables disagree, so they are not trusted).
python3 - phone_h264_bf.mp4 phone_ctts_long.mp4 <<'EOF_PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'ctts')
entries = struct.unpack('>I', data[at + 8:at + 12])[0]
last = at + 12 + 8 * (entries - 1)
data[last:last + 4] = struct.pack('>I', struct.unpack('>I', data[last:last + 4])[0] + 1)
open(sys.argv[2], 'wb').write(data)
EOF_PY
cp phone_h264_bf.bgr phone_ctts_long.bgr
# Six sound tracks before the pictures, stamped unevenly so that each has a
# table entry a sample: their tables together are longer than the pictures'.
sounds=""
i=0
while [ $i -lt 6 ]; do sounds="$sounds -map 0:a"; i=$((i + 1)); done
ff -f lavfi -i sine=frequency=440:sample_rate=24000 $src $sounds -map 1:v -frames:v 80 -t 3.2 \
   -c:v libx264 -g 12 -bf 3 -x264-params b-adapt=0 -pix_fmt yuv420p -preset veryfast \
   -c:a aac sound_tracks_source.mp4
ff -i sound_tracks_source.mp4 -map 0 -c copy -bsf:a "setts=ts=TS+mod(N\,2)*8" sound_tracks.mp4
# Composition offsets stored negative (a table of version 1).
ff -i phone_h264_bf.mp4 -map 0:v -c copy -movflags negative_cts_offsets phone_negcts.mp4
ref phone_negcts.mp4
# A film of more than 32 MB with B-frames (noise, nearly lossless), and the
# same in Matroska: a jump from its start to its end crosses more bytes than
# the demuxer may read past a packet. Its reference holds pictures 0, 1,
# 200, 398 and 399 only.
ff -f lavfi -i "testsrc=size=320x240:rate=25,noise=alls=100:allf=t" -frames:v 400 \
   -c:v libx264 -qp 1 -preset veryfast -bf 3 -x264-params b-adapt=0 -g 25 -pix_fmt yuv420p \
   far_bf.mp4
ff -i far_bf.mp4 -c copy far_bf.mkv
ff -i far_bf.mp4 -map 0:v:0 -vf "select='eq(n\,0)+eq(n\,1)+eq(n\,200)+eq(n\,398)+eq(n\,399)'" \
   -fps_mode passthrough -f rawvideo -pix_fmt bgr24 far_bf.bgr
touch done-15.stamp
