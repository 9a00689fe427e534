"""W from velmora against the command-line program and the definition
oracle, bit for bit, and the shapes of what comes back."""
from __future__ import annotations

import ast
import csv
import inspect
import re
import subprocess
import sys
import warnings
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
    assert samebits(np.atleast_1d(pvalue), [row["pvalue"] for row in rows])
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


def test_repr_shows_given_values_as_the_program_does():
    # the program's bounded general format, %.4g
    test = velmora.bds_test(normal(24, 100), 2, eps_sd=[0.125, 0.001, 1e-5, 123456.0])
    shown = [line.split()[1] for line in repr(test).splitlines()[2:6]]
    assert shown == ["0.125", "0.001", "1e-05", "1.235e+05"]


def test_repr_is_a_table():
    test = velmora.bds_test(normal(23, 100), 3, eps_sd=1.5, permutations=9, seed=4)
    text = repr(test)
    assert text.startswith("BdsResult(n=100, max_dim=3, points=98, permutations=9, seed=4)")
    lines = text.splitlines()
    assert len(lines) == 4 and lines[1].split() == ["eps", "eps_sd", "m", "stat", "pvalue", "perm"]
    assert f"{test.stat[1]:.4f}" in lines[3] and f"{test.eps:.6g}" in lines[2]


KEYWORDS = {"eps": "eps", "sd": "eps_sd", "pairs": "eps_pairs", "range": "eps_range"}

# (name, series, max_dim, kind, given values): seeded series with ties
RADII = [
    ("radii on ties", integers(60, 200, 8), 4, "eps", [0.0, 1.0, 2.5]),
    ("multiples of sd on ties", integers(61, 150, 6), 3, "sd", [0.0, 0.5, 1.5]),
    ("multiples of sd on one decimal", normal(62, 180, 1), 5, "sd", [0.25]),
    ("shares on ties", integers(63, 200, 10), 5, "pairs", [1e-9, 0.05, 0.3, 0.5, 0.9, 0.999]),
    ("shares on one decimal", normal(64, 250, 1), 3, "pairs", [0.1, 0.7, 0.7000000000000001]),
    ("a share on distinct values", normal(65, 120), 2, "pairs", [0.2]),
    ("fractions of the range on ties", integers(66, 120, 7), 3, "range", [0.01, 0.25, 2.0]),
    ("fractions of the range", normal(67, 300), 2, "range", [0.1, 0.3]),
]


def radius(kind, x, N, v):
    """The radius for the given value v, from the definitions."""
    if kind == "eps":
        return v
    if kind == "sd":
        return v * oracle.samplesd(x)
    if kind == "pairs":
        return oracle.pairsradius(x, N, v)
    return v * (max(x) - min(x))


@pytest.mark.parametrize("name,x,max_dim,kind,given", RADII, ids=[c[0] for c in RADII])
def test_radius_choice(name, x, max_dim, kind, given):
    values = [float(v) for v in x]
    test = velmora.bds_test(x, max_dim, **{KEYWORDS[kind]: given})
    assert samebits(test.eps, [radius(kind, values, len(x) - max_dim + 1, v) for v in given])
    assert test.eps_kind == kind and samebits(test.eps_given, given)
    assert samebits(test.eps_sd, given) if kind == "sd" else test.eps_sd is None
    # the kind decides the radius alone: the same test as at that radius
    same = velmora.bds_test(x, max_dim, eps=list(test.eps))
    for field in ("stat", "pvalue", "c1", "cm", "k", "raw_stat", "std_err"):
        assert samebits(getattr(test, field), getattr(same, field)), field
    one = velmora.bds_test(x, max_dim, **{KEYWORDS[kind]: given[-1]})
    assert isinstance(one.eps_given, float) and samebits(one.eps, test.eps[-1])


PAIRSHARES = Path(__file__).resolve().parents[2] / "tests" / "fixtures" / "pairshares.csv"


def pairshares():
    with open(PAIRSHARES) as f:
        return [(r["series"], [float(v) for v in r["x"].split()], int(r["m"]),
                 [float(v) for v in r["shares"].split()], [float(v) for v in r["eps"].split()])
                for r in csv.DictReader(f)]


@pytest.mark.parametrize("name,x,max_dim,shares,eps", pairshares(), ids=[r[0] for r in pairshares()])
def test_decimal_shares_of_the_shared_table(name, x, max_dim, shares, eps):
    # the table's radii, the oracle's, and C(1) reaching each share there
    N = len(x) - max_dim + 1
    assert samebits([oracle.pairsradius(x, N, p) for p in shares], eps)
    test = velmora.bds_test(x, max_dim, eps_pairs=shares)
    assert samebits(test.eps, eps)
    assert all(c >= p for c, p in zip(test.c1, shares))


def test_report_fields():
    x = normal(70, 600)
    test = velmora.bds_test(x, 4, eps_sd=[0.5, 1.5], permutations=9)
    for a in (test.raw_stat, test.std_err):
        assert a.shape == test.stat.shape and a.dtype == np.float64 and not a.flags.writeable
    # W is the raw statistic over its standard error wherever the core gives them
    given = ~np.isnan(test.raw_stat)
    assert samebits((test.raw_stat / test.std_err)[given], test.stat[given])
    assert samebits(np.isnan(test.std_err), ~given)
    one = velmora.bds_test(x, 4, eps=0.8)
    assert one.raw_stat.shape == one.std_err.shape == (3,)


# (n, permutations, short): N = n - 4 points at max_dim 5
SHORT = [(100, 0, True), (503, 0, True), (504, 0, False), (100, 9, False)]


@pytest.mark.parametrize("n,permutations,short", SHORT)
def test_short_series_note(n, permutations, short):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        test = velmora.bds_test(normal(71, n), 5, permutations=permutations)
        text = repr(test)
    assert test.short_series == short
    if short:
        assert text.splitlines()[-1] == test.note
        assert test.note.startswith("Fewer than 500 points") and "(permutations=999)" in test.note
    else:
        assert test.note is None and "Fewer than" not in text


def test_stub_names_the_extension_functions():
    stub = Path(velmora.__file__).with_name("_core.pyi")
    tree = ast.parse(stub.read_text())
    # functions and classes; a TypedDict is a shape of the stub's own
    typed = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)
             or (isinstance(node, ast.ClassDef) and not any(getattr(b, "id", "") == "TypedDict" for b in node.bases))}
    assert typed == {name for name in dir(velmora._core) if callable(getattr(velmora._core, name))
                     and not name.startswith("_")}
    # the stub's kinds and constants are the core's
    kind = next(node.value for node in tree.body if isinstance(node, ast.Assign) and node.targets[0].id == "Kind")
    assert tuple(e.value for e in kind.slice.elts) == velmora._core.KINDS
    constants = {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign) and node.target.id.isupper()}
    assert constants == {name for name in dir(velmora._core) if name.isupper()}


def defaults(f):
    return {name: p.default for name, p in inspect.signature(f).parameters.items()}


def test_signatures_show_the_cores_defaults():
    core = velmora._core
    test, familiar = defaults(velmora.bds_test), defaults(velmora.bds)
    assert (test["max_dim"], test["seed"], test["permutations"]) == (core.DEFAULT_MAX_DIM, core.DEFAULT_SEED, 0)
    assert familiar["distance"] == core.DEFAULT_SD and core.DEFAULT_KIND == "sd"
    assert tuple(name for name in test if name.startswith("eps")) == core.RADIUS_NAMES
    # the docstrings show the core's numbers
    assert f"{core.MIN_DIM} ... {core.MAX_DIM}" in velmora.bds_test.__doc__
    assert f"about {core.BYTES_PER_POINT} bytes" in velmora.bds.__doc__


ROOT = Path(__file__).resolve().parents[2]


# What the README and the pages under docs/ state of the core's limits and
# defaults, each phrase with the fact it states; every phrase is found.
DOCFACTS = [
    (r"about (\d+) bytes per point", "BYTES_PER_POINT"),
    (r"M (?:from|must lie between|an integer from) 1 (?:to|and) (\d+)", "MAX_DIM"),
    (r"integer from 1 to (\d+)", "MAX_DIM"),
    (r"(\d+) \.\.\. \d+ \(default", "MIN_DIM"),
    (r"\d+ \.\.\. (\d+) \(default", "MAX_DIM"),
    (r"\.\.\. \d+ \(default (\d+)\)", "DEFAULT_MAX_DIM"),
    (r"default (\d+(?:\.\d+)?)\n", "DEFAULT_SD"),
    (r"(\d+(?:\.\d+)?) by default\)", "DEFAULT_SD"),
    (r"the default (\d+(?:\.\d+)?),", "DEFAULT_SD"),
    (r"--seed S +seed of the reorderings \(default (\d+)", "DEFAULT_SEED"),
    (r"bds_test\(x, max_dim=(\d+)", "DEFAULT_MAX_DIM"),
    (r"bds\(x, m = (\d+)", "DEFAULT_MAX_DIM"),
    (r"distance=(\d+(?:\.\d+)?)[,)]", "DEFAULT_SD"),
    (r"eps_sd = (\d+(?:\.\d+)?), eps_pairs", "DEFAULT_SD"),
    (r"permutations=0, seed=(\d+)[,)]", "DEFAULT_SEED"),
    (r"permutations = 0, seed = (\d+)[,)]", "DEFAULT_SEED"),
    (r"B from 0 to ([\d,]+)", "MAX_PERMUTATIONS"),
    (r"seed from 0 to ([\d,]+)", "MAX_SEED"),
]


def test_the_docs_state_the_cores_limits_and_defaults():
    pages = {page: page.read_text() for page in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]}
    for phrase, fact in DOCFACTS:
        found = [(page.name, v) for page, text in pages.items() for v in re.findall(phrase, text)]
        assert found, f"no page says {phrase!r}"
        for page, v in found:
            assert float(v.replace(",", "")) == getattr(velmora._core, fact), (page, phrase, v, fact)


def test_the_page_holds_the_cores_defaults_and_names():
    core = velmora._core
    page, script = (ROOT / "web" / "index.html").read_text(), (ROOT / "web" / "page.js").read_text()

    def field(name):
        return float(re.search(rf'<input id="{name}"[^>]* value="([^"]*)"', page).group(1))

    assert (field("max_dim"), field("radii"), field("seed"), field("permutations")) == \
        (core.DEFAULT_MAX_DIM, core.DEFAULT_SD, core.DEFAULT_SEED, 0)
    # the radius menu's values are the core's kinds by number, the first (shown) the default
    menu = re.search(r'<select id="kind">(.*?)</select>', page, re.S).group(1)
    kinds = [int(v) for v in re.findall(r'<option value="(\d+)"', menu)]
    assert sorted(kinds) == list(range(len(core.KINDS))) and core.KINDS[kinds[0]] == core.DEFAULT_KIND
    # the link's radius parameters are the package's radius arguments, in the core's order
    names = re.search(r"const KINDS = \[([^\]]*)\];", script).group(1)
    assert tuple(re.findall(r"'([a-z_]+)'", names)) == core.RADIUS_NAMES
    # the page stops reading where the core's reader refuses a line
    assert int(re.search(r"const MAXLINE = (\d+);", script).group(1)) == core.MAX_LINE


def test_imports_without_docstrings():
    # python -OO drops the docstrings that the core's numbers are filled into
    done = subprocess.run([sys.executable, "-OO", "-c", "import velmora; velmora.bds_test([1.0, 2, 3, 5, 4, 6, 8])"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
