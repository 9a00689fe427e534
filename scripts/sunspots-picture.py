#!/usr/bin/env python3
"""Makes docs/sunspots.png, the README's picture: the Python example's
plot() of the bundled sunspot series, and prints the table it shows.

    build/default/python/venv/bin/python scripts/sunspots-picture.py

(any Python with velmora and matplotlib installed)."""
import csv
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import velmora  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]


def main():
    with open(ROOT / "examples" / "sunspots.csv") as f:
        x = [float(row["SUNACTIVITY"]) for row in csv.DictReader(f)]
    r = velmora.bds_test(x, eps_sd=[1.0, 1.5, 2.0], permutations=999)
    print(r)
    ax = r.plot()
    ax.figure.set_size_inches(6, 3.75)
    ax.figure.tight_layout()
    ax.figure.savefig(ROOT / "docs" / "sunspots.png", dpi=80, metadata={"Software": None})


if __name__ == "__main__":
    main()
