"""The result of bds_test: a frozen record with a table for a repr."""

from dataclasses import dataclass
from typing import Optional, Union

import numpy as np

Floats = Union[float, np.ndarray]


@dataclass(frozen=True, eq=False, repr=False)
class BdsResult:
    """The BDS test of one series at one or more radii.

    With a single radius the arrays have shape ``(max_dim - 1,)`` and
    `eps`, `eps_sd`, `c1` and `k` are floats; with a sequence of radii the
    arrays have one row per radius, shape ``(len(eps), max_dim - 1)``, and
    those four are arrays of shape ``(len(eps),)``.  Column ``m - 2`` holds
    dimension m.  The arrays are read-only.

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
        The radius as a multiple of the sample standard deviation; None when
        the radius was given in the series' units.
    max_dim, n, points : int
        The largest dimension, the number of values and the number
        N = n - max_dim + 1 of points on which every dimension is measured.
    c1, cm, k : float or ndarray
        C(1), C(m) for m = 2 ... max_dim, and K.
    permutations, seed : int
        The number of reorderings and their seed.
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

    def __repr__(self) -> str:
        head = f"BdsResult(n={self.n}, max_dim={self.max_dim}, points={self.points}"
        if self.perm_pvalue is not None:
            head += f", permutations={self.permutations}, seed={self.seed}"
        lines = [head + ")", f"{'eps':>12}  {'eps_sd':>6}  {'m':>3}  {'stat':>10}  {'pvalue':>10}"
                 + (f"  {'perm':>10}" if self.perm_pvalue is not None else "")]
        eps = np.atleast_1d(self.eps)
        multiples = None if self.eps_sd is None else np.atleast_1d(self.eps_sd)
        stat, pvalue = np.atleast_2d(self.stat), np.atleast_2d(self.pvalue)
        perm = None if self.perm_pvalue is None else np.atleast_2d(self.perm_pvalue)
        for e in range(len(eps)):
            for m in range(2, self.max_dim + 1):
                first = m == 2
                radius = f"{eps[e]:.6g}" if first else ""
                multiple = f"{multiples[e]:.2f}" if first and multiples is not None else ""
                line = f"{radius:>12}  {multiple:>6}  {m:>3}  {stat[e, m - 2]:>10.4f}  {pvalue[e, m - 2]:>10.4g}"
                if perm is not None:
                    line += f"  {perm[e, m - 2]:>10.4g}"
                lines.append(line)
        return "\n".join(lines)
