#!/usr/bin/env python3
"""Makes the picture fixtures of the picture journeys (tests/journeys/
pictures_*.kvs) and prints, for each picture that loads, the size and the
FNV-1a 64 hash of the picture as the view holds it (bottom-up rows of blue,
green, red, unpadded), worked out here from the file bytes (BMP) or from
djpeg's decode (JPEG), independently of the program.

Run from tests/data: python3 make_picture_fixtures.py
Needs cjpeg/djpeg (libjpeg-turbo-progs) and ffmpeg for the film.
"""
import os
import struct
import subprocess


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def bmp24(path, width, height, colour):
    """A 24-bit BMP whose pixel (x, y from the bottom) is colour(x, y) = (r, g, b)."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b""
    held = b""
    for y in range(height):  # file rows bottom-up, as held
        row = b""
        for x in range(width):
            r, g, b = colour(x, y)
            row += bytes([b, g, r])
        held += row
        rows += row + b"\0" * (stride - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    write(path, header + rows)
    return width, height, held


def bmp8(path, width, height, palette, indices):
    """An 8-bit BMP; indices are given bottom row first."""
    stride = (width + 3) // 4 * 4
    pal = b"".join(bytes([b, g, r, 0]) for (r, g, b) in palette)
    rows = b""
    held = b""
    for y in range(height):
        row = bytes(indices[y * width:(y + 1) * width])
        rows += row + b"\0" * (stride - width)
        for i in row:
            r, g, b = palette[i]
            held += bytes([b, g, r])
    offset = 54 + len(pal)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 0, 0,
                          len(palette), 0)
    write(path, header + pal + rows)
    return width, height, held


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def jpeg(path, width, height, colour):
    ppm = b"P6 %d %d 255\n" % (width, height)
    for y in range(height):  # top-down
        for x in range(width):
            ppm += bytes(colour(x, y))
    data = subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True,
                          check=True).stdout
    write(path, data)
    return held_from_jpeg(path)


def held_from_jpeg(path):
    out = subprocess.run(["djpeg", "-pnm", path], capture_output=True).stdout
    # P6 (colour) or P5 (grey): "Px w h 255\n" then samples, top-down.
    parts = out.split(b"\n", 3)
    magic, size, maxval, samples = parts[0], parts[1], parts[2], parts[3]
    w, h = map(int, size.split())
    n = 3 if magic == b"P6" else 1
    held = b""
    for y in reversed(range(h)):
        row = samples[y * w * n:(y + 1) * w * n]
        for x in range(w):
            px = row[x * n:(x + 1) * n]
            r, g, b = (px[0], px[1], px[2]) if n == 3 else (px[0],) * 3
            held += bytes([b, g, r])
    return w, h, held


def report(name, picture):
    w, h, held = picture
    print("%-22s %dx%d m_pixels = %d bytes fnv1a64 %016x" % (name, w, h, len(held), fnv1a64(held)))


def flat(r, g, b):
    return lambda x, y: (r, g, b)


def ramp(k):
    return lambda x, y: ((40 * x + k) % 256, (60 * y + k) % 256, (k * 7) % 256)


def main():
    report("salto007.bmp", bmp24("salto007.bmp", 4, 3, ramp(7)))
    report("salto008.bmp", bmp24("salto008.bmp", 4, 3, ramp(8)))
    report("seq009.bmp", bmp24("seq009.bmp", 3, 2, ramp(9)))
    report("seq010.bmp", bmp24("seq010.bmp", 3, 2, ramp(10)))
    report("seq099.bmp", bmp24("seq099.bmp", 3, 2, ramp(99)))
    report("seq100.bmp", bmp24("seq100.bmp", 3, 2, ramp(100)))
    report("007/salto007.bmp", bmp24("007/salto007.bmp", 2, 2, ramp(77)))
    report("007/salto006.bmp", bmp24("007/salto006.bmp", 2, 2, ramp(76)))
    report("006/salto006.bmp", bmp24("006/salto006.bmp", 2, 2, ramp(66)))
    report("paleta.bmp", bmp8("paleta.bmp", 3, 2, [(255, 0, 0), (0, 255, 0), (0, 0, 255)],
                              [0, 1, 2, 2, 1, 0]))
    report("SALTO007.JPG", jpeg("SALTO007.JPG", 8, 8, ramp(17)))
    report("SALTO008.JPG", jpeg("SALTO008.JPG", 8, 8, ramp(18)))
    report("aviones/salto.jpg", jpeg("aviones/salto.jpg", 8, 8, flat(200, 10, 10)))
    report("bmp/foto.jpg", jpeg("bmp/foto.jpg", 8, 8, flat(10, 200, 10)))

    # Files that fail.
    write("falso.bmp", b"This is not a picture.\n")
    write("falso.jpg", b"BM but not a JPEG either.\n")
    header = b"BM" + struct.pack("<IHHI", 54, 0, 0, 54)
    write("rle.bmp", header + struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 8, 1, 0, 0, 0, 0, 0))
    write("corto.bmp", header + struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, 8, 0, 0, 0, 0, 4, 0)
          + b"\1\2\3\0\4\5")  # palette of 4 entries cut inside the second
    with open("SALTO007.JPG", "rb") as f:
        whole = f.read()
    sos = whole.rfind(b"\xff\xda")
    write("cortada.jpg", whole[:sos + (len(whole) - sos) // 2])
    report("cortada.jpg (djpeg)", held_from_jpeg("cortada.jpg"))
    write("notas.txt", b"neither film nor picture\n")

    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=16x16:rate=5", "-frames:v", "3", "-c:v", "mjpeg", "pelicula.avi"],
                   check=True)


if __name__ == "__main__":
    main()
