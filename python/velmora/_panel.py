"""The result of bds_test on a panel: one BdsResult per series, by the
series' labels, printed as one table."""

from collections.abc import Mapping
from typing import Any, Iterator, Tuple

from ._result import BdsResult, table


class BdsPanel(Mapping):
    """The BDS test of each series of a panel (the columns of a DataFrame
    or of a 2-D array), under one request.

    A read-only mapping from each series' label (a DataFrame's column, a
    2-D array's column index) to its `BdsResult`, in the panel's order;
    `results` and `series` hold them as tuples.  Each result is bit for
    bit that of its series tested alone.  Its repr is one table with a
    series column; `to_frame` gives the long table with a ``series`` column
    (and ``n``) before the columns of `BdsResult.to_frame`.
    """

    __slots__ = ("series", "results", "_at")

    def __init__(self, series: Tuple[Any, ...], results: Tuple[BdsResult, ...]):
        self.series = tuple(series)
        self.results = tuple(results)
        self._at = dict(zip(self.series, self.results))

    def __getitem__(self, label: Any) -> BdsResult:
        return self._at[label]

    def __iter__(self) -> Iterator[Any]:
        return iter(self.series)

    def __len__(self) -> int:
        return len(self.results)

    def __repr__(self) -> str:
        if not self.results:
            return "BdsPanel(0 series)"
        r = self.results[0]
        head = f"BdsPanel({len(self)} series, max_dim={r.max_dim}"
        if r.perm_pvalue is not None:
            head += f", permutations={r.permutations}, seed={r.seed}"
        lines = [head + ")"]
        if r.transform:
            lines.append(f"tested: {r.transform} of the fit" + (f"; {r.burn_in} start-up values dropped" if r.burn_in else ""))
        lines += table(self.results, [str(s) for s in self.series])
        trims = [f"{s}: {t[0]} at the start, {t[1]} at the end" for s, t in
                 ((s, q.trimmed) for s, q in zip(self.series, self.results)) if any(t)]
        if trims:
            lines.append("missing values dropped: " + "; ".join(trims))
        notes = {q.note for q in self.results if q.note}
        lines += sorted(notes)
        return "\n".join(lines)

    def to_frame(self) -> Any:
        """The long pandas DataFrame of every series' `BdsResult.to_frame`,
        with a ``series`` and an ``n`` column first
        (``pip install 'velmora[frame]'``)."""
        from ._frame import panelframe

        return panelframe(self.series, self.results)
