"""What velmora shares with the command-line program beyond W: the version
and the permutation p-values of one seed."""
from __future__ import annotations

import re
from pathlib import Path

import numpy as np

import velmora
from conftest import samebits

ROOT = Path(__file__).resolve().parents[2]


def test_version(program):
    project = re.search(r"project\(velmora VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    assert velmora.__version__ == project.group(1)
    assert program.run("--version").split() == ["velmora", velmora.__version__]


def test_permutation_pvalues(program):
    x = np.random.default_rng(30).standard_normal(150)
    rows = program.csv(x, "-m", "4", "-s", "1,1.5", "-p", "40", "--seed", "7")
    test = velmora.bds_test(x, 4, eps_sd=[1.0, 1.5], permutations=40, seed=7)
    assert samebits(test.perm_pvalue.reshape(-1), [r["perm_pvalue"] for r in rows])
    assert samebits(test.stat.reshape(-1), [r["stat"] for r in rows])
    other = velmora.bds_test(x, 4, eps_sd=[1.0, 1.5], permutations=40, seed=8)
    assert samebits(other.stat, test.stat) and not samebits(other.perm_pvalue, test.perm_pvalue)
