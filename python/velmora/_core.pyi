"""Types of velmora._core, the extension that runs the front-end core."""
from typing import Any, Literal, Optional, Sequence, TypedDict

import numpy as np
import numpy.typing as npt

__version__: str

Kind = Literal["eps", "sd", "pairs", "range"]

MIN_DIM: int
MAX_DIM: int
MAX_VALUES: int
MAX_LINE: int
MAX_PERMUTATIONS: int
MAX_SEED: int
MAX_CALLS: int
SHORT_POINTS: int
BYTES_PER_POINT: int
DEFAULT_MAX_DIM: int
DEFAULT_KIND: Kind
DEFAULT_SD: float
DEFAULT_SEED: int
KINDS: tuple[str, str, str, str]
RADIUS_NAMES: tuple[str, str, str, str]
# the printed table's columns (heading, least width, printf format): eps,
# the given value, m, W, p-value, perm p; the gap between them; the given
# value's heading by kind ("" for a kind without the column)
TABLE_COLUMNS: tuple[tuple[str, int, str], ...]
TABLE_GAP: str
GIVEN_HEADINGS: tuple[str, str, str, str]
# the kernel set in use, the sets this processor runs, and the note when
# VELMORA_KERNELS names no set that it runs ("" otherwise)
KERNELS: str
KERNEL_SETS: list[str]
KERNELS_NOTE: str

class Report(TypedDict):
    """One run: its plan's fields, then per radius 1-D arrays and per radius
    and m arrays of shape (radii, max_dim - 1)."""

    n: int
    max_dim: int
    points: int
    kind: Kind
    given: npt.NDArray[np.float64]
    eps: npt.NDArray[np.float64]
    permutations: int
    seed: int
    short_series: bool
    trimmed: tuple[int, int]
    note: Optional[str]
    c1: npt.NDArray[np.float64]
    k: npt.NDArray[np.float64]
    cm: npt.NDArray[np.float64]
    stat: npt.NDArray[np.float64]
    pvalue: npt.NDArray[np.float64]
    raw_stat: npt.NDArray[np.float64]
    std_err: npt.NDArray[np.float64]
    perm_pvalue: Optional[npt.NDArray[np.float64]]

class Plan:
    """A run's checks and radii without the run."""

    @property
    def lead(self) -> int: ...
    @property
    def trail(self) -> int: ...
    @property
    def n(self) -> int: ...
    @property
    def max_dim(self) -> int: ...
    @property
    def points(self) -> int: ...
    @property
    def kind(self) -> Kind: ...
    @property
    def given(self) -> list[float]: ...
    @property
    def eps(self) -> list[float]: ...
    @property
    def permutations(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def short_series(self) -> bool: ...

def radius_kind(given: Sequence[bool], names: Sequence[str] = ...) -> Kind: ...
def threads() -> int: ...
def run(
    x: npt.ArrayLike,
    max_dim: float,
    kind: Kind,
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ...,
    trim: bool = False,
) -> Report: ...
def panel(
    columns: Sequence[npt.ArrayLike],
    labels: Sequence[str],
    max_dim: float,
    kind: Kind,
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ...,
    trim: bool = False,
) -> dict[str, Any]: ...
def plan(
    x: npt.ArrayLike,
    max_dim: float,
    kind: Kind,
    given: Sequence[float],
    permutations: float,
    seed: float,
    names: Sequence[str] = ...,
    trim: bool = False,
) -> Plan: ...
def ranges(N: int, parts: int) -> list[tuple[int, int]]: ...
def rowcounts(x: npt.ArrayLike, max_dim: float, eps: float, r0: int, r1: int, threads: int = 0) -> list[int]: ...
def sums(x: npt.ArrayLike, max_dim: float, eps: float) -> tuple[int, int, float, int, int]: ...
def permcounts(
    x: npt.ArrayLike,
    max_dim: float,
    eps: Sequence[float],
    w: Sequence[float],
    seed: float,
    first: int,
    count: int,
    threads: int = 0,
) -> list[int]: ...
def fromcounts(
    plan: Plan,
    sums: Sequence[tuple[int, int, float, int, int]],
    t: Sequence[Sequence[int]],
    hits: Optional[Sequence[int]] = None,
) -> Report: ...
