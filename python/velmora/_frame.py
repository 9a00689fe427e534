"""BdsResult.to_frame and BdsPanel.to_frame: the long table, one row per
radius and dimension (and series), as a pandas DataFrame, its columns
named as the result's attributes are."""

from typing import Any, Dict, Sequence

import numpy as np

from ._optional import needs


def columns(r: Any) -> Dict[str, np.ndarray]:
    """The table's columns, named as the result's attributes."""
    stat = np.atleast_2d(r.stat)
    radii, dims = stat.shape
    each = lambda v: np.repeat(np.atleast_1d(np.asarray(v, dtype=np.float64)), dims)  # noqa: E731
    flat = lambda a: np.atleast_2d(np.asarray(a, dtype=np.float64)).reshape(-1)  # noqa: E731
    nothing = np.full(radii * dims, np.nan)
    out = {"eps": each(r.eps), "eps_sd": nothing if r.eps_sd is None else each(r.eps_sd),
           "m": np.tile(np.arange(2, r.max_dim + 1), radii), "stat": flat(stat), "pvalue": flat(r.pvalue)}
    if r.perm_pvalue is not None:
        out["perm_pvalue"] = flat(r.perm_pvalue)
    out.update({"c1": each(r.c1), "cm": flat(r.cm), "k": each(r.k),
                "raw_stat": nothing if r.raw_stat is None else flat(r.raw_stat),
                "std_err": nothing if r.std_err is None else flat(r.std_err),
                "eps_kind": np.array([r.eps_kind] * (radii * dims), dtype=object),
                "eps_given": each(r.eps if r.eps_given is None else r.eps_given)})
    return out


def frame(r: Any) -> Any:
    return needs("pandas").DataFrame(columns(r))


def panelframe(labels: Sequence[Any], results: Sequence[Any]) -> Any:
    """The tables of a panel's results one after another, a series column
    first."""
    pd = needs("pandas")
    parts = []
    for label, r in zip(labels, results):
        cols = columns(r)
        rows = len(cols["m"])
        parts.append(pd.DataFrame({"series": np.array([label] * rows, dtype=object), "n": np.full(rows, r.n),
                                   **cols}))
    return pd.concat(parts, ignore_index=True) if parts else pd.DataFrame(columns=["series", "n"])
