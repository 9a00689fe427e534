#!/usr/bin/env python3
"""The expected statistics of tests/unit/bdsstat_test.cpp, exact from the counts.

For each series case: the seeded series of tests/support/seeded.h, rebuilt here by
the same integer arithmetic and the same double sums; its counts over the
N = n - M + 1 measured points by brute force (numpy comparisons of every
pair); then, from the integer counts alone, as fractions,

    C(1) = (S1 - N) / (N (N - 1)),  K = (S2 - N - 3 (S1 - N)) / (N (N - 1) (N - 2)),
    C(m) = 2 t[m] / (N (N - 1)),
    V    = 4 [K^m + 2 sum_{j=1}^{m-1} K^(m-j) C(1)^(2j) + (m-1)^2 C(1)^(2m) - m^2 K C(1)^(2m-2)],
    W^2  = (C(m) - C(1)^m)^2 N / V,

and W = sign(C(m) - C(1)^m) sqrt(W^2) to 17 digits (nan where V <= 0).
The count cases skip the series: their counts are made from a stated
configuration of neighbour counts.

Prints the two C++ tables, run as `python3 tests/support/exact_stat.py` (numpy
needed): the rows after the first comment are seriescases in
tests/unit/bdsstat_test.cpp, those after the second countcases.
"""
import textwrap
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy as np

MASK = (1 << 64) - 1


class Rng:
    """tests/support/seeded.h's generator."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        return float(self.next() >> 11) * 2.0**-53

    def normal(self):
        s = 0.0
        for _ in range(12):
            s += self.uniform()
        return s - 6

    def below(self, k):
        return self.next() % k


def series(kind, seed, n):
    rng = Rng(seed)
    if kind == "normal":
        return [rng.normal() for _ in range(n)]
    if kind == "tied":
        return [0.5 * (rng.below(9) - 4) for _ in range(n)]
    if kind == "flat":  # 40 zeros, then 0.5, 10, 20, 30
        return [0.0] * (n - 4) + [0.5, 10.0, 20.0, 30.0]
    if kind == "pairs":  # 0, 0, 10, 10, 20, 20, ...
        return [10.0 * (i // 2) for i in range(n)]
    raise ValueError(kind)


def counts(x, M, eps):
    """N, S1, S2 and t[2 ... M] over the first N = n - M + 1 points."""
    x = np.array(x)
    n = len(x)
    N = n - M + 1
    close = np.abs(x[:, None] - x[None, :]) <= eps
    np.fill_diagonal(close, True)  # a point counts itself
    g = close[:N, :N].sum(axis=1).astype(object)
    s1, s2 = int(sum(g)), int(sum(v * v for v in g))
    t = []
    hist = close[:N, :N].copy()
    for m in range(2, M + 1):
        hist &= close[m - 1 : m - 1 + N, m - 1 : m - 1 + N]
        t.append(int(np.triu(hist, 1).sum()))
    return N, s1, s2, t


def exactw(N, s1, s2, tm, m):
    P = N * (N - 1)
    c1 = Fraction(s1 - N, P)
    k = Fraction(s2 - N - 3 * (s1 - N), P * (N - 2))
    cm = Fraction(2 * tm, P)
    v = k**m + 2 * sum(k ** (m - j) * c1 ** (2 * j) for j in range(1, m)) + (m - 1) ** 2 * c1 ** (2 * m)
    v = 4 * (v - m * m * k * c1 ** (2 * m - 2))
    if v <= 0:
        return "nan_"
    raw = cm - c1**m
    w2 = raw * raw * N / v
    getcontext().prec = 60
    w = (Decimal(w2.numerator) / Decimal(w2.denominator)).sqrt()
    if raw < 0:
        w = -w
    return f"{w:.16e}"


SERIES = [
    # kind, seed, n, M, eps: radii of 0.5 - 2 sd, then 4 - 7 sd
    ("normal", 21, 300, 5, 0.5),
    ("normal", 22, 500, 4, 1.0),
    ("normal", 23, 400, 8, 2.0),
    ("tied", 24, 300, 5, 1.0),
    ("tied", 4, 274, 10, 0.0),  # nine values equally likely: K close to C(1)^2
    ("normal", 3, 1000, 5, 4.0),
    ("normal", 3, 1000, 5, 5.0),
    ("normal", 1, 1000, 5, 6.0),
    ("normal", 2, 1000, 5, 6.0),
    ("normal", 3, 500, 5, 6.0),
    ("normal", 3, 1000, 5, 7.0),
    ("normal", 3, 500, 8, 7.0),
    ("normal", 1, 1000, 5, 7.0),
    ("tied", 25, 400, 5, 3.5),
    ("flat", 0, 44, 5, 1.0),
    ("pairs", 0, 200, 4, 1.0),
]


def configured(N, d, M, tfn):
    """Counts from the neighbour counts d (value, how many points) and
    t[m] = tfn(m, t1)."""
    s1 = N + sum(v * k for v, k in d)
    s2 = sum((v + 1) ** 2 * k for v, k in d)
    return N, s1, s2, [tfn(m, (s1 - N) // 2) for m in range(2, M + 1)]


COUNTS = [
    # one close pair among a million points: C(1) = 2e-12, K = 0
    ("one pair in 10^6", configured(10**6, [(1, 2), (0, 10**6 - 2)], 16, lambda m, t1: 0)),
    # 3,000,000 points, 10 of them each not close to one other
    ("five far pairs in 3e6", configured(3 * 10**6, [(3 * 10**6 - 2, 10), (3 * 10**6 - 1, 3 * 10**6 - 10)], 6,
                                         lambda m, t1: t1 - 5 * (m - 1))),
    # 3,000,001 points, each not close to two others: K < C(1)^2
    ("every point far from two", configured(3 * 10**6 + 1, [(3 * 10**6 - 2, 3 * 10**6 + 1)], 6,
                                            lambda m, t1: t1 - (3 * 10**6 + 1) * (m - 1) - 7 * (m - 1))),
]


def row(values):
    return "{" + ", ".join(values) + "}"


def line(text):
    """One table row as it sits in the C++ file, wrapped at 120 columns."""
    return textwrap.fill(text, width=120, initial_indent=" " * 4, subsequent_indent=" " * 8,
                         break_long_words=False, break_on_hyphens=False)


def main():
    print("/* kind, seed, n, M, eps; S1, S2, t[2 ... M]; W(2) ... W(M) */")
    for kind, seed, n, M, eps in SERIES:
        N, s1, s2, t = counts(series(kind, seed, n), M, eps)
        w = [exactw(N, s1, s2, t[m - 2], m) for m in range(2, M + 1)]
        print(line(f'{{"{kind}", {seed}, {n}, {M}, {eps}, {s1}, {s2}, {row(map(str, t))}, {row(w)}}},'))
    print("/* what; N, S1, S2 high and low 64 bits, t[2 ... M]; W(2) ... W(M) */")
    for what, (N, s1, s2, t) in COUNTS:
        w = [exactw(N, s1, s2, t[m - 2], m) for m in range(2, len(t) + 2)]
        print(line(f'{{"{what}", {N}, {s1}, {s2 >> 64}u, {s2 & MASK}u, {row(map(str, t))}, {row(w)}}},'))


if __name__ == "__main__":
    main()
