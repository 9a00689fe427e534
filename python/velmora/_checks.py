"""The arguments of bds and bds_test in Python's terms: conversion of
Python's and numpy's types and shapes into the numbers the core takes, and
the choice of one way of giving the radius.  Every limit and its message
(dimensions, finite values, radii, permutations, seed) is the core's."""
from __future__ import annotations

import math
import numbers
import operator
from decimal import Decimal
from typing import Any, NamedTuple, Optional

import numpy as np

REAL = "biuf"  # numpy kinds converted to float64: bool, signed, unsigned, float

# The radius arguments of bds_test, as the core's kinds 'eps', 'sd',
# 'pairs' and 'range' are spelt; the core's messages name them so.
NAMES = ("eps", "eps_sd", "eps_pairs", "eps_range")
KINDS = ("eps", "sd", "pairs", "range")
DEFAULT = ("sd", 1.5)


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
            raise TypeError(f"{name} must hold real numbers; {name}[{i}] is {type(v).__name__} {_shown(v)}")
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
        raise TypeError(f"{name} must be real numbers, not {a.dtype} values")
    return a


def series(x: Any) -> np.ndarray:
    """x as a contiguous 1-D float64 array; its values (finite or not) are
    for the core to judge."""
    a = _numeric(x, "x")
    if a.ndim == 0:
        raise ValueError("x must be a 1-D array-like, not a single number")
    if a.ndim > 2 or (a.ndim == 2 and min(a.shape) != 1):
        raise ValueError(f"x must be 1-D (or 2-D with one row or one column), not of shape {a.shape}")
    return np.ascontiguousarray(a.reshape(-1), dtype=np.float64)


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
    """The one radius argument given (name: value, None when not given) as
    (kind, value, name); multiples of the standard deviation by default."""
    chosen = [name for name, v in given.items() if v is not None]
    if len(chosen) > 1:
        raise ValueError(f"give one of {', '.join(NAMES[:-1])} and {NAMES[-1]}, not {' and '.join(chosen)}")
    if not chosen:
        return DEFAULT[0], DEFAULT[1], NAMES[KINDS.index(DEFAULT[0])]
    name = chosen[0]
    return KINDS[NAMES.index(name)], given[name], name


class Arguments(NamedTuple):
    """bds_test's arguments, read and checked in the order of its messages."""
    values: np.ndarray
    max_dim: int
    kind: str
    given: list[float]
    rows: bool
    permutations: int
    seed: int


def testarguments(x: Any, max_dim: Any, radius: tuple[Any, Any, Any, Any], permutations: Any,
                  seed: Any) -> Arguments:
    """The arguments of a bds_test: the series, max_dim, the one radius of
    (eps, eps_sd, eps_pairs, eps_range) given, permutations and seed."""
    values = series(x)
    m = integer(max_dim, "max_dim")
    kind, value, name = choice(dict(zip(NAMES, radius)))
    given, rows = radii(value, name)
    return Arguments(values, m, kind, given, rows, integer(permutations, "permutations"), integer(seed, "seed"))
