#!/usr/bin/env python3
"""Writes the R package's stored values: the bundled sunspot series
(velmora/data/sunactivity.R, from examples/sunspots.csv) and the command-line
program's results for a table of seeded series (tests/fixtures/ at the top
of the tree, which the package's configure copies into its tests), which the
package's tests must match bit for bit when the program is not there;
frame.csv there is the long table that R's as.data.frame and Python's
to_frame must both give.

    r/fixtures.py build/default/velmora

Numbers are stored as hexadecimal floats, which R reads back exactly."""
import csv
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def hexof(v):
    if math.isnan(v):
        return "NaN"
    if math.isinf(v):
        return "Inf" if v > 0 else "-Inf"
    return v.hex()


def series(kind, n, rng):
    if kind == "gauss":
        return [rng.gauss(0, 1) for _ in range(n)]
    if kind == "ties":
        return [float(round(2 * rng.gauss(0, 1))) for _ in range(n)]
    if kind == "cauchy":
        return [math.tan(math.pi * (rng.random() - 0.5)) for _ in range(n)]
    if kind == "logistic":
        x, out = rng.random(), []
        for _ in range(n):
            x = 3.9 * x * (1 - x)
            out.append(x)
        return out
    if kind == "integer":
        return [float(rng.randrange(10)) for _ in range(n)]
    if kind == "huge":
        return [1e300 * rng.gauss(0, 1) for _ in range(n)]
    if kind == "tiny":
        return [1e-300 * rng.gauss(0, 1) for _ in range(n)]
    if kind == "constant":
        return [3.5] * n
    raise ValueError(kind)


# case, kind, n, m, eps (series' units), eps_sd, permutations, seed
CASES = [
    (1, "gauss", 40, 5, "", "1.5", 0, 1),
    (2, "gauss", 300, 16, "", "0.5,1,2", 0, 1),
    (3, "ties", 80, 4, "0,1,2", "", 0, 1),
    (4, "gauss", 4, 2, "", "1.5", 0, 1),
    (5, "gauss", 18, 16, "1", "", 0, 1),
    (6, "cauchy", 120, 6, "", "1", 0, 1),
    (7, "logistic", 200, 5, "", "0.5,1.5", 0, 1),
    (8, "integer", 60, 3, "1", "", 0, 1),
    (9, "gauss", 30, 3, "0", "", 0, 1),
    (10, "constant", 10, 3, "", "1.5", 0, 1),
    (11, "huge", 50, 3, "", "1", 0, 1),
    (12, "tiny", 50, 4, "", "1.5", 0, 1),
    (13, "gauss", 50, 4, "", "1.5", 49, 7),
    (14, "ties", 40, 3, "0.5,1", "", 19, 12345),
    (15, "sunspots", 309, 6, "", "0.5,1.5", 9, 2),
]


def run(program, path, m, eps, epssd, perms, seed):
    cmd = [program, "-m", str(m), "-f", "csv", "-c", "1"]
    cmd += ["-e", eps] if eps else ["-s", epssd]
    if perms:
        cmd += ["-p", str(perms), "--seed", str(seed)]
    out = subprocess.run(cmd + [path], check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(out.splitlines()))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fixtures.py PATH-TO-THE-velmora-PROGRAM")
    program = sys.argv[1]
    rng = random.Random(20240514)
    os.makedirs(FIXTURES, exist_ok=True)
    with open(os.path.join(FIXTURES, "cases.csv"), "w", newline="") as fc, \
         open(os.path.join(FIXTURES, "series.csv"), "w", newline="") as fs, \
         open(os.path.join(FIXTURES, "results.csv"), "w", newline="") as fr, \
         tempfile.TemporaryDirectory() as tmp:
        cases, values, results = csv.writer(fc), csv.writer(fs), csv.writer(fr)
        cases.writerow(["case", "kind", "m", "eps", "eps_sd", "permutations", "seed"])
        values.writerow(["case", "x"])
        results.writerow(["case", "eps", "m", "stat", "p_value", "perm_p_value"])
        for case, kind, n, m, eps, epssd, perms, seed in CASES:
            cases.writerow([case, kind, m, eps, epssd, perms, seed])
            if kind == "sunspots":
                # the package's data set sunactivity, against the program
                # reading the csv itself
                path = os.path.join(tmp, "x.txt")
                with open(os.path.join(ROOT, "examples", "sunspots.csv")) as f:
                    rows = list(csv.reader(f))[1:]
                with open(path, "w") as f:
                    f.write("".join(r[1] + "\n" for r in rows))
            else:
                x = series(kind, n, rng)
                path = os.path.join(tmp, "x.txt")
                with open(path, "w") as f:
                    f.write("".join(repr(v) + "\n" for v in x))
                values.writerows([case, v.hex()] for v in x)
            for row in run(program, path, m, eps, epssd, perms, seed):
                perm = hexof(float(row["perm_pvalue"])) if perms else "NA"
                results.writerow([case, hexof(float(row["eps"])), row["m"], hexof(float(row["stat"])),
                                  hexof(float(row["pvalue"])), perm])
    sunspots(program)
    frame(program)


# The long table's columns as R's as.data.frame names them, from the
# program's csv fields; both packages' tests hold their tables to it.
FRAME = [("eps", "eps"), ("eps_sd", "eps_sd"), ("m", "m"), ("statistic", "stat"), ("p.value", "pvalue"),
         ("perm.p.value", "perm_pvalue"), ("c1", "c1"), ("cm", "cm"), ("k", "k"), ("raw.stat", "raw_stat"),
         ("std.err", "std_err"), ("eps.kind", None), ("eps.given", "eps_sd")]


def frame(program):
    """The sunspot series' table at two radii with permutations
    (fixtures/frame.csv)."""
    cmd = [program, "-m", "4", "-s", "1,1.5", "-p", "19", "--seed", "3", "-f", "csv", "-c", "SUNACTIVITY",
           os.path.join(ROOT, "examples", "sunspots.csv")]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    with open(os.path.join(FIXTURES, "frame.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow([name for name, _ in FRAME])
        for row in csv.DictReader(out.splitlines()):
            w.writerow(["sd" if field is None else row[field] if field == "m" else hexof(float(row[field]))
                        for _, field in FRAME])


def sunspots(program):
    """The data file, in tenths divided by 10: each value the nearest double
    to its decimal text, as the program reads it."""
    with open(os.path.join(ROOT, "examples", "sunspots.csv")) as f:
        rows = list(csv.reader(f))[1:]
    assert [int(r[0]) for r in rows] == list(range(1700, 1700 + len(rows)))
    tenths = []
    for _, v in rows:
        whole, _, frac = v.partition(".")
        assert len(frac) <= 1
        tenths.append(int(whole) * 10 + int(frac or 0))
        assert tenths[-1] / 10 == float(v)
    body = ",\n".join("  " + ", ".join(str(t) for t in tenths[i:i + 12]) for i in range(0, len(tenths), 12))
    with open(os.path.join(HERE, "velmora", "data", "sunactivity.R"), "w") as f:
        f.write("# Yearly mean sunspot numbers 1700 to 2008 (examples/sunspots.csv of the\n"
                "# velmora sources), in tenths divided by 10: each value is the nearest\n"
                "# double to its decimal text, as a correctly rounded reading gives it.\n"
                "sunactivity <- stats::ts(c(\n" + body + "\n) / 10, start = 1700)\n")


if __name__ == "__main__":
    main()
