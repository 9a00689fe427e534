"""Times a panel: bds_test of a 2-D array (its columns spread over the
threads) against a loop of bds_test over the columns, and against one
series' one-thread time.  Run by hand; prints the figures (medians of
several runs) for the two panel sizes:

    python3 bench/panelbench.py [threads]     (default: every processor)

  500 series of n = 1,000, max_dim 5, 999 permutations each;
  1,000 series of n = 2,000, max_dim 5, no permutations, beside its
  ideal: one series' one-thread time x 1,000 / processors.
The panel's numbers are checked against the loop's, bit for bit.
"""
from __future__ import annotations

import os
import statistics
import sys
import time

import numpy as np

import velmora


def timed(f, repeats):
    times, out = [], None
    for _ in range(repeats):
        start = time.perf_counter()
        out = f()
        times.append(time.perf_counter() - start)
    return statistics.median(times), out


def same(panel, loop) -> bool:
    return all(np.array_equal(p.stat.view(np.uint64), q.stat.view(np.uint64))
               and (p.perm_pvalue is None or np.array_equal(p.perm_pvalue, q.perm_pvalue))
               for p, q in zip(panel.results, loop))


def case(series, n, permutations, repeats, loops):
    x = np.random.default_rng(7).standard_normal((n, series))
    kw = {"max_dim": 5, "permutations": permutations}
    panel_s, panel = timed(lambda: velmora.bds_test(x, **kw), repeats)
    loop_s, loop = timed(lambda: [velmora.bds_test(x[:, k].copy(), **kw) for k in range(series)], loops)
    print(f"{series} series of n = {n:,}, max_dim 5, {permutations} permutations:")
    print(f"  panel  {panel_s:8.3f} s   (median of {repeats})")
    print(f"  loop   {loop_s:8.3f} s   (median of {loops})")
    print(f"  same bits as the loop: {same(panel, loop)}")
    return x, panel_s


def main():
    if len(sys.argv) > 1:
        os.environ["VELMORA_THREADS"] = sys.argv[1]
    cores = velmora._core.threads()
    print(f"threads: {cores}")
    case(500, 1000, 999, 3, 1)
    x, panel_s = case(1000, 2000, 0, 7, 3)
    os.environ["VELMORA_THREADS"] = "1"
    one_s, _ = timed(lambda: [velmora.bds_test(x[:, k].copy(), max_dim=5) for k in range(50)], 5)
    ideal = one_s / 50 * 1000 / cores
    print(f"  one series on one thread: {one_s / 50 * 1e3:.3f} ms; ideal {ideal:.4f} s, "
          f"target 2 x ideal = {2 * ideal:.4f} s; panel / ideal = {panel_s / ideal:.2f}")


if __name__ == "__main__":
    main()
