"""The arguments of bds and bds_test in Python's terms: conversion of
Python's and numpy's types and shapes into the numbers the core takes.
Every limit, default and rule and its message (dimensions, finite values,
radii and the one way of giving them, permutations, seed) is the core's."""
from __future__ import annotations

import math
import numbers
import operator
from decimal import Decimal
from typing import Any, NamedTuple, Optional

import numpy as np

from . import _core
from ._fits import HINT

REAL = "biuf"  # numpy kinds converted to float64: bool, signed, unsigned, float

# The radius arguments of bds_test by the core's kinds, as the core names
# them in its messages.
NAMES = _core.RADIUS_NAMES
KINDS = _core.KINDS


def limits(f: Any) -> Any:
    """f, its docstring's {NAME} fields filled in with the core's limits
    and defaults (velmora._core.NAME)."""
    if f.__doc__:  # none under python -OO
        f.__doc__ = f.__doc__.format(**{k: getattr(_core, k) for k in dir(_core) if k.isupper()})
    return f


def _missing(v: Any) -> bool:
    """None, or pandas' missing value (known by its type, so that pandas
    need not be imported)."""
    t = type(v)
    return v is None or (t.__name__ == "NAType" and t.__module__.startswith("pandas"))


def _shown(v: Any) -> str:
    """v for a message: an integer too long to read by its size in bits,
    anything else cut to some 40 characters."""
    if isinstance(v, numbers.Integral) and not isinstance(v, (bool, np.bool_)) and int(v).bit_length() > 64:
        return f"an integer of {int(v).bit_length()} bits"
    try:
        r = repr(v)
    except ValueError:  # an integer past Python's own limit of digits
        return type(v).__name__
    return r if len(r) <= 40 else r[:30] + "..." + r[-6:]


def _floats(a: np.ndarray, name: str) -> np.ndarray:
    """An object array of real numbers as float64, element by element; a
    missing value becomes NaN, which the core refuses as not finite."""
    out = np.empty(a.shape, dtype=np.float64)
    flat = out.reshape(-1)
    for i, v in enumerate(a.reshape(-1)):
        if _missing(v):
            flat[i] = np.nan
            continue
        # a Decimal is a real number though not a numbers.Real
        if not isinstance(v, (numbers.Real, Decimal)):
            raise TypeError(f"{name} must hold real numbers; {name}[{i}] is {type(v).__name__} {_shown(v)}"
                            + _hint(name))
        try:
            flat[i] = float(v)
        except OverflowError:
            raise ValueError(f"{name}[{i}] is too large for a double: {_shown(v)}") from None
    return out


def _numeric(value: Any, name: str) -> np.ndarray:
    """value as a numpy array of a real dtype, or TypeError.  The masked
    values of a masked array become NaN."""
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} must be real numbers, not {type(value).__name__}")
    if isinstance(value, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(value)
        a = _numeric(np.ma.getdata(value), name)
        if mask.any():
            a = a.astype(np.float64)
            a[mask] = np.nan
        return a
    a = np.asarray(value)
    if a.dtype.kind == "O":
        return _floats(a, name)
    if a.dtype.kind not in REAL:
        raise TypeError(f"{name} must be real numbers, not {a.dtype} values" + _hint(name))
    return a


def _hint(name: str) -> str:
    """The series' refusals of what is not numbers say how a fit is
    tested."""
    return f"; {HINT}" if name == "x" else ""


def series(x: Any) -> np.ndarray:
    """x as a contiguous 1-D float64 array; its values (finite or not) are
    for the core to judge."""
    a = _numeric(x, "x")
    if a.ndim == 0:
        raise ValueError("x must be a 1-D array-like, not a single number")
    if a.ndim > 2 or (a.ndim == 2 and min(a.shape) != 1):
        more = "; bds_test tests each column of a 2-D array" if a.ndim == 2 else ""
        raise ValueError(f"x must be 1-D (or 2-D with one row or one column), not of shape {a.shape}{more}")
    return np.ascontiguousarray(a.reshape(-1), dtype=np.float64)


class Column(NamedTuple):
    """One series of a call: its label (None for a series without a name),
    its name in messages, and its values."""
    label: Any
    name: str
    values: Any


def _isframe(x: Any) -> bool:
    t = type(x)
    return t.__module__.partition(".")[0] == "pandas" and hasattr(x, "columns") and getattr(x, "ndim", 0) == 2


def columns(x: Any) -> tuple[list[Column], bool]:
    """The series of x and whether x is a panel: each column of a
    DataFrame with more than one, or of a 2-D array with more than one row
    and more than one column; else the one series x (a Series or
    one-column DataFrame labelled by its name)."""
    if _isframe(x):
        if x.shape[1] == 1:
            return [Column(x.columns[0], "x", x.iloc[:, 0])], False
        return [Column(c, f"x[{_shown(c)}]", x.iloc[:, k]) for k, c in enumerate(x.columns)], True
    if type(x).__module__.partition(".")[0] == "pandas" and getattr(x, "ndim", 0) == 1:
        return [Column(getattr(x, "name", None), "x", x)], False
    a = _numeric(x, "x")
    if a.ndim == 2 and min(a.shape) > 1:
        rows = np.ascontiguousarray(a.T, dtype=np.float64)  # each column's values together
        return [Column(k, f"x[:, {k}]", rows[k]) for k in range(a.shape[1])], True
    return [Column(None, "x", a)], False


def integer(value: Any, name: str) -> int:
    """value as a Python int: an int or numpy integer, not a bool."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be an integer, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def number(v: int) -> float:
    """An int as the double the core judges: one too large for a double is
    an infinity, out of every range."""
    try:
        return float(v)
    except OverflowError:
        return math.inf if v > 0 else -math.inf


def _bool(v: Any) -> bool:
    return isinstance(v, (bool, np.bool_))


def radii(value: Any, name: str, single: bool = False) -> tuple[list[float], bool]:
    """The values in value, a number or (unless single) a 1-D sequence, as
    floats; and whether it was a sequence.  A bool is no radius, share or
    fraction, alone, among numbers or as an array's type."""
    held = isinstance(value, (list, tuple, np.ndarray)) and not isinstance(value, np.ma.MaskedArray)
    if _bool(value) or (held and any(_bool(v) for v in np.asarray(value, dtype=object).reshape(-1))):
        raise TypeError(f"{name} must be real numbers, not bool")
    a = _numeric(value, name)
    if a.dtype.kind == "b":
        raise TypeError(f"{name} must be real numbers, not bool")
    if a.ndim > 1 or (single and a.ndim == 1):
        raise ValueError(f"{name} must be a single number{'' if single else ' or a 1-D sequence'}, "
                         f"not of shape {a.shape}")
    return [float(v) for v in a.reshape(-1).astype(np.float64)], a.ndim == 1


def choice(given: dict[str, Optional[Any]]) -> tuple[str, Any, str]:
    """The one radius argument given (name: value, None when not given; in
    the order of the core's kinds) as (kind, value, name); the core's
    default radius when none is."""
    kind = _core.radius_kind([v is not None for v in given.values()], tuple(given))
    name = list(given)[KINDS.index(kind)]
    value = given[name]
    return kind, _core.DEFAULT_SD if value is None else value, name


class Request(NamedTuple):
    """bds_test's arguments but the series, read and checked in the order
    of its messages."""
    max_dim: int
    kind: str
    given: list[float]
    rows: bool
    permutations: int
    seed: int


def request(max_dim: Any, radius: tuple[Any, Any, Any, Any], permutations: Any, seed: Any) -> Request:
    """max_dim, the one radius of (eps, eps_sd, eps_pairs, eps_range)
    given, permutations and seed."""
    m = integer(max_dim, "max_dim")
    kind, value, name = choice(dict(zip(NAMES, radius)))
    given, rows = radii(value, name)
    return Request(m, kind, given, rows, integer(permutations, "permutations"), integer(seed, "seed"))


def testarguments(x: Any, max_dim: Any, radius: tuple[Any, Any, Any, Any], permutations: Any,
                  seed: Any) -> tuple[np.ndarray, Request]:
    """The arguments of a bds_test of one series, read and checked in the
    order of its messages: the series, then the rest as request reads
    them."""
    values = series(x)
    return values, request(max_dim, radius, permutations, seed)


def trim(missing: Any) -> bool:
    """Whether missing asks for the missing values at the ends to be
    dropped: "trim", or "refuse" (the default)."""
    if isinstance(missing, str) and missing in ("refuse", "trim"):
        return missing == "trim"
    raise ValueError(f"missing must be 'refuse' or 'trim', not {_shown(missing)}")
