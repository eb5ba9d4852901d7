#!/bin/sh
# Starts the window on the sample sequence under a virtual X display,
# digitizes the figure of the first picture with real mouse clicks (xdotool),
# and saves a screenshot of the screen.
#
# Usage: take_screenshot.sh BUILD_DIR OUTPUT.png   (run from the source root)
set -eu
. "$(dirname "$0")/window_shot.sh"
sample="$build/sample/salto001.jpg"
landmarks="$build/sample/landmarks001.txt"
start_window . "$sample"

# The view is where its background colour starts and ends in the column
# left of the picture.
column() {
    import -window root png:- | convert - -crop "1x$height+4+0" txt:- | grep -n '#408080' \
        | cut -d: -f1
}
rows=$(column)
top=$(($(echo "$rows" | head -n 1) - 2))
bottom=$(($(echo "$rows" | tail -n 1) - 2))
view_height=$((bottom - top + 1))
left=$(((width - 720) / 2))
picture_top=$((top + (view_height - 480) / 2))

# Toolbar buttons by their place on the bar (handle, separators and 23 x 22
# buttons as laid out at this width): "Cg 21" and "Ver CG".
toolbar_y=$((top - 16))
xdotool mousemove 306 "$toolbar_y" click 1
sleep 0.3
while read -r x y; do
    xdotool mousemove $((left + x)) $((picture_top + y)) click 1
    sleep 0.1
done < "$landmarks"
# The finished figure is hidden when the next one becomes active: Up makes
# it the active one again, "Ver CG" shows the centres of gravity.
xdotool key Up
sleep 0.2
xdotool mousemove 329 "$toolbar_y" click 1
sleep 0.3
xdotool mousemove $((left + 400)) $((picture_top + 200))
sleep 0.5
import -window root "$output"
echo "$output"
