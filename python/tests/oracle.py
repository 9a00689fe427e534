"""The BDS statistic counted from its definitions, pair by pair: the
integrals in double arithmetic step for step as the module forms them (the
same floats, bit for bit), and the statistic both in the module's own
order and exactly, in rational arithmetic from the integer counts."""
from __future__ import annotations

import bisect
from fractions import Fraction

import numpy as np

F = np.float64


def integrals(x: list[float], maxm: int, eps: float) -> tuple[F, list]:
    """K and C(1) ... C(maxm) over the first N = n - maxm + 1 points:
    c[1] = C(1), c[m] = C(m)."""
    return floats(*counts(x, maxm, eps), maxm)


def counts(x: list[float], maxm: int, eps: float) -> tuple[int, int, int, list[int]]:
    """N, S1, S2 and the close pairs t[m] of every dimension, as integers."""
    n = len(x)
    N = n - maxm + 1
    s1 = s2 = 0
    for i in range(N):
        # the point itself, and every other measured point within eps
        g = 1 + sum(1 for j in range(N) if j != i and abs(x[i] - x[j]) <= eps)
        s1 += g
        s2 += g * g
    pairs = [0] * (maxm + 1)
    for i in range(N):
        for j in range(i + 1, N):
            # the pair is close in dimension m when its first m coordinates are
            run = 0
            while run < maxm and abs(x[i + run] - x[j + run]) <= eps:
                run += 1
            for m in range(1, run + 1):
                pairs[m] += 1
    return N, s1, s2, pairs


def floats(N: int, s1: int, s2: int, pairs: list[int], maxm: int) -> tuple[F, list]:
    """K and C(1) ... C(maxm) as the module forms them from the counts."""
    Nd = F(N)
    with np.errstate(all="ignore"):
        k = ((F(s2) - Nd) - F(3 * (s1 - N))) / ((Nd - 2.0) * ((Nd - 1.0) * Nd))
        c = [None, F(s1 - N) / ((Nd - 1.0) * Nd)]
        for m in range(2, maxm + 1):
            t = F(pairs[m])
            c.append((t + t) / (Nd * (Nd - 1.0)))
    return k, c


def power(x: F, n: int) -> F:
    r = F(1)
    for _ in range(n):
        r = r * x
    return r


def statistic(c1: F, cm: F, k: F, m: int, N: int) -> F:
    """W(m) = (C(m) - C(1)^m) / sqrt(sigma(m)^2 / N) with
    sigma(m)^2 = 4 [K^m + 2 sum_j K^(m-j) C(1)^(2j) + (m-1)^2 C(1)^(2m) - m^2 K C(1)^(2m-2)]."""
    with np.errstate(all="ignore"):
        s = F(0)
        for j in range(1, m):
            s = (2 * power(k, m - j)) * power(c1, 2 * j) + s
        a, b, d = power(k, m), power(c1, 2 * m), power(c1, 2 * m - 2)
        p, q = F((m - 1) * (m - 1)), F(m * m)
        t = p * b
        t = t + a
        t = t - (q * k) * d
        t = t + s
        t = t * 4
        v = t / F(N)
        return (cm - power(c1, m)) / np.sqrt(v)


def bds(x: list[float], maxm: int, eps: float) -> list[F]:
    """W(2) ... W(maxm) in the module's own order of double operations."""
    k, c = integrals(x, maxm, eps)
    N = len(x) - maxm + 1
    return [statistic(c[1], c[m], k, m, N) for m in range(2, maxm + 1)]


def exact(N: int, s1: int, s2: int, t: int, m: int) -> float:
    """W(m) from the counts in rational arithmetic, rounded to a double at
    the end; NaN where the variance is zero or negative (or N < 3)."""
    from fractions import Fraction
    from decimal import Decimal, getcontext
    if N < 3:
        return float("nan")
    P = N * (N - 1)
    c1 = Fraction(s1 - N, P)
    k = Fraction(s2 - N - 3 * (s1 - N), P * (N - 2))
    cm = Fraction(2 * t, P)
    v = 4 * (k**m + 2 * sum(k ** (m - j) * c1 ** (2 * j) for j in range(1, m))
             + (m - 1) ** 2 * c1 ** (2 * m) - m * m * k * c1 ** (2 * m - 2))
    if v <= 0:
        return float("nan")
    raw = cm - c1**m
    if raw == 0:
        return 0.0
    getcontext().prec = 60
    w2 = raw * raw * N / v
    w = (Decimal(w2.numerator) / Decimal(w2.denominator)).sqrt()
    return float(w) if raw > 0 else -float(w)


def agrees(stat, x: list[float], maxm: int, eps: float) -> bool:
    """Whether the module's W(2) ... W(maxm) are the statistic as built:
    the module's own order bit for bit where that lies within 5e-10 of the
    exact value, otherwise within 1e-12 of it; NaN exactly where the exact
    variance vanishes."""
    N, s1, s2, pairs = counts(x, maxm, eps)
    plain = bds(x, maxm, eps)
    for m, got in zip(range(2, maxm + 1), np.atleast_1d(stat)):
        want = exact(N, s1, s2, pairs[m], m)
        if np.isnan(want):
            if not np.isnan(got):
                return False
            continue
        p = float(plain[m - 2])
        if abs(p - want) <= 5e-10 * abs(want):
            if not (np.float64(got).tobytes() == np.float64(p).tobytes()):
                return False
        elif not abs(float(got) - want) <= 1e-12 * abs(want):
            return False
    return True


def samplesd(x: list[float]) -> float:
    """The sample standard deviation, divisor n - 1: the mean, then the sum
    of squared deviations, each a plain loop in doubles."""
    mean = 0.0
    for v in x:
        mean += v
    mean /= len(x)
    ss = 0.0
    for v in x:
        ss += (v - mean) * (v - mean)
    return float(np.sqrt(ss / (len(x) - 1)))


def pairsradius(x: list[float], N: int, share: float) -> float:
    """The least distance |x_i - x_j| between two of the first N points at
    which the count k of their N (N - 1) / 2 pairs within it makes
    k / pairs >= share, both taken as doubles, by brute force over every
    pair."""
    distances = sorted(abs(x[i] - x[j]) for i in range(N) for j in range(i + 1, N))
    return min(d for d in distances if bisect.bisect_right(distances, d) / len(distances) >= share)
