"""What velmora accepts as a series and what it refuses, with the message."""
from __future__ import annotations

import csv
import doctest
from decimal import Decimal
from fractions import Fraction
from pathlib import Path

import numpy as np
import pytest

import velmora
from conftest import samebits

ROOT = Path(__file__).resolve().parents[2]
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


# The core's message, as Python names the arguments and counts from 0.
FINITE = "the test needs finite values"

REFUSED = [
    ("2-D", lambda: velmora.bds(np.ones((4, 5))), ValueError, r"shape \(4, 5\)"),
    ("3-D", lambda: velmora.bds(np.ones((1, 1, 20))), ValueError, r"shape \(1, 1, 20\)"),
    ("a number", lambda: velmora.bds(5.0), ValueError, "single number"),
    ("NaN", lambda: velmora.bds(series(i7=np.nan)), ValueError, rf"^x\[7\] is NaN; {FINITE} \(1 of 20 are not\)$"),
    ("infinity", lambda: velmora.bds(series(i3=np.inf, i9=np.nan)), ValueError, rf"^x\[3\] is inf; {FINITE} \(2 of 20"),
    ("minus infinity", lambda: velmora.bds_test(series(i0=-np.inf)), ValueError, r"^x\[0\] is -inf"),
    ("None among numbers", lambda: velmora.bds([1.0, None] * 10), ValueError, rf"^x\[1\] is NaN; {FINITE} \(10 of 20"),
    ("masked", lambda: velmora.bds(np.ma.array(BASE, mask=[i == 4 for i in range(20)])), ValueError,
     rf"^x\[4\] is NaN; {FINITE} \(1 of 20"),
    ("masked integers", lambda: velmora.bds_test(np.ma.masked_equal(np.array(BASE), 9)), ValueError,
     rf"^x\[5\] is NaN; {FINITE} \(3 of 20"),
    ("too few for max_dim 2", lambda: velmora.bds([1.0, 2.0, 3.0]), ValueError, "^x has 3 values; max_dim = 2 needs at least 4$"),
    ("too few for max_dim 16", lambda: velmora.bds(BASE[:17], 16), ValueError, "needs at least 18"),
    ("empty", lambda: velmora.bds([]), ValueError, "^x has 0 values"),
    ("max_dim 1", lambda: velmora.bds(BASE, 1), ValueError, "^max_dim must be a whole number from 2 to 16, not 1$"),
    ("max_dim 17", lambda: velmora.bds_test(BASE, 17), ValueError, "^max_dim must be a whole number from 2 to 16, not 17$"),
    ("max_dim huge", lambda: velmora.bds_test(BASE, 10**400), ValueError, "from 2 to 16, not inf$"),
    ("max_dim float", lambda: velmora.bds(BASE, 2.0), TypeError, "^max_dim must be an integer, not float$"),
    ("max_dim bool", lambda: velmora.bds(BASE, True), TypeError, "^max_dim must be an integer, not bool$"),
    ("negative epsilon", lambda: velmora.bds(BASE, epsilon=-0.1), ValueError, r"^epsilon -0.1 is not a radius \(a finite"),
    ("NaN epsilon", lambda: velmora.bds(BASE, epsilon=np.nan), ValueError, "^epsilon nan is not a radius"),
    ("negative distance", lambda: velmora.bds(BASE, distance=-1.5), ValueError,
     "^distance -1.5 is not a multiple of the standard deviation"),
    ("distance overflows", lambda: velmora.bds([1.7e308, -1.7e308] * 10), ValueError,
     "^distance 1.5 times the standard deviation .* is inf, not a radius"),
    ("2-D radii", lambda: velmora.bds_test(BASE, eps=[[1.0]]), ValueError, "eps must be a single number or a 1-D"),
    ("epsilon a list", lambda: velmora.bds(BASE, epsilon=[1.0]), ValueError, "epsilon must be a single number"),
    ("masked radius", lambda: velmora.bds_test(BASE, eps_pairs=np.ma.array([0.5, 0.2], mask=[0, 1])), ValueError,
     "^eps_pairs nan is not a share"),
    ("permutations 1e7 + 1", lambda: velmora.bds_test(BASE, permutations=10**7 + 1), ValueError,
     "^permutations must be a whole number from 0 to 10000000, not 10000001$"),
    ("too many test calls", lambda: velmora.bds_test(BASE, eps=[1.0] * 101, permutations=10**7), ValueError,
     "^101 radii and permutations 10000000 make 1010000101 test calls, more than the 1000000000"),
    ("float permutations", lambda: velmora.bds_test(BASE, permutations=9.0), TypeError, "permutations must be an integer"),
    ("bool permutations", lambda: velmora.bds_test(BASE, permutations=True), TypeError,
     "^permutations must be an integer, not bool$"),
    ("numpy bool permutations", lambda: velmora.bds_test(BASE, permutations=np.True_), TypeError, "not bool$"),
    ("bool seed", lambda: velmora.bds_test(BASE, permutations=9, seed=True), TypeError, "^seed must be an integer, not bool$"),
    ("seed 2**64 - 1", lambda: velmora.bds_test(BASE, permutations=9, seed=2**64 - 1), ValueError,
     "^seed must be a whole number from 0 to 2147483647, not 18446744073709551616$"),
    ("eps True", lambda: velmora.bds_test(BASE, eps=True), TypeError, "^eps must be real numbers, not bool$"),
    ("eps_sd numpy True", lambda: velmora.bds_test(BASE, eps_sd=np.True_), TypeError, "^eps_sd must be real numbers, not bool$"),
    ("eps_pairs True", lambda: velmora.bds_test(BASE, eps_pairs=True), TypeError,
     "^eps_pairs must be real numbers, not bool$"),
    ("eps_range True", lambda: velmora.bds_test(BASE, eps_range=True), TypeError,
     "^eps_range must be real numbers, not bool$"),
    ("a bool among radii", lambda: velmora.bds_test(BASE, eps=[0.5, True]), TypeError, "^eps must be real numbers, not bool$"),
    ("bool array of shares", lambda: velmora.bds_test(BASE, eps_pairs=np.array([True, False])), TypeError,
     "^eps_pairs must be real numbers, not bool$"),
    ("epsilon True", lambda: velmora.bds(BASE, epsilon=True), TypeError, "^epsilon must be real numbers, not bool$"),
    ("distance True", lambda: velmora.bds(BASE, distance=True), TypeError, "^distance must be real numbers, not bool$"),
    ("a huge integer", lambda: velmora.bds([2**1100] + BASE), ValueError,
     r"^x\[0\] is too large for a double: an integer of 1101 bits$"),
    ("an integer past Python's digits", lambda: velmora.bds(BASE + [-(10**5000)]), ValueError,
     r"^x\[20\] is too large for a double: an integer of 16610 bits$"),
    ("a huge fraction", lambda: velmora.bds(BASE + [Fraction(2**1100, 3)]), ValueError,
     r"^x\[20\] is too large for a double: Fraction\(\d{21}\.\.\.\d{2}, 3\)$"),
    ("a huge radius", lambda: velmora.bds_test(BASE, eps=[1.0, 2**1100]), ValueError,
     r"^eps\[1\] is too large for a double: an integer of 1101 bits$"),
    ("words", lambda: velmora.bds(["a", "b"] * 10), TypeError, "x must be real numbers"),
    ("a string", lambda: velmora.bds("3141592653"), TypeError, "not str"),
    ("complex", lambda: velmora.bds(np.ones(20) * 1j), TypeError, "complex128"),
    ("dates", lambda: velmora.bds(np.arange(20).astype("datetime64[D]")), TypeError, "datetime64"),
    ("epsilon a string", lambda: velmora.bds(BASE, epsilon="1"), TypeError, "epsilon must be real numbers"),
]


@pytest.mark.parametrize("name,run,error,message", REFUSED, ids=[r[0] for r in REFUSED])
def test_refused(name, run, error, message):
    with pytest.raises(error, match=message):
        run()


def test_pandas_missing_values():
    pd = pytest.importorskip("pandas")
    nullable = pd.Series(BASE, dtype="Int64")
    nullable[6] = pd.NA
    for x in (nullable, [1.0, pd.NA] * 10):
        with pytest.raises(ValueError, match=rf"^x\[{6 if x is nullable else 1}\] is NaN; {FINITE}"):
            velmora.bds_test(x)


# The table of refusals that the R package's tests read as well: the same
# arguments refused with the same message of the core in both.
REFUSALS = ROOT / "tests" / "fixtures" / "refusals.csv"
SERIES = {"count": np.arange(1.0, 41.0), "wide": np.array([1.7e308, -1.7e308] * 10)}
INTEGERS = {"permutations", "seed"}


def arguments(text):
    """'name=v,v;name=v' as keyword arguments: lists, or ints for the counts."""
    out = {}
    for pair in filter(None, text.split(";")):
        name, _, values = pair.partition("=")
        numbers = [float(v) for v in values.split(",") if v]
        out[name] = int(numbers[0]) if name in INTEGERS else numbers
    return out


def shared():
    with open(REFUSALS, newline="") as f:
        return list(csv.DictReader(f))


@pytest.mark.parametrize("case", shared(), ids=lambda c: f"{c['series']}: {c['args'] or 'defaults'}")
def test_refused_as_in_r(case):
    with pytest.raises(ValueError) as caught:
        velmora.bds_test(SERIES[case["series"]], **arguments(case["args"]))
    assert str(caught.value) == case["message"]


def test_docstring_examples():
    assert doctest.testmod(velmora, raise_on_error=False).failed == 0
