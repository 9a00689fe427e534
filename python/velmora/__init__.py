"""velmora: the BDS test of a series, W(2) ... W(M), computed by the same
routines as the Ox module: one sort, a packed pair grid made a band of rows
at a time, and bit counts, rather than an n × n matrix.

``bds`` is the familiar call, ``bds_test`` the full result.
"""

import warnings
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np

from . import _checks, _core, _fits
from ._panel import BdsPanel
from ._result import BdsResult, fromreport, fromstack

__version__: str = _core.__version__
if _core.KERNELS_NOTE:  # VELMORA_KERNELS names no set this processor runs
    warnings.warn(_core.KERNELS_NOTE, RuntimeWarning, stacklevel=2)
__all__ = ["bds", "bds_test", "BdsResult", "BdsPanel", "__version__"]

Radius = Union[float, Sequence[float], np.ndarray]

# How bds spells the radius arguments in the core's messages.
_FAMILIAR = ("epsilon", "distance", "eps_pairs", "eps_range")


@_checks.limits
def bds(x: Any, max_dim: int = 2, epsilon: Optional[float] = None,
        distance: float = 1.5, *, missing: str = "refuse", log_squared: bool = True) -> Tuple[np.ndarray, np.ndarray]:
    """The BDS test of independence of a series.

    Every dimension m = 2 ... max_dim is measured on the same
    N = n - max_dim + 1 points, the first N of the series: the last
    max_dim - 1 values are left out.  statsmodels' ``bds`` leaves out the
    first ones instead, so its numbers are those of another set of points
    (at n = 200 and max_dim = 2, |W| differs by a median of 0.4 and up to
    2.6); ``bds(x[::-1], max_dim)`` comes within a median of 0.003 of it.
    See docs/python.md.

    Parameters
    ----------
    x : array_like or a fitted model's results
        The series: n finite real numbers, 1-D (or 2-D with one row or one
        column), of any integer or float dtype; converted to float64.
        At least max_dim + 2 values.  None, pandas' NA and the masked
        values of a masked array are missing values, refused as NaN is
        (unless missing="trim" drops them at the ends).  A fitted model is
        tested by what it carries, as in `bds_test`.
    max_dim : int, default 2
        The largest embedding dimension, {MIN_DIM} ... {MAX_DIM}.
    epsilon : float, optional
        The radius in the series' units, zero or more.  Two m-histories are
        close when every coordinate differs by at most epsilon.
    distance : float, default {DEFAULT_SD}
        Without epsilon, the radius is distance times the sample standard
        deviation of x (divisor n - 1); with epsilon it is not used.
    missing : {{'refuse', 'trim'}}, default 'refuse'
        As in `bds_test`.
    log_squared : bool, default True
        As in `bds_test`.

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
    values = _checks.series(_fits.tested(x, log_squared).data)
    m = _checks.integer(max_dim, "max_dim")
    kind, value, name = ("sd", distance, "distance") if epsilon is None else ("eps", epsilon, "epsilon")
    given, _ = _checks.radii(value, name, single=True)
    r = _run(values, m, kind, given, False, 0, _core.DEFAULT_SEED, names=_FAMILIAR, trim=_checks.trim(missing))
    return np.squeeze(np.array(r.stat)), np.squeeze(np.array(r.pvalue))


@_checks.limits
def bds_test(x: Any, max_dim: int = 5, *, eps: Optional[Radius] = None, eps_sd: Optional[Radius] = None,
             eps_pairs: Optional[Radius] = None, eps_range: Optional[Radius] = None,
             permutations: int = 0, seed: int = 1, missing: str = "refuse",
             log_squared: bool = True) -> Union[BdsResult, BdsPanel]:
    """The BDS test with its integrals, at one or more radii, of a series,
    of each series of a panel, or of what a fitted model leaves.

    Every dimension m = 2 ... max_dim is measured on the same
    N = n - max_dim + 1 points, the first N of the series (see `bds` for
    how this differs from statsmodels' ``bds``).

    A fitted model is tested by what it carries, without its package being
    imported (the project's page "Testing what a model leaves",
    docs/residuals.md in its sources, tells what to test after which fit):

    - an object with ``std_resid`` (a GARCH-type fit, such as the arch
      package's results): log(std_resid**2) by default, since the test on
      GARCH standardized residuals themselves almost never rejects;
      ``log_squared=False`` tests std_resid itself;
    - an object with ``resid`` (a statsmodels results object): its
      residuals, without the ``loglikelihood_burn`` start-up values of a
      state-space fit, which are far from the rest.

    The result's ``transform`` and ``burn_in`` say which was tested.  A
    DataFrame of more than one column, or a 2-D array of more than one row
    and column, is a panel: each column is tested, the columns spread over
    the threads, and the result is a `BdsPanel`.

    The radius is chosen by at most one of eps, eps_sd, eps_pairs and
    eps_range (two together are refused); without any, it is {DEFAULT_SD} standard
    deviations.  Each takes a number or a 1-D sequence, which gives one row
    of results per value.

    Parameters
    ----------
    x : array_like, DataFrame, 2-D array or a fitted model's results
        The series, as for `bds`: at least max_dim + 2 finite real numbers;
        or a panel of them; or a fit, as above.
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
    missing : {{'refuse', 'trim'}}, default 'refuse'
        What to do with missing values (NaN, None, pandas' NA, masked
        values): refuse them, or with 'trim' drop those before the first
        value and after the last (the leading ones of differenced or
        lagged data, ``pct_change()``), which keeps the timing of the
        rest; one between two values is refused either way.  The result's
        ``trimmed`` says how many were dropped from each end.
    log_squared : bool, default True
        For a fit with ``std_resid``: test log(std_resid**2) (True) or
        std_resid itself (False).  Not used for other data.

    Returns
    -------
    BdsResult or BdsPanel
        stat, pvalue, perm_pvalue, eps, eps_kind, eps_given, eps_sd,
        max_dim, n, points, c1, cm, k, raw_stat, std_err, short_series,
        note, and what was tested: series, transform, burn_in and trimmed;
        see `BdsResult` for their shapes.  Its repr is a table, which
        for fewer than {SHORT_POINTS} points without permutations ends with a line
        saying that the asymptotic p-values reject too often there.  For a
        panel, a `BdsPanel` of one BdsResult per series.

    Raises
    ------
    ValueError
        As for `bds` (for a panel, the first refused series, named as
        ``x['GDP']`` or ``x[:, 3]``); for two radius arguments together, a share not
        strictly between 0 and 1, a fraction not above 0, a radius that is
        not finite (a standard deviation or a range that overflows), a
        number of permutations or a seed out of range, or more than
        {MAX_CALLS:,} test calls (radii times 1 + permutations).
    TypeError
        For arguments that are not numbers (for x, the message says how a
        fit is tested), and a bool for permutations or seed.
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
    >>> panel = velmora.bds_test(np.column_stack([x, x ** 2]), max_dim=3)
    >>> len(panel), panel[1].stat.shape
    (2, (2,))
    """
    what = _fits.tested(x, log_squared)
    columns, panel = _checks.columns(what.data)
    values = [_checks.series(c.values) for c in columns]  # the series' refusals first, as for one
    a = _checks.request(max_dim, (eps, eps_sd, eps_pairs, eps_range), permutations, seed)
    trim = _checks.trim(missing)
    fit = {"transform": what.transform, "burn_in": what.burn_in}
    if not panel:
        return _run(values[0], a.max_dim, a.kind, a.given, a.rows, a.permutations, a.seed, trim=trim,
                    series=columns[0].label, **fit)
    stack = _core.panel(values, [c.name for c in columns], _checks.number(a.max_dim), a.kind, list(a.given),
                        _checks.number(a.permutations), _checks.number(a.seed), tuple(_checks.NAMES), trim)
    return BdsPanel(tuple(c.label for c in columns),
                    tuple(fromstack(stack, a.rows, [dict(series=c.label, **fit) for c in columns])))


def _run(values: np.ndarray, max_dim: int, kind: str, given: Sequence[float], rows: bool,
         permutations: int, seed: int, names: Sequence[str] = _checks.NAMES, trim: bool = False,
         **tested: Any) -> BdsResult:
    """The checked arguments (the series from _checks.series, ints from
    _checks.integer, the kind and its values from _checks.choice and
    _checks.radii) through the core, as a BdsResult with one row per radius
    when rows, recording what was tested; trim drops the missing values at
    the ends.  ValueError with the core's message when it refuses them."""
    report = _core.run(values, _checks.number(max_dim), kind, list(given), _checks.number(permutations),
                       _checks.number(seed), tuple(names), trim)
    return fromreport(report, rows, **tested)
