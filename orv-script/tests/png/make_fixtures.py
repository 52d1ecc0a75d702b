#!/usr/bin/python3
"""Writes PNG files for the reader's tests, chunk by chunk with zlib, and a
manifest of what the reader must answer for each.

    make_fixtures.py <directory>

Every colour type the reader takes (0, 2, 4, 6) at depths 8 and 16, each
with one filter type (0-4) on every row and a mix of all five, compressed at
zlib levels 0-9, the image data split over several IDAT chunks. The manifest
lists, per file, pixels of the first, middle and last rows:

    pixel <file> <x> <y> <packed hex: alpha blue green red>
    error <file> <message>
"""

import os
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(width, height, color_type, depth, raw_rows_filtered, level, interlace=0, extra_chunks=()):
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    data = zlib.compress(b"".join(raw_rows_filtered), level)
    pieces = [data[i:i + 97] for i in range(0, len(data), 97)] or [b""]
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    for kind, payload in extra_chunks:
        out += chunk(kind, payload)
    for piece in pieces:
        out += chunk(b"IDAT", piece)
    return out + chunk(b"IEND", b"")


def paeth(a, b, c):
    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, above, bpp):
    out = bytearray([kind])
    for i, value in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = above[i]
        c = above[i - bpp] if i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((value - predictor) & 0xFF)
    return bytes(out)


def sample_bytes(x, y, k, depth):
    # Gradients with some noise, so that every filter has work to do and
    # neighbouring samples differ.
    value = (x * 37 + y * 11 + k * 53 + ((x * y) % 7) * 19) & 0xFF
    if depth == 8:
        return bytes([value])
    return bytes([value, (x * 3 + k * 91 + y) & 0xFF])


def packed(pixel, channels, bps):
    s = [pixel[k * bps] for k in range(channels)]
    if channels == 1:
        r = g = b = s[0]; a = 255
    elif channels == 2:
        r = g = b = s[0]; a = s[1]
    elif channels == 3:
        r, g, b = s; a = 255
    else:
        r, g, b, a = s
    return r | g << 8 | b << 16 | a << 24


def image(width, height, color_type, depth, filters, level):
    channels = CHANNELS[color_type]
    bps = depth // 8
    bpp = channels * bps
    rows = [b"".join(sample_bytes(x, y, k, depth) for x in range(width) for k in range(channels))
            for y in range(height)]
    above = bytes(width * bpp)
    filtered = []
    for y, row in enumerate(rows):
        filtered.append(filter_row(filters[y % len(filters)], row, above, bpp))
        above = row
    data = png(width, height, color_type, depth, filtered, level)
    checks = []
    for y in sorted({0, height // 2, height - 1}):
        for x in sorted({0, width // 2, width - 1}):
            checks.append((x, y, packed(rows[y][x * bpp:(x + 1) * bpp], channels, bps)))
    return data, checks


def main(directory):
    os.makedirs(directory, exist_ok=True)
    manifest = []

    def write(name, data):
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)

    for color_type in (0, 2, 4, 6):
        for depth in (8, 16):
            for filters in ([0], [1], [2], [3], [4], [0, 1, 2, 3, 4]):
                for level in range(10):
                    name = "c%d_d%d_f%s_l%d.png" % (color_type, depth, "".join(map(str, filters)), level)
                    width, height = 5 + color_type + level, 7 + depth // 8 + len(filters)
                    data, checks = image(width, height, color_type, depth, filters, level)
                    write(name, data)
                    manifest += ["pixel %s %d %d %08x" % (name, x, y, value) for x, y, value in checks]

    # Large enough for dynamic codes longer than the lookup table and long
    # back-references.
    for level in (1, 6, 9):
        name = "large_l%d.png" % level
        data, checks = image(301, 203, 6, 8, [0, 1, 2, 3, 4], level)
        write(name, data)
        manifest += ["pixel %s %d %d %08x" % (name, x, y, value) for x, y, value in checks]

    row = bytes([0]) + bytes(4)
    refused = {
        "palette.png": (png(4, 1, 3, 8, [row], 6, extra_chunks=[(b"PLTE", bytes(12))]), "PNG color type 3"),
        "interlaced.png": (png(4, 1, 2, 8, [bytes(13)], 6, interlace=1), "interlaced PNG"),
        "grey4.png": (png(8, 1, 0, 4, [bytes(5)], 6), "PNG bit depth 4"),
    }
    for name, (data, message) in refused.items():
        write(name, data)
        manifest.append("error %s %s" % (name, message))

    with open(os.path.join(directory, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
