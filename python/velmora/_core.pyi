"""Types of velmora._core, the extension that runs the front-end core."""
from typing import Literal, Optional, Sequence, TypedDict

import numpy as np
import numpy.typing as npt

__version__: str

class Report(TypedDict):
    """One run: per radius 1-D arrays, per radius and m arrays of shape
    (radii, max_dim - 1)."""

    n: int
    max_dim: int
    points: int
    kind: Literal["eps", "sd", "pairs", "range"]
    given: npt.NDArray[np.float64]
    eps: npt.NDArray[np.float64]
    c1: npt.NDArray[np.float64]
    k: npt.NDArray[np.float64]
    cm: npt.NDArray[np.float64]
    stat: npt.NDArray[np.float64]
    pvalue: npt.NDArray[np.float64]
    raw_stat: npt.NDArray[np.float64]
    std_err: npt.NDArray[np.float64]
    perm_pvalue: Optional[npt.NDArray[np.float64]]
    permutations: int
    seed: int
    short_series: bool
    note: Optional[str]

def run(
    x: npt.ArrayLike,
    max_dim: float,
    kind: Literal["eps", "sd", "pairs", "range"],
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ("eps", "eps_sd", "eps_pairs", "eps_range"),
) -> Report: ...
def samplesd(x: npt.ArrayLike) -> float: ...
