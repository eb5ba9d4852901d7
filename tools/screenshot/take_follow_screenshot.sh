#!/bin/sh
# "Seguir" in the window: under a virtual X display, digitizes the figure of
# the first picture of the covered-marker pair (tests/data/oculto), steps to the next picture, presses F2 and saves a
# screenshot of the tracked figure with its doubtful point marked.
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
scale=1
home=$(mktemp -d)
trap 'kill "$app" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/config/Kinovex" "$home/runtime" "$home/pictures"
chmod 700 "$home/runtime"
cp tests/data/oculto/salto000.jpg tests/data/oculto/salto001.jpg "$home/pictures/"
printf '[Window%%20size]\nRect=0000 0000 %04d %04d\n' "$width" "$height" \
    > "$home/config/Kinovex/kinovex.ini"
# The folder of the pictures is entered first, so that no folder name above
# it decides the type of the picture.
(cd "$home/pictures" && XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    exec "$OLDPWD/$build/src/app/kinovex" salto000.jpg) &
app=$!
xdotool search --sync --onlyvisible --name "KVX Kinovex" >/dev/null
sleep 1

# The view is where its background colour starts and ends in the column left
# of the picture; the picture is centred in it.
rows=$(import -window root png:- | convert - -crop "1x$height+4+0" txt:- | grep -n '#408080' \
    | cut -d: -f1)
top=$(($(echo "$rows" | head -n 1) - 2))
bottom=$(($(echo "$rows" | tail -n 1) - 2))
left=$(((width - 160 * scale) / 2))
picture_top=$((top + (bottom - top + 1 - 128 * scale) / 2))

# The landmarks of the first figure in the picture's own pixels (the
# journey's clicks less the picture's place in a 1024 x 768 view).
# "Cg 21" on the toolbar (its place on the bar at this width).
xdotool mousemove 306 $((top - 16)) click 1
sleep 0.3
for p in 70,118 56,116 60,106 66,88 62,70 66,44 82,52 96,46 106,40 44,114 30,110 34,100 \
    42,84 46,68 50,42 36,54 26,64 20,72 58,36 62,26 58,16; do
    x=${p%,*}
    y=${p#*,}
    xdotool mousemove $((left + x * scale)) $((picture_top + y * scale)) click 1
    sleep 0.1
done
xdotool key space
sleep 0.3
xdotool key F2
sleep 0.3
# The tracked figure is the finished one: Up makes it the active one again.
xdotool key Up
sleep 0.3
xdotool mousemove $((left + 150 * scale)) $((picture_top + 120 * scale))
sleep 0.5
# The picture and its surroundings, four times larger, beside the whole
# screen.
import -window root "$output"
convert "$output" -crop $((160 * scale + 80))x$((128 * scale + 80))+$((left - 40))+$((picture_top - 40)) \
    -filter point -resize 400% "${output%.png}-zoom.png"
echo "$output"
echo "${output%.png}-zoom.png"
