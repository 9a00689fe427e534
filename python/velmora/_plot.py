"""BdsResult.plot: W against the dimension or the radius, with matplotlib,
which is imported only here and only when a picture is asked for."""

import math
from statistics import NormalDist
from typing import Any, List, Tuple

import numpy as np

from ._optional import needs

# How each kind of radius is named: a line's legend label and the axis of
# kind="eps".
LABELS = {"eps": "ε = {:.4g}", "sd": "ε = {:.4g} sd", "pairs": "pairs {:.4g}", "range": "range {:.4g}"}
AXES = {"eps": "radius ε (series' units)", "sd": "radius ε (standard deviations)",
        "pairs": "radius ε (share of pairs within it)", "range": "radius ε (fraction of the range)"}

# The gids by which the drawn artists can be found again.
LINE, MARKED, BAND = "velmora-line", "velmora-marked", "velmora-band"


def checklevel(level: Any) -> float:
    if isinstance(level, bool) or not isinstance(level, (int, float, np.integer, np.floating)):
        raise TypeError(f"level must be a number, not {type(level).__name__}")
    if not 0 < float(level) < 1:
        raise ValueError(f"level must lie strictly between 0 and 1, not {level!r}")
    return float(level)


def bandedge(level: float) -> float:
    """z(1 - level/2), from the lower tail, so that it holds for any level in
    (0, 1): 1 - level/2 is 1 for a level below about 1e-16."""
    return -NormalDist().inv_cdf(max(level / 2, math.ulp(0.0)))


def series(r: Any, kind: str) -> Tuple[np.ndarray, List[np.ndarray], List[np.ndarray], List[str]]:
    """The x values, and per line its W, its p-values and its label."""
    stat = np.atleast_2d(r.stat)
    p = np.atleast_2d(r.perm_pvalue if r.perm_pvalue is not None else r.pvalue)
    given = np.atleast_1d(r.eps_given if r.eps_given is not None else r.eps)
    if kind == "m":
        label = LABELS.get(r.eps_kind, LABELS["eps"])
        return np.arange(2, r.max_dim + 1), list(stat), list(p), [label.format(g) for g in given]
    if kind == "eps":
        return given, list(stat.T), list(p.T), [f"m = {m}" for m in range(2, r.max_dim + 1)]
    raise ValueError(f"kind must be 'm' or 'eps', not {kind!r}")


def caption(x: np.ndarray, lines: List[np.ndarray], labels: List[str], at: List[str]) -> Tuple[List[str], str]:
    """The legend's labels, each saying when its line is not drawn (W is
    NaN throughout) or lies under an earlier one (the same W), and a note
    on what is not drawn: those lines, and the points (named by `at`, one
    per x) where a line that is drawn has no W."""
    out, hidden = [], []
    for i, (w, label) in enumerate(zip(lines, labels)):
        same = next((labels[j] for j in range(i) if np.array_equal(lines[j], w, equal_nan=True)), None)
        if np.isnan(w).all():
            hidden.append(label)
            label += " (W undefined: not drawn)"
        elif same is not None:
            label += f" (the same W as {same}, under it)"
        out.append(label)
    drawn = np.array([w for w in lines if not np.isnan(w).all()]).reshape(-1, len(x))
    gaps = [at[k] for k in range(len(x)) if np.isnan(drawn[:, k]).any()]
    if not drawn.size:
        return out, "W undefined everywhere: nothing to draw"
    missing = hidden + gaps
    return out, ("W undefined, not drawn: " + ", ".join(missing)) if missing else ""


def plot(r: Any, ax: Any = None, *, kind: str = "m", level: float = 0.05) -> Any:
    """Draws the result into ax (a new figure's axes when None); see
    BdsResult.plot."""
    needs("matplotlib")
    x, lines, pvalues, labels = series(r, kind)
    level = checklevel(level)
    if ax is None:
        ax = needs("matplotlib.pyplot").subplots(figsize=(8.5, 4.8), layout="constrained")[1]
    z = bandedge(level)
    ax.axhspan(-z, z, color="0.85", zorder=0, gid=BAND, label=f"|W| < {z:.3g}: not significant at {level:g}")
    ax.axhline(0, color="0.6", linewidth=0.8, zorder=1)
    which = "permutation p-value" if r.perm_pvalue is not None else "p-value"
    at = [f"m = {m}" for m in x] if kind == "m" else [LABELS.get(r.eps_kind, LABELS["eps"]).format(g) for g in x]
    labels, note = caption(x, lines, labels, at)
    for i, (w, p, label) in enumerate(zip(lines, pvalues, labels)):
        color = ax.plot(x, w, marker=".", label=label, gid=LINE)[0].get_color()
        low = p < level
        ax.plot(x[low], w[low], color=color, linestyle="none", marker="o", markersize=7, markerfacecolor="none",
                markeredgecolor="black", gid=MARKED, label=f"ringed: {which} < {level:g}" if i == len(lines) - 1 else None)
    if kind == "m":
        ax.set_xticks(x)
        ax.set_xlabel("embedding dimension m")
    else:
        ax.set_xlabel(AXES.get(r.eps_kind, AXES["eps"]))
        ax.set_xticks(x) if len(x) == 1 else None
    finite = np.isfinite(x)
    if finite.any():  # every radius on the axis, those whose W is NaN too
        lo, hi = float(x[finite].min()), float(x[finite].max())
        pad = (hi - lo) * 0.05 or abs(lo) * 0.1 or 0.5
        ax.set_xlim(lo - pad, hi + pad)
    ax.set_ylabel("BDS statistic W")
    ax.set_title(f"BDS test: n = {r.n}, N = {r.points} points" + (f"\n{note}" if note else ""), fontsize="medium")
    # beside the axes, where it covers no point
    ax.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.01, 1), borderaxespad=0)
    return ax
