#!/bin/sh
# Starts the window on the sample sequence under a virtual X display,
# digitizes the figure of the first picture with real mouse clicks (xdotool),
# and saves a screenshot of the screen.
#
# Usage: take_screenshot.sh BUILD_DIR OUTPUT.png   (run from the source root)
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
# Relative paths: a folder name of the checkout must not decide the type of
# the picture ("avi", "jpg" or "bmp" anywhere in the path does).
sample="$build/sample/salto001.jpg"
landmarks="$build/sample/landmarks001.txt"
[ -f "$sample" ] || { echo "no sample at $sample: build first" >&2; exit 1; }

home=$(mktemp -d)
trap 'kill "$app" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/config/Kinovex" "$home/runtime"
chmod 700 "$home/runtime"
# Without a window manager nothing maximizes the window: let its restored
# rectangle be the whole screen.
printf '[Window%%20size]\nRect=0000 0000 %04d %04d\n' "$width" "$height" \
    > "$home/config/Kinovex/kinovex.ini"
XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    "$build/src/app/kinovex" "$sample" &
app=$!
xdotool search --sync --onlyvisible --name "KVX Kinovex" >/dev/null
sleep 1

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
