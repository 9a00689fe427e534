#!/usr/bin/env python3
"""Writes the table of radii by share of pairs that the C++, Python and R
tests all read (tests/fixtures/pairshares.csv): small integer and rounded
series, the decimal shares 0.05 ... 0.95, and for each the radius the rule
gives, brute force over every pair: the least distance |x_i - x_j| of two
of the N = n - m + 1 measured points at which the count k of pairs within
it makes k / pairs >= share, both taken as doubles.

    r/pairshares.py

Every number is written as its shortest decimal, which every reader parses
back to the same double."""
import bisect
import csv
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "tests", "fixtures", "pairshares.csv")
SHARES = ["0.05", "0.1", "0.15", "0.2", "0.25", "0.3", "0.35", "0.4", "0.45", "0.5",
          "0.55", "0.6", "0.65", "0.7", "0.75", "0.8", "0.85", "0.9", "0.95"]


def uniforms(n, start):
    """The minimal standard generator, as the R tests' helper has it."""
    s, out = start, []
    for _ in range(n):
        s = (16807 * s) % 2147483647
        out.append(s / 2147483647)
    return out


def radius(points, share):
    d = sorted(abs(points[i] - points[j]) for i in range(len(points)) for j in range(i + 1, len(points)))
    return min(v for v in d if bisect.bisect_right(d, v) / len(d) >= share)


def shown(v):
    return str(int(v)) if v == int(v) else repr(v)


SERIES = [
    ("doubling gaps", 2, [0, 1, 3, 7, 15, 31]),
    ("1 to 21", 2, list(range(1, 22))),
    ("integer ties", 3, [math.floor(u * 10) for u in uniforms(40, 11)]),
    ("two decimals", 2, [round(math.sin(k), 2) for k in range(1, 51)]),
    ("one decimal", 4, [round(3 * math.cos(0.7 * k), 1) for k in range(1, 65)]),
]

with open(OUT, "w", newline="") as f:
    out = csv.writer(f, lineterminator="\n")
    out.writerow(["series", "m", "x", "shares", "eps"])
    for name, m, x in SERIES:
        points = [float(v) for v in x[:len(x) - m + 1]]
        eps = [radius(points, float(s)) for s in SHARES]
        out.writerow([name, m, " ".join(shown(v) for v in x), " ".join(SHARES), " ".join(shown(e) for e in eps)])
