"""The result of bds_test: a frozen record with a table for a repr, built
from the core's report."""

from dataclasses import dataclass
from typing import Any, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

Floats = Union[float, np.ndarray]

# The repr's table as the core lays it out: each column's least width and
# format (eps, the given value, m, stat, pvalue, perm), and the gap
# between columns.  Its headings are the attributes' names; the column of
# the given values, for the kinds that have one, is headed by the radius
# argument's name.
COLUMNS = [(width, form.lstrip("%")) for _, width, form in _core.TABLE_COLUMNS]
GAP = _core.TABLE_GAP
GIVEN = {kind: name for kind, name, heading in zip(_core.KINDS, _core.RADIUS_NAMES, _core.GIVEN_HEADINGS)
         if heading}


@dataclass(frozen=True, eq=False, repr=False)
class BdsResult:
    """The BDS test of one series at one or more radii.

    With a single radius the arrays have shape ``(max_dim - 1,)`` and
    `eps`, `eps_given`, `eps_sd`, `c1` and `k` are floats; with a sequence
    of radii the arrays have one row per radius, shape
    ``(len(eps), max_dim - 1)``, and those are arrays of shape
    ``(len(eps),)``.  Column ``m - 2`` holds dimension m.  The arrays are
    read-only.

    Attributes
    ----------
    stat : ndarray
        W(2) ... W(max_dim).
    pvalue : ndarray
        Two-sided asymptotic p-values, erfc(|W| / sqrt(2)).
    perm_pvalue : ndarray or None
        Permutation p-values (1 + #{b : |W_b| >= |W|}) / (B + 1) over B
        reorderings of the series; None without permutations.
    eps : float or ndarray
        The radius in the series' units.
    eps_sd : float, ndarray or None
        The radius as a multiple of the sample standard deviation when it
        was chosen so (``eps_kind == 'sd'``), else None.
    max_dim, n, points : int
        The largest dimension, the number of values and the number
        N = n - max_dim + 1 of points on which every dimension is measured.
    c1, cm, k : float or ndarray
        C(1), C(m) for m = 2 ... max_dim, and K.
    permutations, seed : int
        The number of reorderings and their seed.
    eps_kind : str
        How the radius was chosen: ``'eps'`` in the series' units, ``'sd'``
        as multiples of the standard deviation, ``'pairs'`` as the share of
        pairs of points within it, ``'range'`` as fractions of the range.
    eps_given : float or ndarray
        The values as given: radii, multiples, shares or fractions.
    raw_stat, std_err : ndarray
        C(m) - C(1)^m and its standard error, shaped as `stat`, which is
        their ratio; NaN where the core does not give them.
    short_series : bool
        Fewer than 500 points and no permutations: the asymptotic p-values
        reject too often at this size.
    note : str or None
        The line that says so, which the repr ends with; None otherwise.
    series : object or None
        The series' name where it has one: a pandas Series' name, the
        column of a DataFrame or the index of a 2-D array's column.
    transform : str or None
        What was tested of a fitted model: ``'resid'``, ``'std_resid'`` or
        ``'log(std_resid**2)'``; None for a series as given.
    burn_in : int
        The fit's start-up values (``loglikelihood_burn``) dropped from
        the start of its residuals.
    trimmed : tuple of int
        The missing values dropped from the start and from the end
        (``missing="trim"``).

    The repr says what was tested (series, transform, values dropped) on
    its second line when any of these says something.
    """

    stat: np.ndarray
    pvalue: np.ndarray
    perm_pvalue: Optional[np.ndarray]
    eps: Floats
    eps_sd: Optional[Floats]
    max_dim: int
    n: int
    points: int
    c1: Floats
    cm: np.ndarray
    k: Floats
    permutations: int = 0
    seed: int = 1
    eps_kind: str = "eps"
    eps_given: Optional[Floats] = None
    raw_stat: Optional[np.ndarray] = None
    std_err: Optional[np.ndarray] = None
    short_series: bool = False
    note: Optional[str] = None
    series: Any = None
    transform: Optional[str] = None
    burn_in: int = 0
    trimmed: Tuple[int, int] = (0, 0)

    def __repr__(self) -> str:
        head = f"BdsResult(n={self.n}, max_dim={self.max_dim}, points={self.points}"
        if self.perm_pvalue is not None:
            head += f", permutations={self.permutations}, seed={self.seed}"
        said = tested(self, self.series is not None)
        lines = [head + ")"] + ([f"tested: {said}"] if said else []) + table([self])
        if self.note:
            lines.append(self.note)
        return "\n".join(lines)

    def plot(self, ax: Any = None, *, kind: str = "m", level: float = 0.05) -> Any:
        """W drawn with matplotlib (``pip install 'velmora[plot]'``).

        ``kind="m"``: W against m, one line per radius, labelled with how
        the radius was chosen; ``kind="eps"``: W against the radius (as
        given: multiples, shares, fractions or units), one line per m.  A
        shaded band covers +-z(1 - level/2), and the points whose p-value
        (the permutation p-value where there is one, as the legend says) is
        below `level` are ringed.  `level` is any number in (0, 1).  The
        legend stands beside the axes; the title says what is not drawn
        (a radius or m whose W is NaN), and a line's label when it lies
        under an earlier one with the same W.  Draws into `ax`, or a new
        figure's axes when None, and returns the axes.  ImportError when
        matplotlib is not installed.
        """
        from ._plot import plot

        return plot(self, ax, kind=kind, level=level)

    def to_frame(self) -> Any:
        """The pandas DataFrame of the test (``pip install 'velmora[frame]'``):
        one row per radius and m, with the columns eps, eps_sd, m, stat,
        pvalue, perm_pvalue (with permutations), c1, cm, k, raw_stat,
        std_err, eps_kind and eps_given, named as the attributes are (R's
        ``as.data.frame`` has the same table in R's dotted names).
        ImportError when pandas is not installed."""
        from ._frame import frame

        return frame(self)


def tested(r: BdsResult, named: bool) -> str:
    """What was tested, as the repr says it: the series (when named), the
    part of a fit, the values dropped; "" when it was a series as given."""
    parts = []
    if named:
        parts.append(f"series {r.series!r}")
    if r.transform:
        parts.append(f"{r.transform} of the fit")
    if r.burn_in:
        parts.append(f"{r.burn_in} start-up value{'s' if r.burn_in != 1 else ''} of the fit dropped")
    if any(r.trimmed):
        parts.append(f"missing values dropped: {r.trimmed[0]} at the start, {r.trimmed[1]} at the end")
    return "; ".join(parts)


def table(results: Sequence[BdsResult], labels: Optional[Sequence[str]] = None) -> List[str]:
    """The lines of the table of one or more results of one request, a row
    per radius and m; with labels, each result's rows headed by its label
    and its n."""
    first = results[0]
    (ew, ef), (gw, form), (mw, mf), (sw, sf), (pw, pf), (qw, qf) = COLUMNS
    header = GIVEN.get(first.eps_kind)
    given = None if header is None or first.eps_given is None else np.atleast_1d(first.eps_given)
    width = max([gw, len(header or "")] + [len(format(g, form)) for g in ([] if given is None else given)])
    perms = first.perm_pvalue is not None
    left = max([6] + [len(t) for t in labels]) if labels is not None else 0
    head = (f"{'series':<{left}}  {'n':>8}  " if labels is not None else "") + f"{'eps':>{ew}}"
    lines = [head + (f"{GAP}{header:>{width}}" if given is not None else "")
             + f"{GAP}{'m':>{mw}}{GAP}{'stat':>{sw}}{GAP}{'pvalue':>{pw}}"
             + (f"{GAP}{'perm':>{qw}}" if perms else "")]
    for s, r in enumerate(results):
        eps = np.atleast_1d(r.eps)
        stat, pvalue = np.atleast_2d(r.stat), np.atleast_2d(r.pvalue)
        perm = None if r.perm_pvalue is None else np.atleast_2d(r.perm_pvalue)
        for e in range(len(eps)):
            for m in range(2, r.max_dim + 1):
                start = m == 2
                line = ""
                if labels is not None:
                    line = f"{labels[s]:<{left}}  {r.n:>8}  " if start and e == 0 else " " * (left + 12)
                line += f"{eps[e]:>{ew}{ef}}" if start else " " * ew
                if given is not None:
                    line += f"{GAP}{format(given[e], form) if start else '':>{width}}"
                line += f"{GAP}{m:>{mw}{mf}}{GAP}{stat[e, m - 2]:>{sw}{sf}}{GAP}{pvalue[e, m - 2]:>{pw}{pf}}"
                if perm is not None:
                    line += f"{GAP}{perm[e, m - 2]:>{qw}{qf}}"
                lines.append(line)
    return lines


def _frozen(a: np.ndarray) -> np.ndarray:
    a.flags.writeable = False
    return a


def fromreport(report: Mapping[str, Any], rows: bool, **tested: Any) -> BdsResult:
    """A BdsResult from a report of the core (velmora._core.run's dict):
    with rows, one row per radius; otherwise the only radius' row; tested:
    series, transform and burn_in, as BdsResult records them."""

    def shaped(a: Any) -> Any:
        if a is None:
            return None
        a = np.asarray(a, dtype=np.float64)
        if rows:
            return _frozen(a)
        return float(a[0]) if a.ndim == 1 else _frozen(a[0])

    kind = str(report["kind"])
    given = shaped(report["given"])
    return BdsResult(stat=shaped(report["stat"]), pvalue=shaped(report["pvalue"]),
                     perm_pvalue=shaped(report["perm_pvalue"]), eps=shaped(report["eps"]),
                     eps_sd=given if kind == "sd" else None, max_dim=int(report["max_dim"]),
                     n=int(report["n"]), points=int(report["points"]), c1=shaped(report["c1"]),
                     cm=shaped(report["cm"]), k=shaped(report["k"]), permutations=int(report["permutations"]),
                     seed=int(report["seed"]), eps_kind=kind, eps_given=given,
                     raw_stat=shaped(report["raw_stat"]), std_err=shaped(report["std_err"]),
                     short_series=bool(report["short_series"]), note=report["note"],
                     trimmed=tuple(int(v) for v in report["trimmed"]), **tested)



# A panel's report: the arrays of one entry per radius, and those of one
# per radius and m, each with a first axis of one row per series.
RADII = ("eps", "c1", "k")
CELLS = ("cm", "stat", "pvalue", "raw_stat", "std_err", "perm_pvalue")


def fromstack(stack: Mapping[str, Any], rows: bool, tested: Sequence[Mapping[str, Any]]) -> List[BdsResult]:
    """The BdsResult of each series of a panel's report (velmora._core.panel's
    dict of arrays with a row per series), as fromreport makes them; tested:
    each series' series, transform and burn_in."""
    size = int(stack["size"])
    if size == 0:
        return []
    kind = str(stack["kind"])
    given = np.asarray(stack["given"], dtype=np.float64)
    # one radius: its floats and its rows of cells; else each series' rows
    per = {k: _frozen(stack[k]) if rows else stack[k][:, 0].tolist() for k in RADII}
    cells = {k: None if stack[k] is None else _frozen(stack[k] if rows else stack[k][:, 0])
             for k in CELLS}
    given = _frozen(given) if rows else float(given[0])
    n, points = stack["n"].tolist(), stack["points"].tolist()
    lead, trail, short = stack["lead"].tolist(), stack["trail"].tolist(), stack["short_series"].tolist()
    at = lambda a, s: None if a is None else a[s]  # noqa: E731
    return [BdsResult(stat=cells["stat"][s], pvalue=cells["pvalue"][s], perm_pvalue=at(cells["perm_pvalue"], s),
                      eps=per["eps"][s], eps_sd=given if kind == "sd" else None, max_dim=int(stack["max_dim"]),
                      n=n[s], points=points[s], c1=per["c1"][s], cm=cells["cm"][s], k=per["k"][s],
                      permutations=int(stack["permutations"]), seed=int(stack["seed"]), eps_kind=kind,
                      eps_given=given, raw_stat=cells["raw_stat"][s], std_err=cells["std_err"][s],
                      short_series=short[s], note=stack["note"][s], trimmed=(lead[s], trail[s]), **tested[s])
            for s in range(size)]
