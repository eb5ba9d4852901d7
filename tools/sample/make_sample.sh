#!/bin/sh
# Makes the sample a new user opens first: a numbered JPEG sequence
# (salto001.jpg ... salto012.jpg) and an AVI film (vuelo.avi) of a long
# jumper in flight, 720 x 480 at 25 pictures a second, over a sand pit with
# two marks one metre apart to set the scale on. The athlete wears white tape
# markers on the 21 landmarks and moves smoothly; the near limbs are drawn
# over the far ones, so a far marker may be covered. Beside them,
# landmarks001.txt holds the 21 landmarks of the figure in salto001.jpg as
# "x y" picture pixels, in capture order (toe of the right foot first).
#
# Usage: make_sample.sh OUTPUT_FOLDER POSE_TOOL
#   POSE_TOOL prints the landmarks of the 12 pictures (kvx_sample_pose).
set -eu
out=$1
pose_tool=$2
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

frames=12
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
"$pose_tool" > "$tmp/poses"

i=1
while [ "$i" -le "$frames" ]; do
    n=$(printf '%03d' "$i")
    # The block of picture i: 21 lines "x y".
    awk -v i="$i" 'BEGIN { b = 1 } /^$/ { b++; next } b == i' "$tmp/poses" > "$tmp/points"
    awk '{ printf "%d %d\n", $1 + 0.5, $2 + 0.5 }' "$tmp/points" > "$tmp/clicks"
    [ "$i" -eq 1 ] && cp "$tmp/clicks" "$out/landmarks001.txt"
    # Back to front: far arm, far leg, trunk and head, near leg, near arm,
    # each limb with its markers.
    draw=$(awk '
        { x[NR - 1] = $1; y[NR - 1] = $2 }
        function limb(colour, width, a, b) {
            printf "stroke %s stroke-width %d line %.2f,%.2f %.2f,%.2f ", colour, width,
                x[a], y[a], x[b], y[b]
        }
        function marker(a) {
            printf "stroke none fill #f4f4f0 circle %.2f,%.2f %.2f,%.2f fill none ",
                x[a], y[a], x[a] + 3.3, y[a]
        }
        function arm(o, colour) {
            limb(colour, 11, o + 5, o + 6); limb(colour, 9, o + 6, o + 7); limb(colour, 8, o + 7, o + 8)
            marker(o + 5); marker(o + 6); marker(o + 7); marker(o + 8)
        }
        function leg(o, colour) {
            limb(colour, 16, o + 4, o + 3); limb(colour, 12, o + 3, o + 2)
            limb("#30302c", 8, o + 2, o + 1); limb("#30302c", 8, o + 1, o + 0); limb("#30302c", 8, o + 0, o + 2)
            marker(o + 4); marker(o + 3); marker(o + 2); marker(o + 1); marker(o + 0)
        }
        END {
            printf "stroke-linecap round fill none "
            arm(9, "#9a5a34"); leg(9, "#9a5a34")
            hx = (x[4] + x[13]) / 2; hy = (y[4] + y[13]) / 2
            sx = (x[5] + x[14]) / 2; sy = (y[5] + y[14]) / 2
            printf "stroke #2f5c9a stroke-width 24 line %.2f,%.2f %.2f,%.2f ", hx, hy, sx, sy
            limb("#e08a50", 9, 18, 19)
            cx = (x[19] + x[20]) / 2; cy = (y[19] + y[20]) / 2
            printf "stroke none fill #e8a070 circle %.2f,%.2f %.2f,%.2f fill none ", cx, cy, cx + 15, cy
            marker(18); marker(19); marker(20)
            leg(0, "#e08a50"); arm(0, "#e08a50")
        }' "$tmp/points")
    convert -size 720x480 gradient:'#8fb8e0-#e6eef5' -font "$font" \
        -fill '#d8c08a' -draw 'rectangle 0,420 720,480' \
        -fill '#b89c62' -draw 'rectangle 0,418 720,421' \
        -fill white -draw 'rectangle 300,424 304,440' -draw 'rectangle 450,424 454,440' \
        -fill '#203040' -pointsize 14 -draw "text 360,458 '1 m'" \
        -draw "$draw" \
        -stroke none -fill '#3a2418' -pointsize 13 -draw "text 10,20 'Kinovex  muestra $n'" \
        -quality 92 "$out/salto$n.jpg"
    i=$((i + 1))
done

ffmpeg -v error -y -framerate 25 -i "$out/salto%03d.jpg" -c:v mpeg4 -q:v 3 -pix_fmt yuv420p \
    "$out/vuelo.avi"
