#!/usr/bin/env python3
"""How often 5 % BDS tests reject on i.i.d. normal series: the asymptotic
p-values against the permutation p-values, by series length.

    scripts/size.py [--velmora build/release/velmora] [--reps 1000]

Runs the command-line program on seeded series (eps = 1.5 sd, M = 5,
B = 199 reorderings) and prints the share of p-values of 0.05 or less for each
dimension, with its binomial standard error."""
import argparse
import concurrent.futures
import math
import random
import subprocess


def pvalues(velmora, n, seed, B):
    rng = random.Random(seed)
    series = "".join("%.17g\n" % rng.gauss(0, 1) for _ in range(n))
    args = [velmora, "-f", "csv", "-m", "5", "-s", "1.5", "--seed", str(seed + 1)]
    if B:
        args += ["-p", str(B)]
    out = subprocess.run(args, input=series, capture_output=True, text=True, check=True).stdout
    rows = [line.split(",") for line in out.splitlines()[1:]]
    return [(float(r[4]), float(r[5]) if B else math.nan) for r in rows]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--velmora", default="build/release/velmora")
    ap.add_argument("--reps", type=int, default=1000)
    ap.add_argument("--lengths", default="200,1000")
    ap.add_argument("--permutations", type=int, default=199)
    ap.add_argument("--jobs", type=int, default=6)
    a = ap.parse_args()
    print("n      m   asymptotic        permutation (B = %d)   series: %d" % (a.permutations, a.reps))
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for n in map(int, a.lengths.split(",")):
            runs = list(pool.map(lambda s: pvalues(a.velmora, n, 1000003 * n + s, a.permutations), range(a.reps)))
            se = 100 * math.sqrt(0.05 * 0.95 / a.reps)
            for m in range(2, 6):
                asym = 100 * sum(r[m - 2][0] <= 0.05 for r in runs) / a.reps
                perm = 100 * sum(r[m - 2][1] <= 0.05 for r in runs) / a.reps
                print("%-6d %d   %5.1f %% (+-%.1f)   %5.1f %%" % (n, m, asym, se, perm))


if __name__ == "__main__":
    main()
