#!/usr/bin/env python3
"""Lists a SIMH-format tape image as a reader that follows the extended format's classes would:
one line per object, 'record LENGTH', 'tapemark', 'bad LENGTH' or 'end'; private and reserved
records and markers are passed over. Exits 1 at a record whose length words differ."""
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    while pos + 4 <= len(data):
        (word,) = struct.unpack_from("<I", data, pos)
        cls, length = word >> 28, word & 0x0FFFFFFF
        if word == 0xFFFFFFFF:
            break
        if word == 0xFFFEFFFF:
            pos += 2
            continue
        if word == 0x00000000:
            print("tapemark")
            pos += 4
            continue
        if word == 0x80000000:
            print("bad 0")
            pos += 4
            continue
        if cls in (0x7, 0xF):
            pos += 4
            continue
        end = pos + 4 + length + (length & 1)
        if end + 4 > len(data) or struct.unpack_from("<I", data, end)[0] != word:
            print("damaged record at %d" % pos)
            sys.exit(1)
        if cls == 0:
            print("record %d" % length)
        elif cls == 8:
            print("bad %d" % length)
        pos = end + 4
    print("end")


if __name__ == "__main__":
    main(sys.argv[1])
