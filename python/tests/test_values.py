"""W from velmora against the command-line program and the definition
oracle, bit for bit, and the shapes of what comes back."""
from __future__ import annotations

import csv
from pathlib import Path

import numpy as np
import pytest

import oracle
import velmora
from conftest import samebits

SUNSPOTS = Path(__file__).resolve().parents[2] / "examples" / "sunspots.csv"


def normal(seed, n, decimals=None):
    x = np.random.default_rng(seed).standard_normal(n)
    return np.round(x, decimals) if decimals is not None else x


def integers(seed, n, top):
    return np.random.default_rng(seed).integers(0, top, n).astype(float)


def logistic(n):
    x = [0.3]
    for _ in range(n - 1):
        x.append(3.9 * x[-1] * (1 - x[-1]))
    return np.array(x)


def sunspots():
    with open(SUNSPOTS) as f:
        return np.array([float(r["SUNACTIVITY"]) for r in csv.DictReader(f)])


# (name, series, max_dim, "eps" or "sd", radius or multiple)
CASES = [
    ("normal", normal(1, 200), 5, "sd", 1.5),
    ("normal, max_dim 16", normal(2, 120), 16, "sd", 1.0),
    ("normal, max_dim 2", normal(3, 150), 2, "sd", 1.5),
    ("sparse pairs", normal(4, 400), 5, "sd", 0.05),
    ("dense pairs", normal(5, 300), 4, "sd", 2.5),
    ("ties at one decimal, eps on a tie", normal(6, 150, 1), 4, "eps", 0.3),
    ("integers, distance equal to eps", integers(7, 100, 5), 3, "eps", 1.0),
    ("eps 0 with ties", integers(8, 80, 3), 6, "eps", 0.0),
    ("eps 0 without ties", normal(9, 50), 2, "eps", 0.0),
    ("every pair close", normal(10, 40), 3, "eps", 100.0),
    ("smallest n, max_dim 2", normal(11, 4), 2, "sd", 1.5),
    ("smallest n, max_dim 16", normal(12, 18), 16, "sd", 1.5),
    ("constant series", np.full(30, 2.5), 3, "sd", 1.5),
    ("logistic map", logistic(300), 8, "sd", 0.5),
    ("sunspots", sunspots(), 5, "sd", 1.5),
]


def call(x, max_dim, kind, r):
    if kind == "eps":
        return velmora.bds(x, max_dim=max_dim, epsilon=r)
    return velmora.bds(x, max_dim=max_dim, distance=r)


@pytest.mark.parametrize("name,x,max_dim,kind,r", CASES, ids=[c[0] for c in CASES])
def test_program_and_oracle(program, name, x, max_dim, kind, r):
    rows = program.csv(x, "-m", str(max_dim), "-e" if kind == "eps" else "-s", repr(r))
    assert [row["m"] for row in rows] == list(range(2, max_dim + 1))
    stat, pvalue = call(x, max_dim, kind, r)
    assert samebits(np.atleast_1d(stat), [row["stat"] for row in rows])
    assert samebits(np.atleast_1d(pvalue), [row["p_value"] for row in rows])
    eps = rows[0]["eps"]
    test = velmora.bds_test(x, max_dim, **({"eps": r} if kind == "eps" else {"eps_sd": r}))
    assert samebits(test.eps, eps)
    assert samebits(test.stat, np.atleast_1d(stat))
    k, c = oracle.integrals([float(v) for v in x], max_dim, eps)
    assert samebits(test.k, k) and samebits(test.c1, c[1]) and samebits(test.cm, c[2:])
    assert oracle.agrees(stat, [float(v) for v in x], max_dim, eps)


@pytest.mark.parametrize("max_dim", [2, 3, 16])
def test_bds_shapes(max_dim):
    x = normal(20, 100)
    stat, pvalue = velmora.bds(x, max_dim=max_dim)
    shape = () if max_dim == 2 else (max_dim - 1,)
    for a in (stat, pvalue):
        assert isinstance(a, np.ndarray) and a.dtype == np.float64 and a.shape == shape
    assert np.all((pvalue > 0) & (pvalue <= 1))


@pytest.mark.parametrize("max_dim", [2, 5])
def test_bds_test_shapes(max_dim):
    x = normal(21, 100)
    one = velmora.bds_test(x, max_dim, eps=0.8, permutations=5)
    for a in (one.stat, one.pvalue, one.perm_pvalue, one.cm):
        assert a.dtype == np.float64 and a.shape == (max_dim - 1,) and not a.flags.writeable
    assert all(isinstance(v, float) for v in (one.eps, one.c1, one.k))
    assert one.eps_sd is None and (one.n, one.points, one.max_dim) == (100, 100 - max_dim + 1, max_dim)

    radii = [0.5, 1.0, 1.5]
    many = velmora.bds_test(x, max_dim, eps=radii)
    assert many.perm_pvalue is None
    assert many.stat.shape == many.pvalue.shape == many.cm.shape == (3, max_dim - 1)
    assert many.eps.shape == many.c1.shape == many.k.shape == (3,)
    for row, e in enumerate(radii):
        alone = velmora.bds_test(x, max_dim, eps=e)
        assert samebits(many.stat[row], alone.stat) and samebits(many.cm[row], alone.cm)
        assert samebits(many.c1[row], alone.c1) and samebits(many.k[row], alone.k)


def test_multiples_of_sd():
    x = normal(22, 100)
    test = velmora.bds_test(x, 3, eps_sd=[1.0, 2.0])
    assert samebits(test.eps_sd, [1.0, 2.0])
    assert samebits(test.stat[1], velmora.bds(x, 3, epsilon=test.eps[1])[0])
    assert samebits(test.stat[0], velmora.bds(x, 3, distance=1.0)[0])


def test_repr_is_a_table():
    test = velmora.bds_test(normal(23, 100), 3, eps_sd=1.5, permutations=9, seed=4)
    text = repr(test)
    assert text.startswith("BdsResult(n=100, max_dim=3, points=98, permutations=9, seed=4)")
    lines = text.splitlines()
    assert len(lines) == 4 and lines[1].split() == ["eps", "eps_sd", "m", "stat", "pvalue", "perm"]
    assert f"{test.stat[1]:.4f}" in lines[3] and f"{test.eps:.6g}" in lines[2]
