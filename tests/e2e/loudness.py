#!/usr/bin/env python3
"""The loudness of a stretch of a recording that SDL's disk audio driver made
(16-bit signed stereo samples at 44.1 kHz, as the game opens its device):
the root mean square of the samples between two byte offsets, 0 for silence.
    loudness.py RECORDING FROM TO
"""
import array
import math
import sys


def main():
    start, end = int(sys.argv[2]) & ~3, int(sys.argv[3]) & ~3
    with open(sys.argv[1], 'rb') as f:
        f.seek(start)
        data = f.read(max(0, end - start))
    samples = array.array('h')
    samples.frombytes(data[:len(data) & ~1])
    if sys.byteorder == 'big':
        samples.byteswap()
    square = sum(s * s for s in samples) / len(samples) if samples else 0
    print('%.1f' % math.sqrt(square))


main()
