"""The arguments of bds and bds_test: conversion to what the routines take,
and refusals that name the problem."""
from __future__ import annotations

import numbers
import operator
from decimal import Decimal
from typing import Any

import numpy as np

MAXDIM = 16
MAXLEN = 2**31 - 1
REAL = "biuf"  # numpy kinds converted to float64: bool, signed, unsigned, float


def _floats(a: np.ndarray, name: str) -> np.ndarray:
    """An object array of real numbers as float64, element by element."""
    out = np.empty(a.shape, dtype=np.float64)
    flat = out.reshape(-1)
    for i, v in enumerate(a.reshape(-1)):
        # a Decimal is a real number though not a numbers.Real
        if not isinstance(v, (numbers.Real, Decimal)):
            raise TypeError(f"{name} must hold real numbers; {name}[{i}] is {type(v).__name__} {v!r}")
        try:
            flat[i] = float(v)
        except OverflowError:
            raise ValueError(f"{name}[{i}] = {v!r} is too large for a double") from None
    return out


def _numeric(value: Any, name: str) -> np.ndarray:
    """value as a numpy array of a real dtype, or TypeError."""
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} must be real numbers, not {type(value).__name__}")
    a = np.asarray(value)
    if a.dtype.kind == "O":
        return _floats(a, name)
    if a.dtype.kind not in REAL:
        raise TypeError(f"{name} must be real numbers, not {a.dtype} values")
    return a


def series(x: Any) -> np.ndarray:
    """x as a contiguous 1-D float64 array of finite values."""
    a = _numeric(x, "x")
    if a.ndim == 0:
        raise ValueError("x must be a 1-D array-like, not a single number")
    if a.ndim > 2 or (a.ndim == 2 and min(a.shape) != 1):
        raise ValueError(f"x must be 1-D (or 2-D with one row or one column), not of shape {a.shape}")
    a = np.ascontiguousarray(a.reshape(-1), dtype=np.float64)
    bad = ~np.isfinite(a)
    if bad.any():
        i = int(np.argmax(bad))
        raise ValueError(f"x[{i}] is {a[i]}: every value must be finite")
    if a.size > MAXLEN:
        raise ValueError(f"x has {a.size} values; at most {MAXLEN} fit the routines")
    return a


def integer(value: Any, name: str, lo: int, hi: int) -> int:
    """value as an int from lo to hi."""
    try:
        v = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None
    if not lo <= v <= hi:
        raise ValueError(f"{name} must lie between {lo} and {hi}, not {v}")
    return v


def dimension(max_dim: Any, n: int) -> int:
    """The largest dimension, 2 ... 16, with enough values for it."""
    m = integer(max_dim, "max_dim", 2, MAXDIM)
    if n < m + 2:
        raise ValueError(f"x has {n} values; max_dim = {m} needs at least {m + 2}")
    return m


def radii(value: Any, name: str, single: bool = False) -> tuple[list[float], bool]:
    """The radii (or multiples of the standard deviation) in value, a number
    or a 1-D sequence, each finite and zero or more; and whether it was a
    sequence."""
    a = _numeric(value, name)
    if a.ndim > 1 or (single and a.ndim == 1):
        raise ValueError(f"{name} must be a single number{'' if single else ' or a 1-D sequence'}, "
                         f"not of shape {a.shape}")
    if a.size == 0:
        raise ValueError(f"{name} is empty")
    out = [float(v) for v in a.reshape(-1).astype(np.float64)]
    for v in out:
        if not (np.isfinite(v) and v >= 0):
            raise ValueError(f"{name} must be finite and zero or more, not {v}")
    return out, a.ndim == 1


def scaled(multiples: list[float], sd: float, name: str) -> list[float]:
    """The radii multiples × sd, each finite."""
    eps = [s * sd for s in multiples]
    for s, e in zip(multiples, eps):
        if not np.isfinite(e):
            raise ValueError(f"the radius {name} × sd = {s} × {sd} is not finite")
    return eps
