#!/bin/sh
# Makes the sample a new user opens first: a numbered JPEG sequence
# (salto001.jpg ... salto012.jpg) and an AVI film (vuelo.avi) of a long
# jumper in flight, 720 x 480 at 25 pictures a second, over a sand pit with
# two marks one metre apart to set the scale on. Beside them,
# landmarks001.txt holds the 21 landmarks of the figure in salto001.jpg as
# "x y" picture pixels, in capture order (toe of the right foot first).
#
# Usage: make_sample.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

frames=12
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# Landmark offsets from the centre of gravity, in picture pixels (y down):
# right side toe, heel, ankle, knee, hip, shoulder, elbow, wrist, hand; the
# left side the same; suprasternal notch, gonion, vertex.
pose="40 97  18 92  25 90  30 45  0 10  4 -55  30 -80  45 -105  50 -115
-50 85  -62 72  -55 75  -30 40  -6 10  -4 -55  -28 -78  -40 -100  -44 -110
0 -58  2 -68  2 -95"

i=1
while [ "$i" -le "$frames" ]; do
    n=$(printf '%03d' "$i")
    # Centre of gravity: 8 m/s forwards, 3 m/s upwards, 150 pixels a metre.
    points=$(echo "$pose" | awk -v i="$i" '
        BEGIN { t = (i - 1) * 0.04; cx = 90 + 150 * 8 * t;
                cy = 300 - 150 * (3 * t - 4.905 * t * t); lean = (i - 6) * 0.025 }
        { for (k = 1; k < NF; k += 2) {
              dx = $k; dy = $(k + 1);
              x = cx + dx * cos(lean) - dy * sin(lean);
              y = cy + dx * sin(lean) + dy * cos(lean);
              printf "%d %d\n", x, y } }')
    echo "$points" > "$tmp/points"
    [ "$i" -eq 1 ] && cp "$tmp/points" "$out/landmarks001.txt"
    # The stick figure as the eye sees it: limbs, trunk and head.
    draw=$(awk '
        { x[NR - 1] = $1; y[NR - 1] = $2 }
        END {
            split("0 1 1 2 0 2 2 3 3 4 4 5 5 6 6 7 7 8 9 10 10 11 9 11 11 12 12 13 13 14 14 15 15 16 16 17 4 13 5 14 5 18 14 18 13 18 4 18", s, " ");
            for (k = 1; k < 48; k += 2)
                printf "line %d,%d %d,%d ", x[s[k]], y[s[k]], x[s[k + 1]], y[s[k + 1]];
            hx = (x[19] + x[20]) / 2; hy = (y[19] + y[20]) / 2;
            printf "circle %d,%d %d,%d", hx, hy, hx + 12, hy
        }' "$tmp/points")
    convert -size 720x480 gradient:'#8fb8e0-#e6eef5' -font "$font" \
        -fill '#d8c08a' -draw 'rectangle 0,420 720,480' \
        -fill '#b89c62' -draw 'rectangle 0,418 720,421' \
        -fill white -draw 'rectangle 300,424 304,440' -draw 'rectangle 450,424 454,440' \
        -fill '#203040' -pointsize 14 -draw "text 360,458 '1 m'" \
        -stroke '#e08a50' -strokewidth 9 -fill none -draw "$draw" \
        -stroke none -fill '#3a2418' -pointsize 13 -draw "text 10,20 'Kinovex  muestra $n'" \
        -quality 92 "$out/salto$n.jpg"
    i=$((i + 1))
done

ffmpeg -v error -y -framerate 25 -i "$out/salto%03d.jpg" -c:v mpeg4 -q:v 3 -pix_fmt yuv420p \
    "$out/vuelo.avi"
