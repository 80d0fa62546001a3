#!/usr/bin/env python3
"""Turns X11 bitmap fonts (PCF, from the Debian packages xfonts-75dpi and xfonts-base)
into the compiled-in font table font_data.cpp.

Run once by hand after changing the face list; its output is committed, so the build
needs neither the packages nor this script.  Licences: the 75dpi sans faces are
Copyright 1984-1989, 1994 Adobe Systems Incorporated and 1988, 1994 Digital Equipment
Corporation, distributed with permission to use, copy, modify and sell (notice kept in
font_data.cpp); the misc fixed faces are in the public domain.

    python3 make_fonts.py > font_data.cpp
"""
import gzip
import struct
import sys

FACES = [
    # (table name, PCF file, weight[, "embolden"])
    ("sans8", "75dpi/helvR08-ISO8859-1", 400),
    ("sans10", "75dpi/helvR10-ISO8859-1", 400),
    ("sans12", "75dpi/helvR12-ISO8859-1", 400),
    ("sans14", "75dpi/helvR14-ISO8859-1", 400),
    ("sans18", "75dpi/helvR18-ISO8859-1", 400),
    ("sansBold8", "75dpi/helvB08-ISO8859-1", 700),
    ("sansBold10", "75dpi/helvB10-ISO8859-1", 700),
    ("sansBold12", "75dpi/helvB12-ISO8859-1", 700),
    ("sansBold14", "75dpi/helvB14-ISO8859-1", 700),
    ("sansBold18", "75dpi/helvB18-ISO8859-1", 700),
    ("sansBold24", "75dpi/helvB24-ISO8859-1", 700),
    ("fixed6x13", "misc/6x13", 400),
    ("fixed8x13", "misc/8x13", 400),
    ("fixed8x16", "misc/8x16", 400),
    ("fixedBold6x13", "misc/6x13B", 700),
    ("fixedBold8x13", "misc/8x13B", 700),
    # No bold of this size is packaged: made from the regular face as Windows made bold, each
    # stroke doubled one pixel to the right within the cell.
    ("fixedBold8x16", "misc/8x16", 700, "embolden"),
]
ROOT = "/usr/share/fonts/X11/"


def read_pcf(path):
    data = gzip.open(ROOT + path + ".pcf.gz").read()
    assert data[:4] == b"\x01fcp"
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        t, fmt, size, off = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[t] = (fmt, off)

    def table(t):
        fmt, off = tables[t]
        (f2,) = struct.unpack_from("<i", data, off)
        e = ">" if f2 & 4 else "<"
        return f2, off + 4, e

    # properties
    f, p, e = table(1)
    (n,) = struct.unpack_from(e + "i", data, p)
    p += 4
    props = []
    for i in range(n):
        no, isstr, val = struct.unpack_from(e + "ibi", data, p)
        props.append((no, isstr, val))
        p += 9
    p += (4 - (n & 3)) & 3
    (ssize,) = struct.unpack_from(e + "i", data, p)
    p += 4
    strings = data[p:p + ssize]

    def s(o):
        return strings[o:strings.index(b"\0", o)].decode()
    properties = {s(no): (s(v) if isstr else v) for no, isstr, v in props}

    # metrics
    f, p, e = table(4)
    metrics = []
    if f & 0x100:
        (n,) = struct.unpack_from(e + "h", data, p)
        p += 2
        for i in range(n):
            m = [b - 0x80 for b in data[p:p + 5]]
            metrics.append(m)
            p += 5
    else:
        (n,) = struct.unpack_from(e + "i", data, p)
        p += 4
        for i in range(n):
            metrics.append(list(struct.unpack_from(e + "hhhhh", data, p)))
            p += 12

    # bitmaps
    f, p, e = table(8)
    (n,) = struct.unpack_from(e + "i", data, p)
    p += 4
    offsets = struct.unpack_from(e + "%di" % n, data, p)
    p += 4 * n
    p += 16
    bits = data[p:]
    pad = 1 << (f & 3)
    msb_bit = bool(f & 8)
    msb_byte = bool(f & 4)
    unit = 1 << ((f >> 4) & 3)

    def glyph_rows(i):
        lsb, rsb, width, asc, desc = metrics[i][:5]
        w = rsb - lsb
        stride = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for r in range(asc + desc):
            row = bytearray(bits[offsets[i] + r * stride: offsets[i] + (r + 1) * stride])
            if unit > 1 and msb_bit != msb_byte:
                for u in range(0, len(row), unit):
                    row[u:u + unit] = row[u:u + unit][::-1]
            v = 0
            for x in range(w):
                byte = row[x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msb_bit else (byte >> (x % 8)) & 1
                if bit:
                    v |= 1 << x
            rows.append(v)
        return rows

    # encodings
    f, p, e = table(32)
    min2, max2, min1, max1, default = struct.unpack_from(e + "hhhhh", data, p)
    p += 10
    cnt = (max2 - min2 + 1) * (max1 - min1 + 1)
    idx = struct.unpack_from(e + "%dH" % cnt, data, p)
    enc = {}
    for c in range(min2, max2 + 1):
        g = idx[c - min2]
        if g != 0xFFFF:
            enc[c] = g
    f, p, e = table(256 if 256 in tables else 2)
    asc, desc = struct.unpack_from(e + "ii", data, p + 8)
    properties.setdefault("FONT_ASCENT", asc)
    properties.setdefault("FONT_DESCENT", desc)
    return properties, metrics, glyph_rows, enc


def emit(name, path, weight, out, embolden=False):
    props, metrics, rows_of, enc = read_pcf(path)
    ascent = props["FONT_ASCENT"]
    descent = props["FONT_DESCENT"]
    height = ascent + descent
    pixel = props.get("PIXEL_SIZE", height)
    glyphs = []
    default = enc.get(ord("?"))
    for c in range(32, 256):
        g = enc.get(c, default if c >= 0xA0 or c < 0x7F else None)
        if g is None:
            g = default
        lsb, rsb, width, asc, desc = metrics[g][:5]
        cell = [0] * height
        for r, v in enumerate(rows_of(g)):
            y = ascent - asc + r
            if 0 <= y < height:
                shifted = v << lsb if lsb >= 0 else v >> -lsb
                cell[y] = shifted & 0xFFFFFFFF
        if embolden:
            cell = [(v | (v << 1)) & ((1 << width) - 1) for v in cell]
        glyphs.append((width, cell))
    widths = [w for w, _ in glyphs]
    fixed = len(set(widths)) == 1
    # The average width Windows reports is that of the lower-case letters weighted as in
    # English text; the width of "x" is the period's usual stand-in.
    avg = glyphs[ord("x") - 32][0]
    out.append("const uint32_t %sBits[] = {" % name)
    for w, cell in glyphs:
        out.append("    " + ", ".join("0x%x" % v for v in cell) + ",")
    out.append("};")
    out.append("const uint8_t %sWidths[] = {" % name)
    for i in range(0, len(widths), 16):
        out.append("    " + ", ".join(str(w) for w in widths[i:i + 16]) + ",")
    out.append("};")
    return (name, height, ascent, descent, height - pixel if height > pixel else 0, avg,
            max(widths), weight, fixed)


def main():
    out = []
    faces = []
    for name, path, weight, *how in FACES:
        faces.append(emit(name, path, weight, out, "embolden" in how))
    print("// Generated by make_fonts.py from X11 bitmap fonts; do not edit.")
    print("//")
    print("// The sans faces: Copyright 1984-1989, 1994 Adobe Systems Incorporated.")
    print("// Copyright 1988, 1994 Digital Equipment Corporation.")
    print("// Permission to use, copy, modify, distribute and sell this software and its")
    print("// documentation for any purpose and without fee is hereby granted, provided that")
    print("// the above copyright notices appear in all copies and that both those copyright")
    print("// notices and this permission notice appear in supporting documentation, and that")
    print("// the names of Adobe Systems and Digital Equipment Corporation not be used in")
    print("// advertising or publicity pertaining to distribution of the software without")
    print("// specific, written prior permission.  Adobe Systems and Digital Equipment")
    print("// Corporation make no representations about the suitability of this software for")
    print("// any purpose.  It is provided \"as is\" without express or implied warranty.")
    print("// The fixed faces are in the public domain.")
    print('#include "platform/win/fonts/font_data.h"')
    print()
    print("namespace win::fonts {")
    print("namespace {")
    print()
    for line in out:
        print(line)
    print()
    print("}  // namespace")
    print()
    print("const BitmapFace faces[] = {")
    for (name, height, ascent, descent, leading, avg, maxw, weight, fixed) in faces:
        print('    {"%s", %d, %d, %d, %d, %d, %d, %d, %s, %sBits, %sWidths},' % (
            name, height, ascent, descent, leading, avg, maxw, weight,
            "true" if fixed else "false", name, name))
    print("};")
    print("const int faceCount = %d;" % len(faces))
    print()
    print("}  // namespace win::fonts")


main()
