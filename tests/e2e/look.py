#!/usr/bin/env python3
"""Checks what the player sees: pixels of a screenshot of the whole X screen
(xwd format) inside the game's window, at points of the 1920x1080 logical
screen mapped by the window's own scale.
    look.py SHOT.xwd LEFT TOP WIDTH HEIGHT CHECK...
A check is one of (coordinates and sizes in logical units; CONDITION is a
Python expression of r, g and b, 0..255):
    at X Y: CONDITION           the pixel at (X, Y)
    any X Y R: CONDITION        some pixel within radius R of (X, Y)
    none X Y R: CONDITION       no pixel within radius R of (X, Y)
    count X Y R N: CONDITION    at least N such pixels within radius R
    share X0 X1 Y F: CONDITION  at least the fraction F of the row Y from X0
                                to X1 (every window pixel on it)
    most X0 X1 Y N: CONDITION   at most N pixels of that row
    centre X Y W H T: CONDITION the pixels of the W x H box centred on (X, Y)
                                that match lie around its centre: the middle
                                of their extent is within T of (X, Y) in x
                                and in y
Prints every check with what it saw; exits 1 when one fails.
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

    def disc(x, y, radius):
        r = int(radius)
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= radius * radius:
                    yield x + dx, y + dy

    failed = False
    for check in sys.argv[6:]:
        where, condition = check.split(':', 1)
        condition = compile(condition.strip(), 'condition', 'eval')
        words = where.split()
        kind, x, y = words[0], float(words[1]) * sx, float(words[2]) * sy
        if kind == 'at':
            c = colour(x, y)
            ok = test(condition, c)
            seen = str(c)
        elif kind in ('any', 'none', 'count'):
            hits = sum(1 for p in disc(x, y, float(words[3]) * sx) if test(condition, colour(*p)))
            if kind == 'count':
                ok = hits >= int(words[4])
            else:
                ok = bool(hits) if kind == 'any' else not hits
            seen = '%d matching pixels' % hits
        elif kind in ('share', 'most'):
            x0, x1, row = x, float(words[2]) * sx, float(words[3]) * sy
            xs = range(int(x0), int(x1) + 1)
            hits = sum(1 for px in xs if test(condition, colour(px, row)))
            if kind == 'share':
                ok = hits >= float(words[4]) * len(xs)
            else:
                ok = hits <= int(words[4])
            seen = '%d of %d pixels' % (hits, len(xs))
        elif kind == 'centre':
            hw, hh = float(words[3]) * sx / 2, float(words[4]) * sy / 2
            xs, ys = [], []
            for py in range(int(y - hh), int(y + hh) + 1):
                for px in range(int(x - hw), int(x + hw) + 1):
                    if test(condition, colour(px, py)):
                        xs.append(px)
                        ys.append(py)
            if xs:
                # back to logical units
                dx = ((min(xs) + max(xs)) / 2.0 - x) / sx
                dy = ((min(ys) + max(ys)) / 2.0 - y) / sy
                tolerance = float(words[5])
                ok = abs(dx) <= tolerance and abs(dy) <= tolerance
                seen = 'off by (%.1f, %.1f) over %d pixels' % (dx, dy, len(xs))
            else:
                ok, seen = False, 'no matching pixels'
        else:
            ok, seen = False, 'unknown check'
        print('%s %s -> %s' % ('ok  ' if ok else 'FAIL', check, seen))
        failed = failed or not ok
    sys.exit(1 if failed else 0)


main()
