"""Fitted models tested by what they carry, through small stand-ins for
statsmodels' and arch's results (neither package is needed): the numbers
are those of the residuals, or log(std_resid**2), passed by hand, and the
result says what was tested.  And missing="trim": only the ends."""
from __future__ import annotations

import numpy as np
import pytest

import velmora
from conftest import samebits

RNG = np.random.default_rng(32)
E = RNG.standard_normal(320)
Z = RNG.standard_normal(300)


class Fit:
    """Whatever a results object carries, as attributes."""

    def __init__(self, **carried):
        self.__dict__.update(carried)


def same(a, b) -> bool:
    return all(samebits(getattr(a, f), getattr(b, f)) for f in ("stat", "pvalue", "cm", "k", "eps"))


# A state-space fit's first residual far from the rest, as SARIMAX's is.
BURNT = np.r_[316.0, E[1:]]

FITS = [
    # (name, the fit, log_squared, what is tested by hand, transform, burn_in)
    ("state space, burn-in", Fit(resid=BURNT, loglikelihood_burn=13), True, BURNT[13:], "resid", 13),
    ("regression, no burn-in", Fit(resid=E), True, E, "resid", 0),
    ("burn-in of numpy's int", Fit(resid=BURNT, loglikelihood_burn=np.int64(1)), True, BURNT[1:], "resid", 1),
    ("GARCH, log z^2", Fit(std_resid=Z, resid=3 * Z), True, np.log(Z ** 2), "log(std_resid**2)", 0),
    ("GARCH, z itself", Fit(std_resid=Z, resid=3 * Z), False, Z, "std_resid", 0),
    ("std_resid None: resid", Fit(std_resid=None, resid=E), True, E, "resid", 0),
]


@pytest.mark.parametrize("name, fit, log_squared, by_hand, transform, burn_in", FITS, ids=[f[0] for f in FITS])
def test_fit_is_its_residuals(name, fit, log_squared, by_hand, transform, burn_in):
    got = velmora.bds_test(fit, 3, permutations=9, log_squared=log_squared)
    want = velmora.bds_test(by_hand, 3, permutations=9)
    assert same(got, want) and samebits(got.perm_pvalue, want.perm_pvalue)
    assert (got.transform, got.burn_in, got.n) == (transform, burn_in, len(by_hand))
    assert want.transform is None and want.burn_in == 0
    assert f"tested: {transform} of the fit" in repr(got)
    assert (f"{burn_in} start-up values of the fit dropped" in repr(got)) == (burn_in > 1)
    assert "tested:" not in repr(want)
    stat, p = velmora.bds(fit, 3, log_squared=log_squared)
    assert samebits(stat, want.stat) and samebits(p, want.pvalue)


def test_pandas_residuals_keep_their_name():
    pd = pytest.importorskip("pandas")
    resid = pd.Series(BURNT, index=pd.date_range("2000-01", periods=len(BURNT), freq="MS"), name="co2")
    got = velmora.bds_test(Fit(resid=resid, loglikelihood_burn=13), 3)
    assert same(got, velmora.bds_test(BURNT[13:], 3))
    assert got.series == "co2" and "series 'co2'; resid of the fit; 13 start-up" in repr(got)
    logged = velmora.bds_test(Fit(std_resid=pd.Series(Z, name="z")), 3)
    assert same(logged, velmora.bds_test(np.log(Z ** 2), 3)) and logged.series == "z"
    # a DataFrame with a column named resid is data, not a fit
    frame = pd.DataFrame({"resid": E})
    assert velmora.bds_test(frame, 3).transform is None


HINT = r"a fitted model's results are tested through their \.resid \(or \.std_resid\)"

REFUSED = [
    ("an object without residuals", lambda: velmora.bds_test(Fit(params=[1.0])), TypeError,
     rf"^x must be a series of real numbers, not Fit; {HINT}$"),
    ("bds too", lambda: velmora.bds(object()), TypeError, rf"not object; {HINT}$"),
    ("fits in a list", lambda: velmora.bds_test([Fit(resid=E)] * 20), TypeError,
     rf"^x must hold real numbers; x\[0\] is Fit .*; {HINT}$"),
    ("words", lambda: velmora.bds_test(np.array(["a"] * 20)), TypeError, rf"not <U1 values; {HINT}$"),
    ("a burn-in that is not a count", lambda: velmora.bds_test(Fit(resid=E, loglikelihood_burn=1.5)), ValueError,
     "^the fit's loglikelihood_burn must be a whole number of start-up values, not 1.5$"),
    ("log_squared not a bool", lambda: velmora.bds_test(Fit(std_resid=Z), log_squared=1), TypeError,
     "^log_squared must be True or False, not int$"),
    ("a zero z: log(0)", lambda: velmora.bds_test(Fit(std_resid=np.r_[Z[:9], 0.0, Z[10:]])), ValueError,
     r"^x\[9\] is -inf; the test needs finite values \(1 of 300 are not\)$"),
    ("missing neither", lambda: velmora.bds_test(E, missing="drop"), ValueError,
     "^missing must be 'refuse' or 'trim', not 'drop'$"),
    ("missing not a string", lambda: velmora.bds(E, missing=None), ValueError, "not None$"),
]


@pytest.mark.parametrize("name, run, error, message", REFUSED, ids=[r[0] for r in REFUSED])
def test_refused(name, run, error, message):
    with pytest.raises(error, match=message):
        run()


NAN = np.nan
TRIMS = [
    # (name, the series, leading and trailing values dropped)
    ("leading", np.r_[NAN, NAN, E[:60]], (2, 0)),
    ("trailing", np.r_[E[:60], NAN], (0, 1)),
    ("both", np.r_[NAN, E[:60], NAN, NAN, NAN], (1, 3)),
    ("none", E[:60], (0, 0)),
]


@pytest.mark.parametrize("name, x, dropped", TRIMS, ids=[t[0] for t in TRIMS])
def test_trim_drops_only_the_ends(name, x, dropped):
    got = velmora.bds_test(x, 3, missing="trim", permutations=9)
    want = velmora.bds_test(E[:60], 3, permutations=9)
    assert same(got, want) and samebits(got.perm_pvalue, want.perm_pvalue)
    assert got.trimmed == dropped and got.n == 60
    assert (f"missing values dropped: {dropped[0]} at the start, {dropped[1]} at the end" in repr(got)) == any(dropped)
    assert samebits(velmora.bds(x, 3, missing="trim")[0], want.stat)


def test_trim_keeps_a_gap_refused():
    x = np.r_[NAN, NAN, E[:30], NAN, E[30:60], NAN]
    with pytest.raises(ValueError, match=r"^x\[32\] is NaN; the test needs finite values \(1 of 61 are not\)$"):
        velmora.bds_test(x, 3, missing="trim")
    # refused without the trim, the message names it
    with pytest.raises(ValueError, match=r'^x\[0\] is NaN; .* are not\); missing="trim" drops the missing values '
                                         r"before the first value and after the last$"):
        velmora.bds_test(x, 3)


def test_trim_of_pandas_changes():
    pd = pytest.importorskip("pandas")
    prices = pd.Series(np.exp(np.cumsum(E[:200]) / 20), name="price")
    change = prices.pct_change()
    got = velmora.bds_test(change, 3, missing="trim")
    assert got.trimmed == (1, 0) and got.series == "price"
    assert same(got, velmora.bds_test(change.to_numpy()[1:], 3))
    nullable = pd.Series(list(E[:50]) + [None], dtype="Float64")
    assert velmora.bds_test(nullable, 3, missing="trim").trimmed == (0, 1)
