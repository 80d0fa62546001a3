#!/usr/bin/env python3
"""Lists a tape cartridge image on its own, from the image layout alone: one line per file
between marks with its record count, record sizes and the type word of its first record."""
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    files = []
    current = None
    while pos + 4 <= len(data):
        (word,) = struct.unpack_from("<I", data, pos)
        pos += 4
        if word in (0x00000000, 0x70000001, 0xE0000001):
            files.append(current or {"records": 0, "bytes": 0, "first": None})
            current = None
            continue
        if word == 0xFFFFFFFE:
            continue
        if word == 0xFFFFFFFF:
            break
        kind, length = word >> 28, word & 0x0FFFFFFF
        body = data[pos:pos + length]
        pos += length + (length & 1) + 4
        if kind == 1:
            continue
        if current is None:
            current = {"records": 0, "bytes": 0, "first": struct.unpack_from("<H", body, 10)[0]}
        current["records"] += 1
        current["bytes"] += length
    if current is not None:
        files.append(current)
    for f in files:
        first = "none" if f["first"] is None else "%04X" % f["first"]
        print("file records=%d bytes=%d first=%s" % (f["records"], f["bytes"], first))


if __name__ == "__main__":
    main(sys.argv[1])
