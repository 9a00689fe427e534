"""velmora: the BDS test of a series, W(2) ... W(M), computed by the same
routines as the Ox module: one sort, a packed pair grid made a band of rows
at a time, and bit counts, rather than an n × n matrix.

``bds`` is the familiar call, ``bds_test`` the full result.
"""

from typing import Any, Callable, Optional, Sequence, Tuple, Union

import numpy as np

from . import _checks, _core
from ._result import BdsResult

__version__: str = _core.__version__
__all__ = ["bds", "bds_test", "BdsResult", "__version__"]

Radius = Union[float, Sequence[float], np.ndarray]


def _frozen(a: np.ndarray) -> np.ndarray:
    a.flags.writeable = False
    return a


def bds(x: Any, max_dim: int = 2, epsilon: Optional[float] = None,
        distance: float = 1.5) -> Tuple[np.ndarray, np.ndarray]:
    """The BDS test of independence of a series.

    Every dimension m = 2 ... max_dim is measured on the same
    N = n - max_dim + 1 points, the first N of the series.  Implementations
    that trim each dimension separately (dimension m on n - m + 1 points)
    get slightly different numbers.

    Parameters
    ----------
    x : array_like
        The series: n finite real numbers, 1-D (or 2-D with one row or one
        column), of any integer or float dtype; converted to float64.
        At least max_dim + 2 values.
    max_dim : int, default 2
        The largest embedding dimension, 2 ... 16.
    epsilon : float, optional
        The radius in the series' units, zero or more.  Two m-histories are
        close when every coordinate differs by at most epsilon.
    distance : float, default 1.5
        Without epsilon, the radius is distance times the sample standard
        deviation of x (divisor n - 1).

    Returns
    -------
    bds_stat : ndarray
        W(2) ... W(max_dim), shape (max_dim - 1,); a 0-d array when
        max_dim = 2.  Each is asymptotically standard normal when the series
        is i.i.d.
    pvalue : ndarray
        The two-sided p-values from the standard normal,
        erfc(|W| / sqrt(2)), of the same shape.

    Raises
    ------
    ValueError
        For a series that is not 1-D, holds NaN or infinity, or has fewer
        than max_dim + 2 values; max_dim outside 2 ... 16; a radius that is
        negative or not finite.
    TypeError
        For values, a max_dim or a radius that are not numbers.

    See Also
    --------
    bds_test : several radii, permutation p-values, C(1), C(m) and K.

    Examples
    --------
    >>> import numpy as np, velmora
    >>> x = np.random.default_rng(1).standard_normal(500)
    >>> stat, pvalue = velmora.bds(x, max_dim=4)
    >>> stat.shape
    (3,)
    """
    r = _run(x, max_dim, epsilon, distance, 0, 1, single=True)
    return np.squeeze(np.array(r.stat)), np.squeeze(np.array(r.pvalue))


def bds_test(x: Any, max_dim: int = 5, *, eps: Optional[Radius] = None, eps_sd: Radius = 1.5,
             permutations: int = 0, seed: int = 1) -> BdsResult:
    """The BDS test with its integrals, at one or more radii.

    Every dimension m = 2 ... max_dim is measured on the same
    N = n - max_dim + 1 points, the first N of the series.

    Parameters
    ----------
    x : array_like
        The series, as for `bds`: at least max_dim + 2 finite real numbers.
    max_dim : int, default 5
        The largest embedding dimension, 2 ... 16.
    eps : float or sequence of float, optional
        The radius in the series' units, zero or more; a sequence gives one
        row of results per radius.
    eps_sd : float or sequence of float, default 1.5
        Without eps, the radius as multiples of the sample standard
        deviation of x (divisor n - 1); a sequence gives one row per
        multiple.
    permutations : int, default 0
        B > 0 adds permutation p-values over B random reorderings of x, the
        same reorderings for every radius.
    seed : int, default 1
        The seed of the reorderings, 0 ... 2**64 - 1.  The same seed gives
        the same p-values as the command-line program's ``--seed``.

    Returns
    -------
    BdsResult
        stat, pvalue, perm_pvalue, eps, eps_sd, max_dim, n, points, c1, cm
        and k; see `BdsResult` for their shapes.

    Raises
    ------
    ValueError
        As for `bds`, and for permutations < 0 or a seed out of range.
    TypeError
        For arguments that are not numbers.

    Examples
    --------
    >>> import numpy as np, velmora
    >>> x = np.random.default_rng(1).standard_normal(500)
    >>> r = velmora.bds_test(x, max_dim=3, eps_sd=[1.0, 1.5], permutations=99)
    >>> r.stat.shape
    (2, 2)
    """
    return _run(x, max_dim, eps, eps_sd, permutations, seed, single=False)


def _run(x: Any, max_dim: Any, eps: Any, eps_sd: Any, permutations: Any, seed: Any,
         single: bool, core: Optional[Callable[..., tuple]] = None) -> BdsResult:
    """The checked call: `core` (velmora.distributed's cluster run; by
    default _core.run) runs the test on the checked arguments."""
    names = ("epsilon", "distance") if single else ("eps", "eps_sd")
    values = _checks.series(x)
    m = _checks.dimension(max_dim, values.size)
    B = _checks.integer(permutations, "permutations", 0, _checks.MAXLEN - 1)
    s = _checks.integer(seed, "seed", 0, 2**64 - 1)
    if eps is None:
        multiples, rows = _checks.radii(eps_sd, names[1], single)
        radii = _checks.scaled(multiples, _core.samplesd(values), names[1])
    else:
        radii, rows = _checks.radii(eps, names[0], single)
        multiples = None
    stat, pvalue, perm, c1, cm, k, points = (core or _core.run)(values, m, radii, B, s)

    def shaped(a: Any) -> Any:
        """One row per radius for a sequence of radii, else the only row."""
        if a is None:
            return None
        a = np.asarray(a, dtype=np.float64)
        if rows:
            return _frozen(a)
        return float(a[0]) if a.ndim == 1 else _frozen(a[0])

    return BdsResult(stat=shaped(stat), pvalue=shaped(pvalue),
                     perm_pvalue=shaped(perm), eps=shaped(radii), eps_sd=shaped(multiples), max_dim=m,
                     n=int(values.size), points=int(points), c1=shaped(c1), cm=shaped(cm), k=shaped(k),
                     permutations=B, seed=s)
