#!/usr/bin/env python3
"""Makes the pictures of the "Seguir" journeys (tests/journeys/follow_*.kvs):
21 markers (white discs in a dark ring) laid out as a stick figure on a
textured background, moving 3 pixels right and 1 up each frame.

  seguir/salto000.jpg .. salto005.jpg   six frames
  seguir/vuelo.avi                      the same six frames as an MJPEG film
  oculto/salto000.jpg, salto001.jpg     frames 0 and 1, the right knee
                                        (landmark 3) covered in frame 1

The pictures are 160 x 128; the scripted client area is 1024 x 768, so they
are drawn centred at (432, 320): landmark i of frame f is clicked at
(432 + x + 3 f, 320 + y - f) with (x, y) from FIGURE.

Run from tests/data: python3 make_tracking_fixtures.py
Needs cjpeg (libjpeg-turbo-progs) and ffmpeg.
"""
import math
import os
import subprocess

WIDTH, HEIGHT = 160, 128
# Landmarks 0..20 at frame 0, picture pixels.
FIGURE = [(70, 118), (56, 116), (60, 106), (66, 88), (62, 70), (66, 44), (82, 52), (96, 46),
          (106, 40), (44, 114), (30, 110), (34, 100), (42, 84), (46, 68), (50, 42), (36, 54),
          (26, 64), (20, 72), (58, 36), (62, 26), (58, 16)]
STEP = (3, -1)


def marks(frame):
    return [(x + STEP[0] * frame, y + STEP[1] * frame) for (x, y) in FIGURE]


def background(x, y):
    a = math.sin(0.23 * x + 0.9 * math.sin(0.071 * y))
    b = math.cos(0.19 * y + 0.6 * math.sin(0.053 * x))
    g = 125 + 22 * a * b + 14 * math.sin(0.061 * x - 0.083 * y)
    return (g - 8 * a, g + 6 * a, g + 10 * b)  # r, g, b


def cover(radius, d):
    return min(1.0, max(0.0, radius + 0.5 - d))


def picture(frame, hidden=-1):
    points = marks(frame)
    ppm = b"P6 %d %d 255\n" % (WIDTH, HEIGHT)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            c = list(background(x, y))
            for i, (mx, my) in enumerate(points):
                if i == hidden:
                    continue
                d = math.hypot(x - mx, y - my)
                if d > 6:
                    continue
                ring = cover(4.2, d)
                c = [v * (1 - ring) + 30 * ring for v in c]
                disc = cover(2.2, d)
                c = [v * (1 - disc) + 245 * disc for v in c]
            ppm += bytes(int(round(min(255, max(0, v)))) for v in c)
    return ppm


def jpeg(path, ppm):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = subprocess.run(["cjpeg", "-quality", "95"], input=ppm, capture_output=True,
                          check=True).stdout
    with open(path, "wb") as f:
        f.write(data)


def main():
    for i, p in enumerate(FIGURE):
        for j in range(i + 1, len(FIGURE)):
            q = FIGURE[j]
            assert math.hypot(p[0] - q[0], p[1] - q[1]) >= 9, (i, j)
    for f in range(6):
        jpeg("seguir/salto%03d.jpg" % f, picture(f))
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-framerate", "25", "-i",
                    "seguir/salto%03d.jpg", "-c:v", "mjpeg", "-q:v", "2", "seguir/vuelo.avi"],
                   check=True)
    jpeg("oculto/salto000.jpg", picture(0))
    jpeg("oculto/salto001.jpg", picture(1, hidden=3))
    for f in range(2):
        print("frame %d:" % f, " ".join("%d,%d" % (432 + x, 320 + y) for (x, y) in marks(f)))


if __name__ == "__main__":
    main()
