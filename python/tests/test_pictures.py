"""BdsResult.plot and BdsResult.to_frame: the drawn data against the
result's arrays, the band against the normal quantiles, the table against
the long table that R's as.data.frame gives for the same test."""
import csv
import math
import sys
from pathlib import Path

import numpy as np
import pytest

import velmora
from conftest import samebits

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
FRAME = ROOT / "tests" / "fixtures" / "frame.csv"

# Two-sided normal quantiles z(1 - level/2), from tables (the two
# smallest and the largest from R's qnorm, by the lower tail), for levels
# where 1 - level/2 is 1 too.
QUANTILES = [(0.05, 1.959963984540054), (0.01, 2.5758293035489004), (0.2, 1.2815515655446004),
             (1e-16, 8.3047854251941118), (1e-300, 37.06578788077212),
             (0.999, 0.0012533144654324167)]


def sunspots():
    with open(ROOT / "examples" / "sunspots.csv") as f:
        return [float(row["SUNACTIVITY"]) for row in csv.DictReader(f)]


NOISE = np.random.default_rng(3).standard_normal(300)

# Results whose p-values straddle 0.05, of every kind of radius, with and
# without permutations, with one radius and several.
RESULTS = {
    "pairs": lambda: velmora.bds_test(NOISE, eps_pairs=[0.3, 0.5, 0.7]),
    "pairs, permutations": lambda: velmora.bds_test(NOISE, 4, eps_pairs=[0.3, 0.5], permutations=199, seed=5),
    "one radius": lambda: velmora.bds_test(NOISE, 6, eps=0.6),
    "range": lambda: velmora.bds_test(NOISE, 3, eps_range=[0.05, 0.1, 0.2]),
    "sunspots": lambda: velmora.bds_test(sunspots(), eps_sd=[0.5, 1.0, 1.5, 2.0]),
}


@pytest.fixture(autouse=True)
def closed():
    yield
    plt.close("all")


def drawn(ax, gid):
    return [line for line in ax.get_lines() if line.get_gid() == gid]


def used(r):
    """The p-values that decide the marks: the permutation ones where there are."""
    return np.atleast_2d(r.perm_pvalue if r.perm_pvalue is not None else r.pvalue)


@pytest.mark.parametrize("name", RESULTS)
def test_lines_by_m_are_the_statistics(name):
    r = RESULTS[name]()
    lines = drawn(r.plot(), "velmora-line")
    stat = np.atleast_2d(r.stat)
    assert len(lines) == stat.shape[0]
    for line, w in zip(lines, stat):
        assert list(line.get_xdata()) == list(range(2, r.max_dim + 1))
        assert samebits(line.get_ydata(), w)


@pytest.mark.parametrize("name", ["pairs", "pairs, permutations", "range", "sunspots"])
def test_lines_by_radius_are_the_statistics(name):
    r = RESULTS[name]()
    ax = r.plot(kind="eps")
    lines = drawn(ax, "velmora-line")
    assert [line.get_label() for line in lines] == [f"m = {m}" for m in range(2, r.max_dim + 1)]
    for line, w in zip(lines, np.atleast_2d(r.stat).T):
        assert samebits(line.get_xdata(), r.eps_given)
        assert samebits(line.get_ydata(), w)
    assert ax.get_xlabel().startswith("radius")


def test_lines_say_how_the_radius_was_chosen():
    labels = lambda r: [line.get_label() for line in drawn(r.plot(), "velmora-line")]  # noqa: E731
    assert labels(velmora.bds_test(NOISE, eps_sd=[1.5, 2])) == ["ε = 1.5 sd", "ε = 2 sd"]
    assert labels(velmora.bds_test(NOISE, eps_pairs=0.7)) == ["pairs 0.7"]
    assert labels(velmora.bds_test(NOISE, eps_range=0.25)) == ["range 0.25"]
    assert labels(velmora.bds_test(NOISE, eps=0.5)) == ["ε = 0.5"]


@pytest.mark.parametrize("level, z", QUANTILES)
def test_band_at_the_normal_quantile(level, z):
    ax = RESULTS["pairs"]().plot(level=level)
    (band,) = [p for p in ax.patches if p.get_gid() == "velmora-band"]
    ys = band.get_patch_transform().transform(band.get_path().vertices)[:, 1]  # a polygon or a rectangle
    assert math.isclose(min(ys), -z, rel_tol=1e-12) and math.isclose(max(ys), z, rel_tol=1e-12)


@pytest.mark.parametrize("name", RESULTS)
@pytest.mark.parametrize("level", [0.05, 0.01, 0.2])
@pytest.mark.parametrize("kind", ["m", "eps"])
def test_marked_points_are_those_below_level(name, level, kind):
    r = RESULTS[name]()
    ax = r.plot(kind=kind, level=level)
    marked = {(float(x), float(y)) for line in drawn(ax, "velmora-marked")
              for x, y in zip(line.get_xdata(), line.get_ydata())}
    stat, p = np.atleast_2d(r.stat), used(r)
    xs = np.atleast_1d(r.eps_given)
    want = {(float(m if kind == "m" else xs[e]), float(stat[e, m - 2]))
            for e in range(stat.shape[0]) for m in range(2, r.max_dim + 1) if p[e, m - 2] < level}
    assert marked == want


def test_the_fixtures_mark_some_points_and_not_others():
    """Otherwise the test above could pass with every point marked or none."""
    for name in ("pairs", "pairs, permutations", "one radius"):
        p = used(RESULTS[name]())
        assert (p < 0.05).any() and (p >= 0.05).any(), name
    r = RESULTS["pairs, permutations"]()
    assert ((r.pvalue < 0.05) != (r.perm_pvalue < 0.05)).any()


def test_draws_into_the_axes_given():
    fig, (left, right) = plt.subplots(1, 2)
    r = RESULTS["pairs"]()
    assert r.plot(right) is right
    assert r.plot(ax=left, kind="eps") is left
    assert len(drawn(right, "velmora-line")) == 3 and len(drawn(left, "velmora-line")) == 4
    assert plt.get_fignums() == [fig.number]
    assert right.get_xlabel() == "embedding dimension m" and right.get_ylabel() == "BDS statistic W"
    texts = [t.get_text() for t in right.get_legend().get_texts()]
    assert "pairs 0.3" in texts and "ringed: p-value < 0.05" in texts


@pytest.mark.parametrize("kwargs, error, words", [
    ({"kind": "dims"}, ValueError, "kind"),
    ({"level": 0}, ValueError, "level"),
    ({"level": 1.5}, ValueError, "level"),
    ({"level": float("nan")}, ValueError, "level"),
    ({"level": "0.05"}, TypeError, "level"),
    ({"level": True}, TypeError, "level"),
])
def test_refuses_a_bad_kind_or_level(kwargs, error, words):
    with pytest.raises(error, match=words):
        RESULTS["pairs"]().plot(**kwargs)


@pytest.mark.parametrize("hidden, call", [
    (["matplotlib", "matplotlib.pyplot"], lambda r: r.plot()),
    (["pandas"], lambda r: r.to_frame()),
])
def test_a_missing_package_is_named(monkeypatch, hidden, call):
    for name in hidden:
        monkeypatch.setitem(sys.modules, name, None)
    with pytest.raises(ImportError, match=f"needs {hidden[0]}.*velmora\\[") as e:
        call(RESULTS["one radius"]())
    assert e.value.name == hidden[0]


def fixture():
    with open(FRAME) as f:
        rows = list(csv.DictReader(f))
    return rows[0].keys(), rows


# R's columns of as.data.frame by the names of Python's attributes.
PYTHONIC = {"statistic": "stat", "p.value": "pvalue", "perm.p.value": "perm_pvalue"}


def pythonic(name: str) -> str:
    return PYTHONIC.get(name, name.replace(".", "_"))


def test_frame_is_the_r_long_table():
    pd = pytest.importorskip("pandas")
    names, rows = fixture()
    got = velmora.bds_test(sunspots(), 4, eps_sd=[1, 1.5], permutations=19, seed=3).to_frame()
    assert isinstance(got, pd.DataFrame)
    assert list(got.columns) == [pythonic(n) for n in names]
    assert list(got.columns) == ["eps", "eps_sd", "m", "stat", "pvalue", "perm_pvalue", "c1", "cm", "k",
                                 "raw_stat", "std_err", "eps_kind", "eps_given"]
    kind = [n for n in names if pythonic(n) == "eps_kind"][0]
    assert list(got["m"]) == [int(r["m"]) for r in rows]
    assert list(got["eps_kind"]) == [r[kind] for r in rows]
    for name in set(names) - {"m", kind}:
        assert samebits(got[pythonic(name)].to_numpy(), [float.fromhex(r[name]) for r in rows]), name


@pytest.mark.parametrize("make, kind", [
    (lambda: velmora.bds_test(NOISE, 3, eps=0.5), "eps"),
    (lambda: velmora.bds_test(NOISE, 5, eps_pairs=[0.2, 0.4]), "pairs"),
])
def test_frame_without_permutations_or_multiples(make, kind):
    pytest.importorskip("pandas")
    r = make()
    got = r.to_frame()
    assert "perm_pvalue" not in got.columns
    assert got["eps_sd"].isna().all() and set(got["eps_kind"]) == {kind}
    assert samebits(got["stat"].to_numpy(), np.atleast_2d(r.stat).reshape(-1))
    assert samebits(got["eps_given"].to_numpy(), np.repeat(np.atleast_1d(r.eps_given), r.max_dim - 1))
    assert samebits(got["cm"].to_numpy(), np.atleast_2d(r.cm).reshape(-1))


# What a picture cannot draw, it says: radii whose W is NaN, a series whose
# W is NaN everywhere, lines under others; which p-value the rings follow.
SAYS = [
    (lambda: velmora.bds_test(NOISE, 4, eps_sd=[0.5, 1.0, 40.0]), "eps", "W undefined, not drawn: ε = 40 sd", []),
    (lambda: velmora.bds_test(NOISE, 4, eps_sd=[0.5, 1.0, 40.0]), "m", "W undefined, not drawn: ε = 40 sd",
     ["ε = 40 sd (W undefined: not drawn)"]),
    (lambda: velmora.bds_test(np.ones(100), 4), "m", "W undefined everywhere: nothing to draw",
     ["ε = 1.5 sd (W undefined: not drawn)"]),
    (lambda: velmora.bds_test(NOISE, 3, eps=[0.6, 0.6 + 1e-12]), "m", "",
     ["ε = 0.6 (the same W as ε = 0.6, under it)"]),
    (RESULTS["pairs, permutations"], "m", "", ["ringed: permutation p-value < 0.05"]),
    (RESULTS["pairs"], "eps", "", ["ringed: p-value < 0.05"]),
]


@pytest.mark.parametrize("make, kind, note, labels", SAYS)
def test_says_what_it_cannot_draw(make, kind, note, labels):
    r = make()
    ax = r.plot(kind=kind)
    title = ax.get_title().split("\n")
    assert (title[1] if len(title) > 1 else "") == note
    shown = [t.get_text() for t in ax.get_legend().get_texts()]
    assert all(label in shown for label in labels), shown
    # every radius on the axis, those whose W is NaN too
    if kind == "eps":
        lo, hi = ax.get_xlim()
        assert lo < np.min(r.eps_given) and np.max(r.eps_given) < hi
    # the legend beside the axes, over no point
    legend = ax.get_legend().get_window_extent(ax.figure.canvas.get_renderer())
    assert legend.x0 >= ax.get_window_extent().x1
