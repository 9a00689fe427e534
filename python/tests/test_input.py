"""What velmora accepts as a series and what it refuses, with the message."""
from __future__ import annotations

import doctest
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pytest

import velmora
from conftest import samebits

BASE = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4]


class ArrayLike:
    """An object that numpy converts through __array__, as a pandas Series."""

    def __init__(self, values):
        self.values = values

    def __array__(self, dtype=None):
        return np.asarray(self.values, dtype=dtype)


ACCEPTED = [
    ("list", BASE),
    ("tuple", tuple(BASE)),
    ("int32", np.array(BASE, dtype=np.int32)),
    ("uint8", np.array(BASE, dtype=np.uint8)),
    ("float32", np.array(BASE, dtype=np.float32)),
    ("float16", np.array(BASE, dtype=np.float16)),
    ("one row", np.array([BASE])),
    ("one column", np.array(BASE).reshape(-1, 1)),
    ("strided", np.array([BASE, BASE]).T[:, 0]),
    ("fractions", [Fraction(v) for v in BASE]),
    ("decimals", [Decimal(v) for v in BASE]),
    ("array protocol", ArrayLike(BASE)),
]


@pytest.mark.parametrize("name,x", ACCEPTED, ids=[a[0] for a in ACCEPTED])
def test_accepted(name, x):
    want = velmora.bds(np.array(BASE, dtype=np.float64), max_dim=3, epsilon=1.0)
    got = velmora.bds(x, max_dim=3, epsilon=1.0)
    assert samebits(got[0], want[0]) and samebits(got[1], want[1])


def test_pandas_series():
    pd = pytest.importorskip("pandas")
    want = velmora.bds(BASE, 3)
    assert samebits(velmora.bds(pd.Series(BASE, index=range(100, 120)), 3)[0], want[0])


def series(**changes):
    x = np.array(BASE, dtype=float)
    for i, v in changes.items():
        x[int(i[1:])] = v
    return x


REFUSED = [
    ("2-D", lambda: velmora.bds(np.ones((4, 5))), ValueError, r"shape \(4, 5\)"),
    ("3-D", lambda: velmora.bds(np.ones((1, 1, 20))), ValueError, r"shape \(1, 1, 20\)"),
    ("a number", lambda: velmora.bds(5.0), ValueError, "single number"),
    ("NaN", lambda: velmora.bds(series(i7=np.nan)), ValueError, r"x\[7\] is nan"),
    ("infinity", lambda: velmora.bds(series(i3=np.inf, i9=np.nan)), ValueError, r"x\[3\] is inf"),
    ("minus infinity", lambda: velmora.bds_test(series(i0=-np.inf)), ValueError, r"x\[0\] is -inf"),
    ("too few for max_dim 2", lambda: velmora.bds([1.0, 2.0, 3.0]), ValueError, "3 values; max_dim = 2 needs at least 4"),
    ("too few for max_dim 16", lambda: velmora.bds(BASE[:17], 16), ValueError, "needs at least 18"),
    ("empty", lambda: velmora.bds([]), ValueError, "0 values"),
    ("max_dim 1", lambda: velmora.bds(BASE, 1), ValueError, "max_dim must lie between 2 and 16, not 1"),
    ("max_dim 17", lambda: velmora.bds_test(BASE, 17), ValueError, "between 2 and 16, not 17"),
    ("max_dim float", lambda: velmora.bds(BASE, 2.0), TypeError, "max_dim must be an integer"),
    ("negative epsilon", lambda: velmora.bds(BASE, epsilon=-0.1), ValueError, "epsilon must be finite and zero or more"),
    ("NaN epsilon", lambda: velmora.bds(BASE, epsilon=np.nan), ValueError, "epsilon must be finite"),
    ("infinite eps", lambda: velmora.bds_test(BASE, eps=[1.0, np.inf]), ValueError, "eps must be finite"),
    ("negative distance", lambda: velmora.bds(BASE, distance=-1.5), ValueError, "distance must be finite"),
    ("negative eps_sd", lambda: velmora.bds_test(BASE, eps_sd=[1, -1]), ValueError, "eps_sd must be finite"),
    ("radius overflows", lambda: velmora.bds([1.7e308, -1.7e308] * 10), ValueError, "radius .* not finite"),
    ("no radius", lambda: velmora.bds_test(BASE, eps=[]), ValueError, "eps is empty"),
    ("2-D radii", lambda: velmora.bds_test(BASE, eps=[[1.0]]), ValueError, "eps must be"),
    ("epsilon a list", lambda: velmora.bds(BASE, epsilon=[1.0]), ValueError, "epsilon must be a single number"),
    ("negative permutations", lambda: velmora.bds_test(BASE, permutations=-1), ValueError, "permutations must lie"),
    ("float permutations", lambda: velmora.bds_test(BASE, permutations=9.0), TypeError, "permutations must be an integer"),
    ("negative seed", lambda: velmora.bds_test(BASE, permutations=9, seed=-1), ValueError, "seed must lie"),
    ("words", lambda: velmora.bds(["a", "b"] * 10), TypeError, "x must be real numbers"),
    ("a string", lambda: velmora.bds("3141592653"), TypeError, "not str"),
    ("complex", lambda: velmora.bds(np.ones(20) * 1j), TypeError, "complex128"),
    ("None among numbers", lambda: velmora.bds([1.0, None] * 10), TypeError, r"x\[1\] is NoneType"),
    ("dates", lambda: velmora.bds(np.arange(20).astype("datetime64[D]")), TypeError, "datetime64"),
    ("epsilon a string", lambda: velmora.bds(BASE, epsilon="1"), TypeError, "epsilon must be real numbers"),
]


@pytest.mark.parametrize("name,run,error,message", REFUSED, ids=[r[0] for r in REFUSED])
def test_refused(name, run, error, message):
    with pytest.raises(error, match=message):
        run()


def test_docstring_examples():
    assert doctest.testmod(velmora, raise_on_error=False).failed == 0
