#!/usr/bin/env python3
"""Checks raw mode-1 sectors of a CD image the way a drive does when it reads them: the sync
pattern, the mode byte, the EDC (a bitwise CRC over bytes 0-2063 with the polynomial
(x^16+x^15+x^2+1)(x^16+x^2+x+1)) and both Reed-Solomon parity sets, whose two syndromes must be
zero. Usage: check_cd_sectors.py FILE.bin FIRST COUNT [OFFSET]; prints 'ok COUNT' or the first
bad sector and exits 1."""
import struct
import sys

SYNC = b"\x00" + b"\xff" * 10 + b"\x00"


def gf_tables():
    exp, log = [0] * 512, [0] * 256
    x = 1
    for i in range(255):
        exp[i] = x
        log[x] = i
        x <<= 1
        if x & 0x100:
            x ^= 0x11D
    for i in range(255, 512):
        exp[i] = exp[i - 255]
    return exp, log


EXP, LOG = gf_tables()


def edc(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ (0xD8018001 if crc & 1 else 0)
    return crc


def syndromes_zero(codeword):
    s0 = s1 = 0
    n = len(codeword)
    for i, c in enumerate(codeword):
        s0 ^= c
        if c:
            s1 ^= EXP[LOG[c] + (n - 1 - i)]
    return s0 == 0 and s1 == 0


def check(sector):
    if sector[:12] != SYNC:
        return "sync"
    if sector[15] != 1:
        return "mode"
    if struct.unpack_from("<I", sector, 2064)[0] != edc(sector[:2064]):
        return "EDC"
    body = sector[12:]
    for j in range(86):
        if not syndromes_zero([body[j + 86 * k] for k in range(26)]):
            return "P parity %d" % j
    for n in range(52):
        at = (n >> 1) * 86 + (n & 1)
        word = []
        for _ in range(43):
            word.append(body[at])
            at = (at + 88) % 2236
        word += [body[2236 + n], body[2236 + 52 + n]]
        if not syndromes_zero(word):
            return "Q parity %d" % n
    return None


def main(path, first, count, offset=0):
    with open(path, "rb") as f:
        for s in range(first, first + count):
            f.seek(offset + s * 2352)
            problem = check(f.read(2352))
            if problem:
                print("sector %d: %s" % (s, problem))
                sys.exit(1)
    print("ok %d" % count)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 0)
