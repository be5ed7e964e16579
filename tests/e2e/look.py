#!/usr/bin/env python3
"""Checks what the player sees: pixels of a screenshot of the whole X screen
(xwd format) inside the game's window, at points of the 1920x1080 logical
screen mapped by the window's own scale.
    look.py SHOT.xwd LEFT TOP WIDTH HEIGHT CHECK...
A check is "at X Y: CONDITION" (the pixel at logical (X, Y)), or "any X Y R:
CONDITION" / "none X Y R: CONDITION" (some / no pixel within logical radius R
of (X, Y)). CONDITION is a Python expression of r, g and b (0..255).
Prints every check with the colour it saw; exits 1 when one fails.
"""
import struct
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    start, bytes_per_line, order = fields[0] + fields[19] * 12, fields[12], fields[7]
    step = fields[11] // 8
    left, top, width, height = (int(v) for v in sys.argv[2:6])
    sx, sy = width / 1920.0, height / 1080.0

    def colour(x, y):
        x = min(max(int(x), 0), width - 1)
        y = min(max(int(y), 0), height - 1)
        at = start + (top + y) * bytes_per_line + (left + x) * step
        value = struct.unpack('<I' if order == 0 else '>I', data[at:at + 4])[0]
        return (value >> 16) & 255, (value >> 8) & 255, value & 255

    def test(condition, c):
        return eval(condition, {}, {'r': c[0], 'g': c[1], 'b': c[2]})

    failed = False
    for check in sys.argv[6:]:
        where, condition = check.split(':', 1)
        words = where.split()
        kind, x, y = words[0], float(words[1]) * sx, float(words[2]) * sy
        if kind == 'at':
            c = colour(x, y)
            ok = test(condition, c)
            seen = str(c)
        else:
            radius = float(words[3]) * sx
            hits = []
            r = int(radius)
            for dy in range(-r, r + 1):
                for dx in range(-r, r + 1):
                    if dx * dx + dy * dy <= radius * radius and test(condition, colour(x + dx, y + dy)):
                        hits.append((dx, dy))
            ok = bool(hits) if kind == 'any' else not hits
            seen = '%d matching pixels' % len(hits)
        print('%s %s -> %s' % ('ok  ' if ok else 'FAIL', check, seen))
        failed = failed or not ok
    sys.exit(1 if failed else 0)


main()
