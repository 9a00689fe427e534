"""Fixtures: the command-line program (its path in VELMORA_CLI) run on a
series, and a comparison of doubles bit for bit."""
from __future__ import annotations

import csv
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest


def samebits(a, b) -> bool:
    """Equal as doubles bit for bit, or both NaN."""
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    if a.shape != b.shape:
        return False
    both = np.isnan(a) & np.isnan(b)
    return bool(np.all(both | (a.view(np.uint64) == b.view(np.uint64))))


class Program:
    def __init__(self, path: str, tmp: Path):
        self.path = path
        self.tmp = tmp

    def run(self, *args: str) -> str:
        done = subprocess.run([self.path, *args], capture_output=True, text=True, check=True)
        return done.stdout

    def csv(self, x, *args: str) -> list[dict]:
        """The rows of `velmora -f csv ARGS` on the series x, every field
        but m read back as a double."""
        path = self.tmp / "series.txt"
        path.write_text("".join(f"{float(v)!r}\n" for v in x))
        rows = list(csv.DictReader(self.run("-f", "csv", *args, str(path)).splitlines()))
        return [{k: int(v) if k == "m" else float(v) if v else None for k, v in r.items()} for r in rows]


@pytest.fixture
def program(tmp_path) -> Program:
    path = os.environ.get("VELMORA_CLI")
    if not path:
        pytest.skip("VELMORA_CLI names no command-line program")
    return Program(path, tmp_path)
