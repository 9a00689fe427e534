"""velmora: the BDS test of a series, W(2) ... W(M), computed by the same
routines as the Ox module: one sort, a packed pair grid made a band of rows
at a time, and bit counts, rather than an n × n matrix.

``bds`` is the familiar call, ``bds_test`` the full result.
"""

import warnings
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np

from . import _checks, _core
from ._result import BdsResult, fromreport

__version__: str = _core.__version__
if _core.KERNELS_NOTE:  # VELMORA_KERNELS names no set this processor runs
    warnings.warn(_core.KERNELS_NOTE, RuntimeWarning, stacklevel=2)
__all__ = ["bds", "bds_test", "BdsResult", "__version__"]

Radius = Union[float, Sequence[float], np.ndarray]

# How bds spells the radius arguments in the core's messages.
_FAMILIAR = ("epsilon", "distance", "eps_pairs", "eps_range")


@_checks.limits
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
        At least max_dim + 2 values.  None, pandas' NA and the masked
        values of a masked array are missing values, refused as NaN is.
    max_dim : int, default 2
        The largest embedding dimension, {MIN_DIM} ... {MAX_DIM}.
    epsilon : float, optional
        The radius in the series' units, zero or more.  Two m-histories are
        close when every coordinate differs by at most epsilon.
    distance : float, default {DEFAULT_SD}
        Without epsilon, the radius is distance times the sample standard
        deviation of x (divisor n - 1); with epsilon it is not used.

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
        For a series that is not 1-D, holds NaN, infinity or a missing
        value, or has fewer than max_dim + 2 values; max_dim outside
        {MIN_DIM} ... {MAX_DIM}; a radius that is negative or not finite.  The message
        names the argument and the value.
    TypeError
        For values, a max_dim or a radius that are not numbers (a bool is
        not taken for an integer).
    MemoryError
        When the work arrays (about {BYTES_PER_POINT} bytes per value) cannot be had.

    See Also
    --------
    bds_test : other ways of choosing the radius, several radii,
        permutation p-values, C(1), C(m) and K.

    Examples
    --------
    >>> import numpy as np, velmora
    >>> x = np.random.default_rng(1).standard_normal(500)
    >>> stat, pvalue = velmora.bds(x, max_dim=4)
    >>> stat.shape
    (3,)
    """
    values = _checks.series(x)
    m = _checks.integer(max_dim, "max_dim")
    kind, value, name = ("sd", distance, "distance") if epsilon is None else ("eps", epsilon, "epsilon")
    given, _ = _checks.radii(value, name, single=True)
    r = _run(values, m, kind, given, False, 0, _core.DEFAULT_SEED, names=_FAMILIAR)
    return np.squeeze(np.array(r.stat)), np.squeeze(np.array(r.pvalue))


@_checks.limits
def bds_test(x: Any, max_dim: int = 5, *, eps: Optional[Radius] = None, eps_sd: Optional[Radius] = None,
             eps_pairs: Optional[Radius] = None, eps_range: Optional[Radius] = None,
             permutations: int = 0, seed: int = 1) -> BdsResult:
    """The BDS test with its integrals, at one or more radii.

    Every dimension m = 2 ... max_dim is measured on the same
    N = n - max_dim + 1 points, the first N of the series.

    The radius is chosen by at most one of eps, eps_sd, eps_pairs and
    eps_range (two together are refused); without any, it is {DEFAULT_SD} standard
    deviations.  Each takes a number or a 1-D sequence, which gives one row
    of results per value.

    Parameters
    ----------
    x : array_like
        The series, as for `bds`: at least max_dim + 2 finite real numbers.
    max_dim : int, default {DEFAULT_MAX_DIM}
        The largest embedding dimension, {MIN_DIM} ... {MAX_DIM}.
    eps : float or sequence of float, optional
        The radius in the series' units, zero or more.
    eps_sd : float or sequence of float, optional
        The radius as multiples of the sample standard deviation of x
        (divisor n - 1), zero or more; {DEFAULT_SD} when no radius is given.
    eps_pairs : float or sequence of float, optional
        The radius as the share P, 0 < P < 1, of the N (N - 1) / 2 pairs of
        the measured points that lie within it: the least distance between
        two points at which C(1) reaches P.
    eps_range : float or sequence of float, optional
        The radius as a fraction F > 0 of the range, max - min, of x.
    permutations : int, default 0
        B > 0 (at most {MAX_PERMUTATIONS:,}) adds permutation p-values over B random
        reorderings of x, the same reorderings for every radius.
    seed : int, default {DEFAULT_SEED}
        The seed of the reorderings, 0 ... {MAX_SEED}, as in every front
        end (earlier releases took up to 2**64 - 1).  The same seed
        gives the same p-values as the command-line program's ``--seed``.

    Returns
    -------
    BdsResult
        stat, pvalue, perm_pvalue, eps, eps_kind, eps_given, eps_sd,
        max_dim, n, points, c1, cm, k, raw_stat, std_err, short_series and
        note; see `BdsResult` for their shapes.  Its repr is a table, which
        for fewer than {SHORT_POINTS} points without permutations ends with a line
        saying that the asymptotic p-values reject too often there.

    Raises
    ------
    ValueError
        As for `bds`; for two radius arguments together, a share not
        strictly between 0 and 1, a fraction not above 0, a radius that is
        not finite (a standard deviation or a range that overflows), a
        number of permutations or a seed out of range, or more than
        {MAX_CALLS:,} test calls (radii times 1 + permutations).
    TypeError
        For arguments that are not numbers, and a bool for permutations or
        seed.
    MemoryError
        When the work arrays cannot be had.

    Examples
    --------
    >>> import numpy as np, velmora
    >>> x = np.random.default_rng(1).standard_normal(500)
    >>> r = velmora.bds_test(x, max_dim=3, eps_sd=[1.0, 1.5], permutations=99)
    >>> r.stat.shape
    (2, 2)
    >>> velmora.bds_test(x, max_dim=3, eps_pairs=0.3).eps_kind
    'pairs'
    """
    a = _checks.testarguments(x, max_dim, (eps, eps_sd, eps_pairs, eps_range), permutations, seed)
    return _run(a.values, a.max_dim, a.kind, a.given, a.rows, a.permutations, a.seed)


def _run(values: np.ndarray, max_dim: int, kind: str, given: Sequence[float], rows: bool,
         permutations: int, seed: int, names: Sequence[str] = _checks.NAMES) -> BdsResult:
    """The checked arguments (the series from _checks.series, ints from
    _checks.integer, the kind and its values from _checks.choice and
    _checks.radii) through the core, as a BdsResult with one row per radius
    when rows.  ValueError with the core's message when it refuses them."""
    report = _core.run(values, _checks.number(max_dim), kind, list(given), _checks.number(permutations),
                       _checks.number(seed), tuple(names))
    return fromreport(report, rows)
