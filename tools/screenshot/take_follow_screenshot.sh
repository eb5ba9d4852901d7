#!/bin/sh
# "Seguir" in the window on the sample: under a virtual X display, digitizes
# the figure of the first picture with real mouse clicks, steps to the next
# picture, presses F2 and saves a screenshot of the proposed figure as it is
# shown right after, with its doubtful points marked; then the picture and
# its surroundings three times larger (OUTPUT-zoom.png). Then Tab goes to the
# first doubtful landmark, and OUTPUT-tab.png shows the window there.
#
# Usage: take_follow_screenshot.sh BUILD_DIR OUTPUT.png   (run from the source root)
set -eu
. "$(dirname "$0")/window_shot.sh"
sample="$build/sample/salto001.jpg"
landmarks="$build/sample/landmarks001.txt"
start_window . "$sample"

# The view is where its background colour starts and ends in the column left
# of the picture; the picture (720 x 480, shown at 1:1) is centred in it.
rows=$(import -window root png:- | convert - -crop "1x$height+4+0" txt:- | grep -n '#408080' \
    | cut -d: -f1)
top=$(($(echo "$rows" | head -n 1) - 2))
bottom=$(($(echo "$rows" | tail -n 1) - 2))
left=$(((width - 720) / 2))
picture_top=$((top + (bottom - top + 1 - 480) / 2))

# "Cg 21" on the toolbar (its place on the bar at this width), the first
# figure clicked on its markers, then Space and F2.
xdotool mousemove 306 $((top - 16)) click 1
sleep 0.3
while read -r x y; do
    xdotool mousemove $((left + x)) $((picture_top + y)) click 1
    sleep 0.1
done < "$landmarks"
xdotool key space
sleep 0.3
xdotool key F2
sleep 0.3
xdotool mousemove $((left + 700)) $((picture_top + 20))
sleep 0.5
import -window root "$output"
convert "$output" -crop 320x320+$((left + 20))+$((picture_top + 160)) -filter point -resize 300% \
    "${output%.png}-zoom.png"
xdotool key Tab
sleep 0.5
import -window root "${output%.png}-tab.png"
echo "$output"
echo "${output%.png}-zoom.png"
echo "${output%.png}-tab.png"
