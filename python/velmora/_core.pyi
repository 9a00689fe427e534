"""Types of velmora._core, the extension that runs the front-end core."""
from typing import Literal, Optional, Sequence, TypedDict

import numpy as np
import numpy.typing as npt

__version__: str

class Plan(TypedDict):
    """A run's checks and radii without the run."""

    n: int
    max_dim: int
    points: int
    kind: Literal["eps", "sd", "pairs", "range"]
    given: npt.NDArray[np.float64]
    eps: npt.NDArray[np.float64]
    permutations: int
    seed: int
    short_series: bool
    note: Optional[str]

class Report(Plan):
    """One run: the plan's fields, then per radius 1-D arrays and per radius
    and m arrays of shape (radii, max_dim - 1)."""

    c1: npt.NDArray[np.float64]
    k: npt.NDArray[np.float64]
    cm: npt.NDArray[np.float64]
    stat: npt.NDArray[np.float64]
    pvalue: npt.NDArray[np.float64]
    raw_stat: npt.NDArray[np.float64]
    std_err: npt.NDArray[np.float64]
    perm_pvalue: Optional[npt.NDArray[np.float64]]

def run(
    x: npt.ArrayLike,
    max_dim: float,
    kind: Literal["eps", "sd", "pairs", "range"],
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ("eps", "eps_sd", "eps_pairs", "eps_range"),
) -> Report: ...
def plan(
    x: npt.ArrayLike,
    max_dim: float,
    kind: Literal["eps", "sd", "pairs", "range"],
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ("eps", "eps_sd", "eps_pairs", "eps_range"),
) -> Plan: ...
def samplesd(x: npt.ArrayLike) -> float: ...
def threads() -> int: ...
def rowcounts(x: npt.ArrayLike, max_dim: int, eps: float, r0: int, r1: int, threads: int = 0) -> list[int]: ...
def sums(x: npt.ArrayLike, max_dim: int, eps: float) -> tuple[int, int, float, int, int]: ...
def fromcounts(
    N: int, s1: int, s2: float, s2lo: int, s2hi: int, t: Sequence[int], max_dim: int
) -> tuple[list[float], list[float], float, list[float], float, list[float], list[float]]: ...
def permcounts(
    x: npt.ArrayLike,
    max_dim: int,
    eps: Sequence[float],
    w: Sequence[float],
    seed: int,
    first: int,
    count: int,
    threads: int = 0,
) -> list[int]: ...
def permfromcounts(hits: Sequence[int], permutations: int, w: Sequence[float]) -> list[float]: ...
