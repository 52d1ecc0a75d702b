#!/usr/bin/python3
"""Reads a PMTiles archive and the folder of Z/X/Y.mvt tiles it was packed
from with nothing but the standard library, to the public formats' rules
(PMTiles version 3, gzip, vector tiles 2.1), so the writers are checked by a
reader that shares no code with ours.

usage: check_archive.py ARCHIVE TILES_DIR
Prints one line per problem, then "checked N tiles"; exits 1 on a problem.
"""

import gzip
import json
import os
import struct
import sys
import zlib

problems = []


def problem(text):
    problems.append(text)


def varint(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def fields(data):
    """The (field, wire type, value) triples of one protobuf message."""
    out, at = [], 0
    while at < len(data):
        key, at = varint(data, at)
        field, wire = key >> 3, key & 7
        if wire == 0:
            value, at = varint(data, at)
        elif wire == 1:
            value, at = data[at:at + 8], at + 8
        elif wire == 5:
            value, at = data[at:at + 4], at + 4
        elif wire == 2:
            length, at = varint(data, at)
            value, at = data[at:at + length], at + length
        else:
            raise ValueError("wire type %d" % wire)
        if at > len(data):
            raise ValueError("field past the end of its message")
        out.append((field, wire, value))
    return out


def packed(data):
    values, at = [], 0
    while at < len(data):
        value, at = varint(data, at)
        values.append(value)
    return values


def gunzip(data, where):
    """The member's bytes, with its header and trailer checked (RFC 1952)."""
    if data[:3] != b"\x1f\x8b\x08" or data[3] & 0xE0:
        problem(where + ": not a gzip member with deflate and no reserved flags")
        return data
    raw = gzip.decompress(data)
    crc, size = struct.unpack("<II", data[-8:])
    if crc != zlib.crc32(raw) or size != len(raw) & 0xFFFFFFFF:
        problem(where + ": gzip trailer does not match the data")
    return raw


def doubled_area(ring):
    return sum(ring[i - 1][0] * ring[i][1] - ring[i][0] * ring[i - 1][1] for i in range(len(ring)))


def inside(point, ring):
    x, y = point
    crossings = False
    for i in range(len(ring)):
        (x0, y0), (x1, y1) = ring[i - 1], ring[i]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            crossings = not crossings
    return crossings


def orientation(a, b, c):
    value = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return (value > 0) - (value < 0)


def segments_cross(a, b, c, d):
    """Whether the segments cross at a point where neither ends; touching fills the same either way."""
    return orientation(c, d, a) * orientation(c, d, b) < 0 and orientation(a, b, c) * orientation(a, b, d) < 0


def rings_cross(rings):
    """Whether two edges of the rings cross: a sweep along x, each edge met
    only by the edges whose x range overlaps its own."""
    edges = []
    for ring in rings:
        for i in range(len(ring)):
            a, b = ring[i - 1], ring[i]
            edges.append((min(a[0], b[0]), max(a[0], b[0]), min(a[1], b[1]), max(a[1], b[1]), a, b))
    edges.sort()
    for k, (x0, x1, y0, y1, a, b) in enumerate(edges):
        for other in edges[k + 1:]:
            if other[0] > x1:
                break
            if other[3] >= y0 and other[2] <= y1 and segments_cross(a, b, other[4], other[5]):
                return True
    return False


def decode_geometry(integers, kind, where):
    """The parts as point lists; MoveTo/LineTo/ClosePath rules checked."""
    parts, x, y, at = [], 0, 0, 0
    while at < len(integers):
        command, count = integers[at] & 7, integers[at] >> 3
        at += 1
        if command == 7:
            if count != 1 or kind != 3 or not parts:
                problem(where + ": misplaced ClosePath")
            continue
        if command not in (1, 2) or count == 0 or (command == 1 and kind != 1 and count != 1):
            problem(where + ": command %d with count %d" % (command, count))
            return parts
        if command == 2 and not parts:
            problem(where + ": LineTo before MoveTo")
            return parts
        for _ in range(count):
            dx, dy = (integers[at] >> 1) ^ -(integers[at] & 1), (integers[at + 1] >> 1) ^ -(integers[at + 1] & 1)
            at += 2
            if command == 2 and dx == 0 and dy == 0:
                problem(where + ": LineTo that does not move")
            x, y = x + dx, y + dy
            if command == 1:
                parts.append([(x, y)])
            else:
                parts[-1].append((x, y))
    return parts


def check_polygon(parts, where):
    outer = None
    polygons = []  # each exterior ring with the interior rings after it
    for ring in parts:
        if len(ring) < 3:
            problem(where + ": ring of fewer than three points")
            continue
        if rings_cross([ring]):
            problem(where + ": ring that crosses itself")
        area = doubled_area(ring)
        if area > 0:
            outer = ring
            polygons.append([ring])
        elif area == 0:
            problem(where + ": ring without area")
        elif outer is None:
            problem(where + ": interior ring before any exterior ring")
        # Three vertices, each nudged off the grid so it never lies on the
        # outer ring's edges; a hole touching its outer ring may still put
        # one of them outside.
        elif sum(inside((px + 0.25, py + 0.125), outer) for px, py in ring[::max(1, len(ring) // 3)][:3]) < 2:
            problem(where + ": interior ring outside the exterior ring before it")
        else:
            polygons[-1].append(ring)
    for polygon in polygons:
        if len(polygon) > 1 and rings_cross(polygon):
            problem(where + ": rings of one polygon that cross")


def check_tile(data, where):
    names = set()
    for field, _, layer_bytes in fields(data):
        if field != 3:
            continue
        layer = fields(layer_bytes)
        by = lambda number: [value for (f, _, value) in layer if f == number]
        name = by(1)[0].decode("utf-8") if len(by(1)) == 1 else None
        if name is None or name in names:
            problem(where + ": a layer without one name, or a name twice")
            continue
        names.add(name)
        here = "%s %s" % (where, name)
        if by(15) != [2]:
            problem(here + ": version is not 2")
        keys, values = by(3), by(4)
        if len(set(keys)) != len(keys):
            problem(here + ": a key twice")
        for feature_bytes in by(2):
            feature = fields(feature_bytes)
            kind = next((v for (f, _, v) in feature if f == 3), 0)
            tags = next((packed(v) for (f, _, v) in feature if f == 2), [])
            if len(tags) % 2 or any(k >= len(keys) for k in tags[0::2]) or any(v >= len(values) for v in tags[1::2]):
                problem(here + ": tags outside the keys or values")
            parts = decode_geometry(next((packed(v) for (f, _, v) in feature if f == 4), []), kind, here)
            if kind == 2 and any(len(p) < 2 for p in parts):
                problem(here + ": line of one point")
            if kind == 3:
                check_polygon(parts, here)


def tile_id(z, x, y):
    """The tile's position on the Hilbert curve of its zoom, after the tiles of all lower zooms."""
    n, position, s = 1 << z, 0, 1 << z >> 1
    while s > 0:
        rx, ry = int(x & s > 0), int(y & s > 0)
        position += s * s * ((3 * rx) ^ ry)
        if ry == 0:
            if rx == 1:
                x, y = n - 1 - x, n - 1 - y
            x, y = y, x
        s >>= 1
    return (4 ** z - 1) // 3 + position


def directory(data):
    count, at = varint(data, 0)
    columns = []
    for _ in range(4):
        column = []
        for _ in range(count):
            value, at = varint(data, at)
            column.append(value)
        columns.append(column)
    if at != len(data):
        problem("directory: bytes after its entries")
    ids, runs, lengths, offsets = columns
    entries, tile = [], 0
    for i in range(count):
        tile += ids[i]
        if offsets[i] == 0 and i == 0:
            problem("directory: first entry continues nothing")
        offset = entries[-1][3] + entries[-1][2] if offsets[i] == 0 and entries else offsets[i] - 1
        entries.append((tile, runs[i], lengths[i], offset))
    return entries


def check_archive(archive, tiles_dir):
    if archive[:7] != b"PMTiles" or archive[7] != 3:
        problem("archive: not PMTiles version 3")
        return
    (root_at, root_length, metadata_at, metadata_length, leaves_at, leaves_length, data_at, data_length,
     addressed, entry_count, content_count) = struct.unpack_from("<11Q", archive, 8)
    clustered, internal, tile_compression = archive[96], archive[97], archive[98]
    if root_at != 127 or root_at + root_length > 16384:
        problem("archive: the header and root directory are not the first 16 KiB")
    if data_at + data_length != len(archive) or any(
            at + length > len(archive) for at, length in
            ((root_at, root_length), (metadata_at, metadata_length), (leaves_at, leaves_length))):
        problem("archive: a section lies past the end")
    if internal != 2 or tile_compression != 2 or archive[99] != 1:
        problem("archive: expected gzip directories and tiles of vector tiles")
    json.loads(gunzip(archive[metadata_at:metadata_at + metadata_length], "metadata"))

    entries = []
    for entry in directory(gunzip(archive[root_at:root_at + root_length], "root")):
        if entry[1] > 0:
            entries.append(entry)
            continue
        leaf = directory(gunzip(archive[leaves_at + entry[3]:leaves_at + entry[3] + entry[2]], "leaf"))
        if not leaf or leaf[0][0] != entry[0] or any(e[1] == 0 for e in leaf):
            problem("archive: a leaf that does not start at its pointer's id, or points further")
        entries += leaf
    for before, after in zip(entries, entries[1:]):
        if before[0] + before[1] > after[0]:
            problem("archive: entries out of order or overlapping runs")
    if len(entries) != entry_count or sum(e[1] for e in entries) != addressed or \
            len({e[3] for e in entries}) != content_count:
        problem("archive: header counts differ from the directories")
    if clustered:
        end, seen = 0, set()
        for entry in entries:
            if entry[3] not in seen:
                if entry[3] != end:
                    problem("archive: clustered, yet tile %d is not the next new content" % entry[0])
                seen.add(entry[3])
                end = entry[3] + entry[2]

    located = {}
    for tile, run, length, offset in entries:
        for i in range(run):
            located[tile + i] = archive[data_at + offset:data_at + offset + length]
    checked = 0
    for z in sorted(os.listdir(tiles_dir)):
        if not z.isdigit():
            continue
        for x in os.listdir(os.path.join(tiles_dir, z)):
            for name in os.listdir(os.path.join(tiles_dir, z, x)):
                where = "%s/%s/%s" % (z, x, name)
                raw = open(os.path.join(tiles_dir, z, x, name), "rb").read()
                check_tile(raw, where)
                stored = located.get(tile_id(int(z), int(x), int(name.split(".")[0])))
                if stored is None or gunzip(stored, where) != raw:
                    problem(where + ": not found under its tile id, or stored other bytes")
                checked += 1
    if checked != addressed:
        problem("archive: addresses %d tiles, the folder holds %d" % (addressed, checked))
    return checked


def main():
    with open(sys.argv[1], "rb") as f:
        checked = check_archive(f.read(), sys.argv[2])
    for text in problems:
        print(text)
    print("checked %d tiles" % checked)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
