#!/usr/bin/env python3
# Draws the player's button, state and list pictures and its icon, and writes them as
# uncompressed BMP files beside this script (16 colours, the list pictures monochrome).
# Run it again after changing a picture; the BMP files are committed.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
BLACK, GREEN, GREY, DARK, LED, MAGENTA, WHITE = 0, 2, 7, 8, 10, 13, 15

# A 3 x 5 font for the few words on the buttons.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'C': ["011", "100", "100", "100", "011"],
    'E': ["111", "100", "110", "100", "111"], 'I': ["111", "010", "010", "010", "111"],
    'L': ["100", "100", "100", "100", "111"], 'M': ["101", "111", "111", "101", "101"],
 'P': ["110", "101", "110", "100", "100"],
    'R': ["110", "101", "110", "101", "101"], 'S': ["011", "100", "010", "001", "110"],
    'T': ["111", "010", "010", "010", "010"], '1': ["010", "110", "010", "010", "111"],
    '/': ["001", "001", "010", "100", "100"], ' ': ["000", "000", "000", "000", "000"],
}


def canvas(w, h, fill):
    return [[fill] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = c


def triangle(img, x, y, size, direction, c):
    # A solid triangle `size` pixels across pointing left or right, or up, from the box at x, y.
    if direction == 'up':
        half = size // 2
        for i in range(half + 1):
            rect(img, x + half - i, y + i, x + half + i + 1, y + i + 1, c)
        return
    for i in range(size):
        span = min(i, size - 1 - i)
        if direction == 'right':
            rect(img, x, y + i, x + span + 1, y + i + 1, c)
        else:
            rect(img, x + size // 2 - span, y + i, x + size // 2 + 1, y + i + 1, c)


def text(img, s, x, y, c, scale=1):
    for ch in s:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == '1':
                    rect(img, x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
        x += 4 * scale


def text_width(s, scale=1):
    return len(s) * 4 * scale - scale


def button(w, h, draw, disabled):
    img = canvas(w, h, GREY)
    rect(img, 0, 0, w, 1, WHITE)
    rect(img, 0, 0, 1, h, WHITE)
    rect(img, 0, h - 1, w, h, DARK)
    rect(img, w - 1, 0, w, h, DARK)
    rect(img, 1, h - 2, w - 1, h - 1, DARK)
    rect(img, w - 2, 1, w - 1, h - 1, DARK)
    draw(img, DARK if disabled else BLACK)
    return img


def centred_text(word, scale):
    def draw(img, c):
        h, w = len(img), len(img[0])
        text(img, word, (w - text_width(word, scale)) // 2, (h - 5 * scale) // 2, c, scale)
    return draw


def play_glyph(img, c):
    triangle(img, 20, 7, 17, 'right', c)


def stop_glyph(img, c):
    rect(img, 18, 8, 32, 22, c)


def pause_glyph(img, c):
    rect(img, 17, 8, 22, 22, c)
    rect(img, 28, 8, 33, 22, c)


def eject_glyph(img, c):
    triangle(img, 17, 6, 16, 'up', c)
    rect(img, 17, 19, 34, 23, c)


def pair(direction, bar=False, facing=False):
    def draw(img, c):
        if facing:
            triangle(img, 9, 5, 11, 'left', c)
            triangle(img, 23, 5, 11, 'right', c)
            return
        if direction == 'left':
            if bar:
                rect(img, 8, 5, 10, 16, c)
            triangle(img, 10, 5, 11, 'left', c)
            triangle(img, 17, 5, 11, 'left', c)
        else:
            triangle(img, 14, 5, 11, 'right', c)
            triangle(img, 21, 5, 11, 'right', c)
            if bar:
                rect(img, 30, 5, 32, 16, c)
    return draw


def scan_glyph(img, c):
    # The start of a track: a play triangle and the dots of the seconds that follow.
    triangle(img, 9, 5, 11, 'right', c)
    for x in (19, 24, 29):
        rect(img, x, 9, x + 3, 12, c)


def repeat_glyph(on):
    def draw(img, c):
        text(img, "RPT", 10, 8, c, 1)
        if on:
            rect(img, 36, 8, 41, 13, GREEN if c == BLACK else DARK)
        else:
            rect(img, 36, 8, 41, 9, c)
            rect(img, 36, 12, 41, 13, c)
            rect(img, 36, 8, 37, 13, c)
            rect(img, 40, 8, 41, 13, c)
    return draw


def state(kind):
    img = canvas(14, 14, BLACK)
    if kind == 'play':
        triangle(img, 4, 2, 11, 'right', LED)
    elif kind == 'pause':
        rect(img, 3, 3, 6, 11, LED)
        rect(img, 8, 3, 11, 11, LED)
    elif kind == 'stop':
        rect(img, 3, 3, 11, 11, LED)
    else:
        for x in (3, 6, 9):
            rect(img, x, 6, x + 2, 8, LED)
    return img


def note():
    rows = ["000110", "000111", "000101", "000100", "000100", "000100", "000100", "011100", "111100", "111100",
            "011000", "000000"]
    return [[BLACK if b == '1' else WHITE for b in r] for r in rows]


def disk():
    rows = ["000000", "011110", "111111", "110011", "110011", "111111", "111111", "110011", "110011", "111111",
            "011110", "000000"]
    return [[BLACK if b == '1' else WHITE for b in r] for r in rows]


def icon(background=MAGENTA):
    img = canvas(32, 32, background)
    for y in range(32):
        for x in range(32):
            d = (x - 15.5) ** 2 + (y - 15.5) ** 2
            if d <= 15 ** 2:
                img[y][x] = GREY if d > 13 ** 2 else (WHITE if (x + y) % 7 else 14)
            if d <= 5 ** 2:
                img[y][x] = DARK
            if d <= 2.5 ** 2:
                img[y][x] = background
    return img


def write_bmp(name, img, mono=False):
    h, w = len(img), len(img[0])
    bits = 1 if mono else 4
    palette = [(0, 0, 0), (255, 255, 255)] if mono else PALETTE
    row_bytes = ((w * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(w):
            v = img[y][x]
            if mono:
                if v == WHITE:
                    row[x // 8] |= 0x80 >> (x % 8)
            elif x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        data += row
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 2835, 2835, len(palette), 0)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(header + info + colours + data)


def main():
    big = [('play', play_glyph), ('stop', stop_glyph), ('pause', pause_glyph), ('eject', eject_glyph)]
    for name, glyph in big:
        write_bmp(name + '.bmp', button(50, 30, glyph, False))
        write_bmp(name + '1.bmp', button(50, 30, glyph, True))
    small = [('track_dn', 'track_d1', pair('left', bar=True)), ('scan', 'scan1', scan_glyph),
             ('track_up', 'track_u1', pair('right', bar=True)), ('srch_dn', 'srch_dn1', pair('left')),
             ('srch_ctl', 'srch_ct1', pair(None, facing=True)), ('srch_up', 'srch_up1', pair('right'))]
    for normal, disabled, glyph in small:
        write_bmp(normal + '.bmp', button(40, 20, glyph, False))
        write_bmp(disabled + '.bmp', button(40, 20, glyph, True))
    wide = [('timemode', 'timemod1', centred_text("TIME", 2)), ('repeat', 'repeat1', repeat_glyph(True)),
            ('repeat2', 'repeat3', repeat_glyph(False)), ('period', 'period1', centred_text("1/ALL", 1))]
    for normal, disabled, glyph in wide:
        write_bmp(normal + '.bmp', button(50, 20, glyph, False))
        write_bmp(disabled + '.bmp', button(50, 20, glyph, True))
    for kind in ('play', 'pause', 'stop', 'wait'):
        write_bmp('s' + kind + '.bmp', state(kind))
    write_bmp('note.bmp', note(), mono=True)
    write_bmp('disk.bmp', disk(), mono=True)
    write_bmp('appicon.bmp', icon())
    # The same picture for the About box's picture control, on the dialog's grey.
    write_bmp('aboutpic.bmp', icon(GREY))


if __name__ == '__main__':
    main()
