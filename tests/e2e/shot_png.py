#!/usr/bin/env python3
"""Turns a screenshot of the e2e tests (xwd format, as look.py reads it; a
failed look keeps its shot with E2E_KEEP=1) into a PNG file to look at,
optionally cut to a rectangle of the screen (the window's LEFT TOP WIDTH
HEIGHT, as xdotool gives them).
    shot_png.py SHOT.xwd OUT.png [LEFT TOP WIDTH HEIGHT]
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def main():
    data = open(sys.argv[1], 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    start, bytes_per_line, order = fields[0] + fields[19] * 12, fields[12], fields[7]
    step = fields[11] // 8
    if len(sys.argv) == 7:
        left, top, width, height = (int(v) for v in sys.argv[3:7])
    else:
        left, top, width, height = 0, 0, fields[4], fields[5]
    rows = []
    for y in range(top, top + height):
        row = bytearray(b'\0')
        for x in range(left, left + width):
            at = start + y * bytes_per_line + x * step
            value = struct.unpack('<I' if order == 0 else '>I', data[at:at + 4])[0]
            row += bytes(((value >> 16) & 255, (value >> 8) & 255, value & 255))
        rows.append(bytes(row))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(sys.argv[2], 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows)))
                  + chunk(b'IEND', b''))


main()
