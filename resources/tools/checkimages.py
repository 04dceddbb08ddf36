#!/usr/bin/env python3
"""Checks the images drawn by drawimages.cpp (standard library only).

usage: python3 resources/tools/checkimages.py [--regenerate] [FOLDER]

FOLDER defaults to the resources/ folder above this script. With
--regenerate, drawimages.sh is also run into a temporary folder and every
file must come out byte for byte the same as the one in FOLDER.
Prints one line per failed check, then 'N passed, N failed'; exits 1 on any
failure.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ["checkbox.png", "triangle-up.png", "triangle-down.png", "ostrel.png", "ostrel.ico"]

# Pixel probes: (x, y, expectation) where expectation is
#   "clear"  alpha 0
#   "black"  opaque, pure black
#   "white"  opaque, pure white
#   "opaque" alpha 255
PNG_CASES = [
    # file, width, height, must have soft (0 < alpha < 255) pixels, probes
    ("checkbox.png", 31, 30, True, [
        (0, 0, "clear"), (30, 0, "clear"), (0, 29, "clear"), (30, 29, "clear"),
        (12, 22, "black"), (19, 14, "black"), (2, 2, "clear"), (28, 27, "clear"),
    ]),
    ("triangle-up.png", 72, 56, True, [
        (0, 0, "clear"), (71, 0, "clear"), (36, 50, "black"), (36, 10, "black"),
        (5, 53, "black"), (66, 53, "black"), (5, 10, "clear"), (66, 10, "clear"),
    ]),
    ("triangle-down.png", 72, 56, True, [
        (0, 55, "clear"), (71, 55, "clear"), (36, 5, "black"), (36, 45, "black"),
        (5, 2, "black"), (66, 2, "black"), (5, 45, "clear"), (66, 45, "clear"),
    ]),
    ("ostrel.png", 128, 128, True, [
        (0, 0, "clear"), (127, 127, "clear"), (0, 127, "clear"), (127, 0, "clear"),
        (64, 4, "white"), (64, 123, "opaque"), (5, 64, "white"), (64, 64, "opaque"),
    ]),
]

# The files whose pixels must satisfy a relation: (a, b, relation).
PAIR_CASES = [
    ("triangle-up.png", "triangle-down.png", "vertical-mirror"),
]

# Files whose every visible pixel must be pure black (colour irrelevant where alpha is 0).
ALL_BLACK = ["triangle-up.png", "triangle-down.png"]


class Png:
    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG signature")
        pos, idat, self.chunks = 8, b"", []
        while pos < len(data):
            (length,) = struct.unpack(">I", data[pos:pos + 4])
            kind = data[pos + 4:pos + 8]
            body = data[pos + 8:pos + 8 + length]
            (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
            if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
                raise ValueError("bad CRC in chunk %r" % kind)
            self.chunks.append(kind)
            if kind == b"IHDR":
                (self.width, self.height, self.depth, self.colour, _c, _f,
                 self.interlace) = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        if self.chunks[0] != b"IHDR" or self.chunks[-1] != b"IEND":
            raise ValueError("IHDR/IEND misplaced")
        if (self.depth, self.colour, self.interlace) != (8, 6, 0):
            raise ValueError("not 8-bit RGBA non-interlaced (depth %d, colour type %d)"
                             % (self.depth, self.colour))
        self.rows = self._unfilter(zlib.decompress(idat))

    def _unfilter(self, raw):
        bpp, stride = 4, self.width * 4
        if len(raw) != self.height * (stride + 1):
            raise ValueError("image data has %d bytes, expected %d"
                             % (len(raw), self.height * (stride + 1)))
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            ftype = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                if ftype == 0:
                    pred = 0
                elif ftype == 1:
                    pred = a
                elif ftype == 2:
                    pred = b
                elif ftype == 3:
                    pred = (a + b) // 2
                elif ftype == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                else:
                    raise ValueError("unknown filter type %d" % ftype)
                line[i] = (line[i] + pred) & 0xFF
            rows.append(bytes(line))
            prev = line
        return rows

    def pixel(self, x, y):
        return tuple(self.rows[y][x * 4:x * 4 + 4])


def probe_ok(rgba, expectation):
    r, g, b, a = rgba
    if expectation == "clear":
        return a == 0
    if expectation == "opaque":
        return a == 255
    if expectation == "black":
        return (r, g, b, a) == (0, 0, 0, 255)
    if expectation == "white":
        return (r, g, b, a) == (255, 255, 255, 255)
    raise ValueError(expectation)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def check(folder):
    results = []  # (ok, message)

    def expect(ok, message):
        results.append((bool(ok), message))

    pngs = {}
    for name, width, height, soft, probes in PNG_CASES:
        try:
            png = Png(read(folder, name))
        except (OSError, ValueError, zlib.error) as e:
            expect(False, "%s: %s" % (name, e))
            continue
        pngs[name] = png
        expect((png.width, png.height) == (width, height),
               "%s: size %dx%d, expected %dx%d" % (name, png.width, png.height, width, height))
        if (png.width, png.height) != (width, height):
            continue
        for x, y, what in probes:
            expect(probe_ok(png.pixel(x, y), what),
                   "%s: pixel (%d,%d) is %r, expected %s" % (name, x, y, png.pixel(x, y), what))
        alphas = {row[i] for row in png.rows for i in range(3, len(row), 4)}
        if soft:
            expect(any(0 < a < 255 for a in alphas), "%s: no antialiased (partly transparent) pixel" % name)

    for name in ALL_BLACK:
        if name in pngs:
            png = pngs[name]
            bad = [(x, y) for y in range(png.height) for x in range(png.width)
                   if png.pixel(x, y)[3] and png.pixel(x, y)[:3] != (0, 0, 0)]
            expect(not bad, "%s: %d visible pixels are not black, first %r"
                   % (name, len(bad), bad[:1]))

    for a, b, relation in PAIR_CASES:
        if a in pngs and b in pngs:
            if relation == "vertical-mirror":
                expect(pngs[b].rows == pngs[a].rows[::-1],
                       "%s is not the exact vertical mirror of %s" % (b, a))
                expect(pngs[a].rows != pngs[a].rows[::-1],
                       "%s is symmetric top to bottom, the mirror check proves nothing" % a)

    try:
        ico, icon_png = read(folder, "ostrel.ico"), read(folder, "ostrel.png")
    except OSError as e:
        expect(False, "ostrel.ico: %s" % e)
    else:
        if len(ico) < 22:
            expect(False, "ostrel.ico: only %d bytes" % len(ico))
        else:
            reserved, kind, count = struct.unpack("<HHH", ico[:6])
            w, h, colours, res2, planes, bits, size, offset = struct.unpack("<BBBBHHII", ico[6:22])
            fields = [
                ("ICONDIR reserved", reserved, 0), ("ICONDIR type", kind, 1),
                ("image count", count, 1), ("width byte", w, 128), ("height byte", h, 128),
                ("palette size", colours, 0), ("ICONDIRENTRY reserved", res2, 0),
                ("planes", planes, 1), ("bits per pixel", bits, 32),
                ("image offset", offset, 22), ("image size", size, len(ico) - 22),
            ]
            for label, got, want in fields:
                expect(got == want, "ostrel.ico: %s is %d, expected %d" % (label, got, want))
            expect(ico[22:] == icon_png, "ostrel.ico: image data differs from ostrel.png")
    return results


def regenerate(folder):
    results = []
    with tempfile.TemporaryDirectory(prefix="checkimages.") as tmp:
        run = subprocess.run(["sh", os.path.join(HERE, "drawimages.sh"), tmp])
        results.append((run.returncode == 0, "drawimages.sh exited with %d" % run.returncode))
        if run.returncode == 0:
            for name in FILES:
                try:
                    same = read(tmp, name) == read(folder, name)
                except OSError:
                    same = False
                results.append((same, "%s differs from a fresh drawimages.sh run" % name))
    return results


def main(argv):
    args = [a for a in argv if a != "--regenerate"]
    folder = args[0] if args else os.path.normpath(os.path.join(HERE, ".."))
    results = check(folder)
    if "--regenerate" in argv:
        results += regenerate(folder)
    failed = [message for ok, message in results if not ok]
    for message in failed:
        print("FAIL:", message)
    print("%d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
