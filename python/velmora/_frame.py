"""BdsResult.to_frame: the long table of R's as.data.frame (one row per
radius and dimension, the same columns), as a pandas DataFrame."""

from typing import Any, Dict

import numpy as np

from ._optional import needs


def columns(r: Any) -> Dict[str, np.ndarray]:
    """The table's columns, in R's order and with R's names."""
    stat = np.atleast_2d(r.stat)
    radii, dims = stat.shape
    each = lambda v: np.repeat(np.atleast_1d(np.asarray(v, dtype=np.float64)), dims)  # noqa: E731
    flat = lambda a: np.atleast_2d(np.asarray(a, dtype=np.float64)).reshape(-1)  # noqa: E731
    nothing = np.full(radii * dims, np.nan)
    out = {"eps": each(r.eps), "eps_sd": nothing if r.eps_sd is None else each(r.eps_sd),
           "m": np.tile(np.arange(2, r.max_dim + 1), radii), "statistic": flat(stat), "p.value": flat(r.pvalue)}
    if r.perm_pvalue is not None:
        out["perm.p.value"] = flat(r.perm_pvalue)
    out.update({"c1": each(r.c1), "cm": flat(r.cm), "k": each(r.k),
                "raw.stat": nothing if r.raw_stat is None else flat(r.raw_stat),
                "std.err": nothing if r.std_err is None else flat(r.std_err),
                "eps.kind": np.array([r.eps_kind] * (radii * dims), dtype=object),
                "eps.given": each(r.eps if r.eps_given is None else r.eps_given)})
    return out


def frame(r: Any) -> Any:
    return needs("pandas").DataFrame(columns(r))
