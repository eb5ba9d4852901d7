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
build=$1
output=$2
case "$output" in /*) ;; *) output="$(pwd)/$output" ;; esac
if [ -z "${KVX_IN_XVFB:-}" ]; then
    export KVX_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

width=1280
height=800
sample="$build/sample/salto001.jpg"
landmarks="$build/sample/landmarks001.txt"
[ -f "$sample" ] || { echo "no sample at $sample: build first" >&2; exit 1; }
home=$(mktemp -d)
trap 'kill "$app" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/config/Kinovex" "$home/runtime"
chmod 700 "$home/runtime"
printf '[Window%%20size]\nRect=0000 0000 %04d %04d\n' "$width" "$height" \
    > "$home/config/Kinovex/kinovex.ini"
XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    "$build/src/app/kinovex" "$sample" &
app=$!
xdotool search --sync --onlyvisible --name "KVX Kinovex" >/dev/null
sleep 1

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
