"""The result of bds_test: a frozen record with a table for a repr, built
from the core's report."""

from dataclasses import dataclass
from typing import Any, Mapping, Optional, Union

import numpy as np

Floats = Union[float, np.ndarray]

# The repr's column of the given values, by the kind of radius: header and
# format, the program's bounded general one (0.125, 0.001, 1e-05).
GIVEN = {"sd": ("eps_sd", ".4g"), "pairs": ("eps_pairs", ".4g"), "range": ("eps_range", ".4g")}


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

    def __repr__(self) -> str:
        head = f"BdsResult(n={self.n}, max_dim={self.max_dim}, points={self.points}"
        if self.perm_pvalue is not None:
            head += f", permutations={self.permutations}, seed={self.seed}"
        header, form = GIVEN.get(self.eps_kind, (None, ""))
        given = None if header is None or self.eps_given is None else np.atleast_1d(self.eps_given)
        width = max([6, len(header or "")] + [len(format(g, form)) for g in ([] if given is None else given)])
        lines = [head + ")", f"{'eps':>12}" + (f"  {header:>{width}}" if given is not None else "")
                 + f"  {'m':>3}  {'stat':>10}  {'pvalue':>10}" + (f"  {'perm':>10}" if self.perm_pvalue is not None else "")]
        eps = np.atleast_1d(self.eps)
        stat, pvalue = np.atleast_2d(self.stat), np.atleast_2d(self.pvalue)
        perm = None if self.perm_pvalue is None else np.atleast_2d(self.perm_pvalue)
        for e in range(len(eps)):
            for m in range(2, self.max_dim + 1):
                first = m == 2
                line = f"{eps[e]:>12.6g}" if first else " " * 12
                if given is not None:
                    line += f"  {format(given[e], form) if first else '':>{width}}"
                line += f"  {m:>3}  {stat[e, m - 2]:>10.4f}  {pvalue[e, m - 2]:>10.4g}"
                if perm is not None:
                    line += f"  {perm[e, m - 2]:>10.4g}"
                lines.append(line)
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
        """The pandas DataFrame of R's ``as.data.frame`` for the same test
        (``pip install 'velmora[frame]'``): one row per radius and m, with
        R's columns eps, eps_sd, m, statistic, p.value, perm.p.value (with
        permutations), c1, cm, k, raw.stat, std.err, eps.kind and
        eps.given.  ImportError when pandas is not installed."""
        from ._frame import frame

        return frame(self)


def _frozen(a: np.ndarray) -> np.ndarray:
    a.flags.writeable = False
    return a


def fromreport(report: Mapping[str, Any], rows: bool) -> BdsResult:
    """A BdsResult from a report of the core (velmora._core.run's dict):
    with rows, one row per radius; otherwise the only radius' row."""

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
                     short_series=bool(report["short_series"]), note=report["note"])
