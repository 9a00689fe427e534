#!/usr/bin/env python3
"""Our erfc (stat/erfc.cpp) against mpmath's at 200 bits: the error in
units in the last place of the true value, at most 1 everywhere, printed.

The arguments are those of the p-values, x = |W| / sqrt(2) rounded to
double, for |W| from 0 to 40 (where erfc underflows to 0): evenly spaced,
dense near 0 (down to the least subnormal), around the switch from the
series to the continued fraction (x = 2.5), and in the tail through the
subnormal results; then seeded random ones.  The unit at a value v is the
spacing of doubles at |v| (2^-1074 among the subnormals).

    erfc.py VALUES   (VALUES: reads one x per line, prints erfc(x) in %a)
"""
import math
import random
import subprocess
import sys

try:
    import mpmath
except ImportError:
    print('erfc.py: no mpmath (python3-mpmath) for the reference: skipped')
    sys.exit(77)

mpmath.mp.prec = 200


def unit(v):
    """The spacing of doubles at the real v: 2^(e - 52) for v in [2^e, 2^(e+1))."""
    v = abs(v)
    if v < mpmath.mpf(2) ** -1022:
        return mpmath.mpf(2) ** -1074
    return mpmath.mpf(2) ** (int(mpmath.floor(mpmath.log(v, 2))) - 52)


def arguments():
    ws = [40 * i / 4000 for i in range(4001)]
    ws += [10 ** (-300 + 300 * i / 1500) for i in range(1501)]
    ws += [5e-324, 2.2e-308, 1e-17, 1.49e-8]
    ws += [2.5 * math.sqrt(2) + (i - 200) * 1e-4 for i in range(401)]
    ws += [36 + i / 1000 for i in range(3001)]
    ws += [37.5 + i / 2000 for i in range(2401)]  # the subnormal results
    rng = random.Random(20270102)
    ws += [rng.uniform(0, 40) for _ in range(2000)]
    xs = sorted({w / math.sqrt(2) for w in ws})
    xs += [math.nextafter(2.5, 0), 2.5, math.nextafter(2.5, 3)]
    return xs


def main():
    xs = arguments()
    text = ''.join(x.hex() + '\n' for x in xs)
    out = subprocess.run([sys.argv[1]], input=text, capture_output=True, text=True, check=True).stdout.split()
    assert len(out) == len(xs), (len(out), len(xs))
    worst, where = 0, 0.0
    for x, got in zip(xs, out):
        true = mpmath.erfc(mpmath.mpf(x))
        err = abs(mpmath.mpf(float.fromhex(got)) - true) / unit(true)
        if err > worst:
            worst, where = err, x
    print(f'{len(xs)} arguments, |W| from 0 to 40: the largest error {float(worst):.5f} ulp, '
          f'at x = {where!r} (|W| = {where * math.sqrt(2):.6g})')
    if worst > 1:
        print('FAIL: more than 1 unit in the last place')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
