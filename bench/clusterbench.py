"""Times velmora.distributed.bds_test on a LocalCluster of single-threaded
worker processes against velmora.bds_test's threaded call on the same
machine, then puts the measured rate on paper for larger series and
clusters.  Run by hand; prints the figures.

    python3 bench/clusterbench.py [n] [workers]     (default n = 2,000,000, 15 workers;
                                                      max_dim 5, eps = 1 sd)
"""
from __future__ import annotations

import logging
import sys
import time

import numpy as np

import velmora
import velmora.distributed as vd
from velmora import _core

MAXDIM = 5
EPS_SD = 1.0
REPEATS = 2


def seconds(call) -> tuple[float, object]:
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def samebits(a, b) -> bool:
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return bool(np.all(a.view(np.uint64) == b.view(np.uint64)))


def paper(rate: float, setup: float, n0: int, cores: int, ranges: int) -> None:
    """Time = pairs / (rate x cores) + the setup of each task (a sort of
    the whole series, scaled as n log n) times the ranges per core."""
    print(f"\non paper, from {rate:.3g} pairs per second per core and a setup of {setup:.3g} s per task "
          f"at n = {n0:,} (scaled as n log n), {ranges} ranges per core:")
    print(f"{'n':>12} {'cores':>6} {'pairs':>10} {'counting':>10} {'setup':>8} {'total':>10}")
    for n in (10**7, 10**8):
        pairs = n * (n - 1) / 2
        for p in (100, 1000):
            count = pairs / (rate * p)
            extra = ranges * setup * (n * np.log(n)) / (n0 * np.log(n0))
            print(f"{n:>12,} {p:>6} {pairs:>10.3g} {count:>9.0f}s {extra:>7.0f}s {count + extra:>9.0f}s")
    print(f"(this machine's {cores} cores, threaded: n = 1e7 in {1e7 * (1e7 - 1) / 2 / (rate * cores):.0f} s)")


def main() -> None:
    n = int(float(sys.argv[1])) if len(sys.argv) > 1 else 2_000_000
    workers = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    import distributed

    x = np.random.default_rng(1).standard_normal(n)
    N = n - MAXDIM + 1
    pairs = N * (N - 1) / 2
    cores = _core.threads()
    print(f"n = {n:,}, max_dim = {MAXDIM}, eps = {EPS_SD} sd; {cores} cores; "
          f"load average before: {open('/proc/loadavg').read().split()[0]}")

    # the two calls in turn, twice, so that a change in the machine's load
    # falls on both
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address=":0", silence_logs=logging.CRITICAL) as cluster, \
            distributed.Client(cluster, set_as_default=False) as client:
        vd.bds_test(x[:1000], MAXDIM, client=client)  # imports velmora on every worker
        times = []
        for turn in range(REPEATS):
            local, want = seconds(lambda: velmora.bds_test(x, MAXDIM, eps_sd=EPS_SD))
            spread, got = seconds(lambda: vd.bds_test(x, MAXDIM, eps_sd=EPS_SD, client=client))
            same = samebits(got.stat, want.stat) and samebits(got.cm, want.cm) and samebits(got.k, want.k)
            print(f"turn {turn + 1}: local threaded call {local:6.2f} s ({pairs / (local * cores):.3g} pairs/s/core); "
                  f"{workers} single-threaded workers {spread:6.2f} s ({pairs / (spread * workers):.3g} pairs/s/core, "
                  f"{vd.RANGES * workers} ranges); ratio {spread / local:.2f}; same bits: {same}")
            times.append((local, spread))
    local, spread = (sum(t) / REPEATS for t in zip(*times))
    print(f"mean: local {local:.2f} s, cluster {spread:.2f} s, ratio {spread / local:.2f}")

    setup, _ = seconds(lambda: _core.rowcounts(x, MAXDIM, float(want.eps), 0, 0, 1))
    paper(pairs / (spread * workers), setup, n, cores, vd.RANGES)


if __name__ == "__main__":
    main()
