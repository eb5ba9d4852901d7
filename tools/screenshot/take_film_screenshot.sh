#!/bin/sh
# A 1080p film of 60 pictures a second in a window smaller than it: under a
# virtual X display, opens a film made from the sample's pictures (scaled to
# 1920 x 1080 with ffmpeg), which is fitted whole into the view, digitizes
# the athlete's figure with real mouse clicks and saves a screenshot.
#
# Usage: take_film_screenshot.sh BUILD_DIR OUTPUT.png   (run from the source root)
set -eu
. "$(dirname "$0")/window_shot.sh"
mkdir -p "$home/films"
# The sample's 720 x 480 pictures, 2.25 times larger (1620 x 1080) on a
# 1920 x 1080 film: a landmark (x, y) of the sample is (150 + 2.25 x, 2.25 y).
ffmpeg -nostdin -hide_banner -loglevel error -y -framerate 60 \
    -i "$build/sample/salto%03d.jpg" \
    -vf "scale=1620:1080:flags=bicubic,pad=1920:1080:150:0:gray" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$home/films/salto1080.mp4"
start_window "$home/films" salto1080.mp4

# The view: where the background colour starts and ends in the column at the
# left edge; the fitted picture: where it leaves the background on the row
# through the view's middle.
shot() { import -window root png:-; }
rows=$(shot | convert - -crop "1x$height+2+0" txt:- | grep -n '#408080' | cut -d: -f1)
top=$(($(echo "$rows" | head -n 1) - 2))
bottom=$(($(echo "$rows" | tail -n 1) - 2))
middle=$(((top + bottom) / 2))
cols=$(shot | convert - -crop "${width}x1+0+$middle" txt:- | grep -v '#408080' | grep -v '^#' \
    | sed 's/^\([0-9]*\),.*/\1/')
left=$(echo "$cols" | head -n 1)
right=$(echo "$cols" | tail -n 1)
shown=$((right - left + 1))   # 1920 picture pixels on `shown` screen pixels
picture_top=$((top + (bottom - top + 1 - shown * 1080 / 1920) / 2))

# "Cg 21" on the toolbar, then the 21 landmarks at their pixels' centres.
xdotool mousemove 306 $((top - 16)) click 1
sleep 0.3
while read -r x y; do
    px=$(((150 * 4 + 9 * x) * shown / 7680 + left))
    py=$(((9 * y) * shown / 7680 + picture_top))
    xdotool mousemove "$px" "$py" click 1
    sleep 0.1
done < "$build/sample/landmarks001.txt"
xdotool key Up
sleep 0.3
xdotool mousemove $((left + shown * 3 / 4)) $((picture_top + 100))
sleep 0.5
import -window root "$output"
echo "$output"
