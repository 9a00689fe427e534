"""Panels: each column of a 2-D array or a DataFrame tested, bit for bit
as the column tested alone, at several thread counts; one table; the
long frame with a series column; the first refused column named."""
from __future__ import annotations

import numpy as np
import pytest

import velmora
from conftest import samebits

RNG = np.random.default_rng(320)
X = RNG.standard_normal((150, 7))
X[:, 3] = np.round(X[:, 3])  # ties
X[:, 5] **= 3


def same(a, b) -> bool:
    fields = ("stat", "pvalue", "perm_pvalue", "cm", "k", "c1", "eps", "raw_stat", "std_err")
    return all(samebits(getattr(a, f), getattr(b, f)) if getattr(b, f) is not None else getattr(a, f) is None
               for f in fields)


@pytest.mark.parametrize("threads", ["1", "2", "3", "16"])
def test_each_column_as_alone(monkeypatch, threads):
    kw = {"eps_sd": [1.0, 1.5], "permutations": 19, "seed": 4}
    alone = [velmora.bds_test(X[:, k].copy(), 4, **kw) for k in range(X.shape[1])]
    monkeypatch.setenv("VELMORA_THREADS", threads)
    panel = velmora.bds_test(X, 4, **kw)
    assert isinstance(panel, velmora.BdsPanel) and len(panel) == X.shape[1]
    assert panel.series == tuple(range(X.shape[1])) and list(panel) == list(range(X.shape[1]))
    for k, want in enumerate(alone):
        assert same(panel[k], want) and panel[k].series == k
    with pytest.raises(ValueError, match="read-only"):
        panel[0].stat[0, 0] = 0.0
    one = velmora.bds_test(X, 4)  # one radius: the shapes of one series' result
    assert one[2].stat.shape == (3,) and isinstance(one[2].eps, float) and not one[2].stat.flags.writeable


def test_frame_columns_by_name():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame(X[:, :3].copy(), columns=["GDP", "CPI", "rate"])
    frame.iloc[:4, 1] = np.nan
    panel = velmora.bds_test(frame, 3, missing="trim")
    assert panel.series == ("GDP", "CPI", "rate")
    assert same(panel["CPI"], velmora.bds_test(X[4:, 1].copy(), 3)) and panel["CPI"].trimmed == (4, 0)
    assert same(panel["GDP"], velmora.bds_test(X[:, 0].copy(), 3))
    text = repr(panel).splitlines()
    assert text[0] == "BdsPanel(3 series, max_dim=3)"
    assert text[1].split() == ["series", "n", "eps", "eps_sd", "m", "stat", "pvalue"]
    assert text[2].split()[:2] == ["GDP", "150"] and text[4].split()[:2] == ["CPI", "146"]
    assert "missing values dropped: CPI: 4 at the start, 0 at the end" in text
    long = panel.to_frame()
    assert list(long.columns[:5]) == ["series", "n", "eps", "eps_sd", "m"]
    assert list(long["series"]) == ["GDP", "GDP", "CPI", "CPI", "rate", "rate"]
    assert samebits(long["stat"].to_numpy(), np.concatenate([panel[s].stat for s in panel]))
    # one column: one result, named by its column
    one = velmora.bds_test(frame[["rate"]], 3)
    assert isinstance(one, velmora.BdsResult) and one.series == "rate"


def test_one_series_shapes_stay_one_test():
    for x in (X[:, 0], X[:, :1], X[:, 0][None, :]):
        assert isinstance(velmora.bds_test(x, 3), velmora.BdsResult)
    with pytest.raises(ValueError, match=r"not of shape \(150, 7\); bds_test tests each column"):
        velmora.bds(X)


def test_first_refused_column_named():
    x = X.copy()
    x[10, 2] = np.nan
    x[0, 5] = np.inf
    with pytest.raises(ValueError, match=r"^x\[:, 2\]\[10\] is NaN; the test needs finite values \(1 of 150"):
        velmora.bds_test(x, 3)
    pd = pytest.importorskip("pandas")
    with pytest.raises(ValueError, match=r"^x\['b'\] has 3 values; max_dim = 3 needs at least 5$"):
        velmora.bds_test(pd.DataFrame({"a": np.arange(9.0), "b": [1.0, 2, 3] + [np.nan] * 6}), 3, missing="trim")
    with pytest.raises(ValueError, match=r"^x\[:, 0\] has 2 values"):
        velmora.bds_test(np.ones((2, 30)), 3)
