"""Times velmora.bds against the n x n approach, written here from the
definitions with numpy: the distance matrix of every pair, its indicator
matrix of floats, and the indicator of dimension m as the product of m
shifted copies.  Run by hand; prints the figures.

    python3 bench/pybench.py [n ...]      (default n = 5000; max_dim 5, eps 1.5 sd)
"""
from __future__ import annotations

import json
import math
import subprocess
import sys
import time

import numpy as np

MAXDIM = 5
REPEATS = 5


def nbyn(x: np.ndarray, max_dim: int, eps: float) -> np.ndarray:
    """W(2) ... W(max_dim) through n x n matrices."""
    n = len(x)
    N = n - max_dim + 1
    close = (np.abs(x[:, None] - x[None, :]) <= eps).astype(np.float64)
    g = close[:N, :N].sum(axis=1)
    s1, s2 = g.sum(), (g * g).sum()
    k = ((s2 - N) - 3 * (s1 - N)) / ((N - 2.0) * ((N - 1.0) * N))
    c1 = (s1 - N) / ((N - 1.0) * N)
    both = close[:N, :N].copy()
    w = []
    for m in range(2, max_dim + 1):
        both *= close[m - 1:m - 1 + N, m - 1:m - 1 + N]
        t = (both.sum() - N) / 2
        cm = (t + t) / (N * (N - 1.0))
        s = sum(2 * k ** (m - j) * c1 ** (2 * j) for j in range(1, m))
        var = 4 * (k ** m + s + (m - 1) ** 2 * c1 ** (2 * m) - m * m * k * c1 ** (2 * m - 2))
        w.append((cm - c1 ** m) / math.sqrt(var / N))
    return np.array(w)


def peak() -> int:
    """The peak resident memory of this process so far, in bytes."""
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:")) * 1024


def measure(which: str, n: int) -> dict:
    """Median seconds and peak memory of one approach, in this process."""
    import velmora

    x = np.random.default_rng(1).standard_normal(n)
    eps = 1.5 * float(np.std(x, ddof=1))
    run = (lambda: velmora.bds(x, MAXDIM, epsilon=eps)[0]) if which == "velmora" else (lambda: nbyn(x, MAXDIM, eps))
    base = peak()
    times, w = [], None
    for _ in range(REPEATS):
        t0 = time.perf_counter()
        w = run()
        times.append(time.perf_counter() - t0)
    return {"seconds": sorted(times)[REPEATS // 2], "memory": peak() - base, "w": [float(v) for v in w]}


def main() -> None:
    if len(sys.argv) > 2 and sys.argv[1] == "--one":
        print(json.dumps(measure(sys.argv[2], int(sys.argv[3]))))
        return
    sizes = [int(a) for a in sys.argv[1:]] or [5000]
    print(f"max_dim {MAXDIM}, eps = 1.5 sd, median of {REPEATS} calls; memory: growth of the peak resident size")
    print(f"{'n':>7}  {'velmora':>10}  {'n x n':>10}  {'ratio':>7}  {'velmora mem':>11}  {'n x n mem':>10}  {'max |dW|':>9}")
    for n in sizes:
        got = {}
        for which in ("velmora", "nbyn"):
            out = subprocess.run([sys.executable, __file__, "--one", which, str(n)], capture_output=True, text=True)
            got[which] = json.loads(out.stdout) if out.returncode == 0 else None
        v, b = got["velmora"], got["nbyn"]
        if v is None:
            sys.exit("velmora is not installed for this Python (pip install --no-build-isolation .)")
        if b is None:
            print(f"{n:>7}  {v['seconds'] * 1e3:>8.2f}ms  {'failed':>10}  {'':>7}  {v['memory'] / 1e6:>9.1f}MB")
            continue
        dw = max(abs(p - q) for p, q in zip(v["w"], b["w"]))
        print(f"{n:>7}  {v['seconds'] * 1e3:>8.2f}ms  {b['seconds']:>9.3f}s  {b['seconds'] / v['seconds']:>7.0f}"
              f"  {v['memory'] / 1e6:>9.1f}MB  {b['memory'] / 1e6:>8.0f}MB  {dw:>9.1e}")


if __name__ == "__main__":
    main()
