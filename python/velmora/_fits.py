"""A fitted model's results as the series to test, known by what they
carry rather than by their package, which is never imported: an object
with ``std_resid`` (a GARCH-type fit, such as the arch package's) gives
log(std_resid**2), or its standardized residuals themselves; one with
``resid`` (a statsmodels fit) its residuals, the ``loglikelihood_burn``
start-up values dropped.  Why: the project's page "Testing what a model
leaves" (docs/residuals.md in its sources)."""
from __future__ import annotations

import numbers
from decimal import Decimal
from typing import Any, NamedTuple, Optional

import numpy as np

# What the test of each part of a fit is called in a result.
RESID, STD_RESID, LOG_SQUARED = "resid", "std_resid", "log(std_resid**2)"

# The hint of every refusal of something that is not numbers.
HINT = "a fitted model's results are tested through their .resid (or .std_resid)"


class Tested(NamedTuple):
    """What a call tests: the data (x itself unless x is a fit), the
    transform that made it from a fit (None for x as given), and the
    start-up values of the fit dropped from its start."""
    data: Any
    transform: Optional[str]
    burn_in: int


def _data(x: Any) -> bool:
    """Values in a container: numpy's, pandas' (which may have a column
    named resid), Python's sequences, or a number."""
    t = type(x)
    return (isinstance(x, (np.ndarray, list, tuple, memoryview, numbers.Number, Decimal, str, bytes))
            or t.__module__.partition(".")[0] in ("pandas", "numpy", "xarray", "polars"))


def _burn(fit: Any) -> int:
    burn = getattr(fit, "loglikelihood_burn", 0)
    if burn is None or isinstance(burn, (bool, np.bool_)) or not isinstance(burn, numbers.Integral) or burn < 0:
        raise ValueError(f"the fit's loglikelihood_burn must be a whole number of start-up values, not {burn!r}")
    return int(burn)


def _drop(values: Any, burn: int) -> Any:
    """values without the first burn, by position (a pandas Series keeps
    its index and name)."""
    if not burn:
        return values
    rows = getattr(values, "iloc", None)
    return rows[burn:] if rows is not None else np.asarray(values)[burn:]


def tested(x: Any, log_squared: bool) -> Tested:
    """What to test for x: x itself when it holds values; a fit's
    log(std_resid**2) (std_resid itself without log_squared) or its resid
    past the start-up values; TypeError naming .resid for any other
    object."""
    if not isinstance(log_squared, (bool, np.bool_)):
        raise TypeError(f"log_squared must be True or False, not {type(log_squared).__name__}")
    if _data(x):
        return Tested(x, None, 0)
    if getattr(x, "std_resid", None) is not None:
        z = x.std_resid
        if not log_squared:
            return Tested(z, STD_RESID, 0)
        values = np.asarray(z, dtype=np.float64)
        with np.errstate(divide="ignore"):  # a zero z: -inf, which the core refuses by its place
            logged = np.log(values * values)
        if hasattr(z, "iloc"):  # a pandas Series: keep its index and name
            logged = type(z)(logged, index=z.index, name=getattr(z, "name", None))
        return Tested(logged, LOG_SQUARED, 0)
    if getattr(x, "resid", None) is not None:
        burn = _burn(x)
        return Tested(_drop(x.resid, burn), RESID, burn)
    if np.asarray(x, dtype=object).ndim == 0:
        raise TypeError(f"x must be a series of real numbers, not {type(x).__name__}; {HINT}")
    return Tested(x, None, 0)
