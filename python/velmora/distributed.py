"""The BDS test on a Dask cluster, with velmora.bds_test's result bit for bit.

The pair triangle of the test is cut into ranges of rows holding about the
same number of pairs; each worker counts the close pairs of its ranges,
the client adds the counts (integers, so exactly) and forms C(1), K, C(m)
and W with the routine that the one-machine call uses.  Permutation
p-values run as batches of whole tests on the workers: a batch of
reorderings b ... b + k - 1 first makes reorderings 0 ... b - 1 of the
series (a shuffle each, cheap beside one test), so that every batch tests
the seeded reorderings of the one-machine call, and the client adds their
counts.  The numbers depend neither on the number of tasks nor on the
workers.

    from distributed import Client
    import velmora.distributed
    client = Client("tcp://scheduler:8786")
    r = velmora.distributed.bds_test(x, max_dim=5)

Every worker needs velmora installed, as the client has it.
"""
from __future__ import annotations

import asyncio
import concurrent.futures
import uuid
from typing import Any, Optional

import numpy as np

try:
    import distributed
    from distributed.comm import get_address_host
except ImportError as e:  # pragma: no cover - only without Dask
    raise ImportError("velmora.distributed needs Dask's distributed package "
                      "(Debian: apt-get install --no-install-recommends python3-distributed;"
                      " pip: distributed)") from e

from . import _checks, _core, _fits
from ._result import BdsResult, fromreport

__all__ = ["bds_test"]

RANGES = 3   # row ranges per worker thread when `tasks` is not given
BATCHES = 2  # batches of reorderings per worker thread
CANCELLED = (concurrent.futures.CancelledError, asyncio.CancelledError)


def bds_test(x: Any, max_dim: int = 5, *, eps: Any = None, eps_sd: Any = None, eps_pairs: Any = None,
             eps_range: Any = None, permutations: int = 0, seed: int = 1, missing: str = "refuse",
             log_squared: bool = True, client: Optional["distributed.Client"] = None,
             tasks: Optional[int] = None, retries: int = 2) -> BdsResult:
    """velmora.bds_test on the workers of a Dask cluster.

    Parameters
    ----------
    x, max_dim, eps, eps_sd, eps_pairs, eps_range, permutations, seed, missing, log_squared
        As for `velmora.bds_test` of one series or fit (a panel is tested
        by velmora.bds_test, on one machine), with the same refusals and
        the same result, bit for bit.
    client : distributed.Client, optional
        The cluster's client; by default the current one
        (``distributed.get_client()``).
    tasks : int, optional
        Row ranges per radius, each holding about the same number of pairs;
        by default three per worker thread.
    retries : int, default 2
        How often a task that raised (say, MemoryError on a small worker)
        is run again.  A task whose worker died is run again elsewhere by
        the scheduler in any case.

    Returns
    -------
    BdsResult
        The same record as `velmora.bds_test`.

    Raises
    ------
    ValueError, TypeError
        As `velmora.bds_test`; for tasks < 1 or retries < 0; for a client
        that is not a distributed.Client.
    RuntimeError
        Without a client, for a cluster with no workers, for a run
        cancelled on the cluster and when every worker that held the
        series died; a keyboard interrupt cancels the run's tasks and
        propagates.  No partial result is ever returned.
    """
    what = _fits.tested(x, log_squared)
    columns, panel = _checks.columns(what.data)
    if panel:
        raise ValueError("velmora.distributed.bds_test tests one series; velmora.bds_test tests each column "
                         "of a panel, on one machine")
    given, a = _checks.testarguments(columns[0].values, max_dim, (eps, eps_sd, eps_pairs, eps_range),
                                     permutations, seed)
    plan = _core.plan(given, _checks.number(a.max_dim), a.kind, list(a.given), _checks.number(a.permutations),
                      _checks.number(a.seed), _checks.NAMES, _checks.trim(missing))
    parts = None if tasks is None else bounded(tasks, "tasks", 1, 2**31 - 1)
    again = bounded(retries, "retries", 0, 100)
    values = given[plan.lead:plan.lead + plan.n]
    return fromreport(spread(Run(current(client), again), values, plan, parts), a.rows,
                      series=columns[0].label, transform=what.transform, burn_in=what.burn_in)


def bounded(value: Any, name: str, lo: int, hi: int) -> int:
    """An integer argument of the cluster's own, from lo to hi."""
    v = _checks.integer(value, name)
    if not lo <= v <= hi:
        raise ValueError(f"{name} must be a whole number from {lo} to {hi}, not {v}")
    return v


def spread(run: "Run", x: np.ndarray, plan: Any, tasks: Optional[int]) -> dict:
    """The report of the plan's run on x: its sums, pair counts and
    reorderings counted by the cluster's workers, added up here."""
    hosts = threads(run.client)
    m, radii = plan.max_dim, plan.eps
    parts = _core.ranges(plan.points, tasks if tasks is not None else RANGES * sum(hosts.values()))
    with run:
        data = run.scatter(x)
        for e in radii:
            run.submit("sums", sumtask, data, m, e)
            for r0, r1 in parts:
                run.submit("rows", rowtask, data, m, e, r0, r1, hosts)
        done = iter(run.gather())
        sums, t = [], []
        for _ in radii:
            sums.append(next(done))
            t.append([sum(c) for c in zip(*[next(done) for _ in parts])])
        report = _core.fromcounts(plan, sums, t)
        if plan.permutations > 0:
            w = [float(v) for v in report["stat"].reshape(-1)]
            for first, count in batches(plan.permutations, BATCHES * sum(hosts.values())):
                run.submit("perm", permtask, data, m, radii, w, plan.seed, first, count, hosts)
            report = _core.fromcounts(plan, sums, t, [sum(h) for h in zip(*run.gather())])
    return report


def current(client: Any) -> "distributed.Client":
    """The client to run on: the one given, or the current one."""
    if client is None:
        try:
            client = distributed.get_client()
        except ValueError:
            raise RuntimeError("velmora.distributed.bds_test needs a Dask cluster: pass client=, or start "
                               "a distributed.Client first") from None
    if not isinstance(client, distributed.Client):
        raise TypeError(f"client must be a distributed.Client, not {type(client).__name__}")
    if client.status != "running":
        raise RuntimeError(f"the client is {client.status}, not running")
    return client


def threads(client: "distributed.Client") -> dict[str, int]:
    """The worker threads of the cluster on each host."""
    hosts: dict[str, int] = {}
    for w in client.scheduler_info()["workers"].values():
        hosts[w["host"]] = hosts.get(w["host"], 0) + w["nthreads"]
    if not hosts:
        raise RuntimeError("the cluster has no workers: start some, or wait for them with "
                           "client.wait_for_workers(n)")
    return hosts


def batches(B: int, parts: int) -> list[tuple[int, int]]:
    """Reorderings 0 ... B - 1 as at most `parts` runs (first, count)."""
    parts = min(B, parts)
    cuts = [B * q // parts for q in range(parts + 1)]
    return [(a, b - a) for a, b in zip(cuts, cuts[1:])]


class Run:
    """The tasks of one call.  Each result is fetched as soon as it is done
    and its task let go, so that a worker dying later takes no finished
    work with it; on any failure, a cancellation or an interrupt, every
    task still held is cancelled before the error goes on."""

    def __init__(self, client: "distributed.Client", retries: int):
        self.client = client
        self.retries = retries
        self.name = uuid.uuid4().hex
        self.made = 0
        self.data: Any = None
        self.pending: list = []

    def __enter__(self) -> "Run":
        return self

    def __exit__(self, kind: Any, error: Any, trace: Any) -> None:
        held = [f for f in [self.data, *self.pending] if f is not None]
        self.data, self.pending = None, []
        if kind is not None and held:
            self.client.cancel(held)

    def scatter(self, x: np.ndarray) -> Any:
        """x on every worker, so that a dead worker takes no copy of it
        that the others need."""
        self.data = self.client.scatter(x, broadcast=True, hash=False)
        return self.data

    def submit(self, kind: str, task: Any, *args: Any) -> None:
        key = f"velmora-{kind}-{self.name}-{self.made}"
        self.made += 1
        self.pending.append(self.client.submit(task, *args, key=key, pure=False, retries=self.retries))

    def gather(self) -> list:
        """The results of the tasks submitted since the last gather, in the
        order they were submitted."""
        where = {f.key: i for i, f in enumerate(self.pending)}
        out: list = [None] * len(self.pending)
        try:
            for f in distributed.as_completed(self.pending, loop=self.client.loop):
                i = where[f.key]
                out[i] = f.result()
                self.pending[i] = None
        except CANCELLED as e:
            raise RuntimeError("the run was cancelled on the cluster (client.cancel or client.restart), or "
                               "every worker that held the series died: there is no result") from e
        self.pending = []
        return out


def share(hosts: dict[str, int]) -> int:
    """The threads for one task: this worker's processors shared among the
    worker threads of its host."""
    worker = distributed.get_worker()
    host = get_address_host(worker.address)
    return max(1, _core.threads() // hosts.get(host, worker.state.nthreads))


def sumtask(x: np.ndarray, m: int, eps: float) -> tuple:
    return _core.sums(x, m, eps)


def rowtask(x: np.ndarray, m: int, eps: float, r0: int, r1: int, hosts: dict[str, int]) -> list[int]:
    return _core.rowcounts(x, m, eps, r0, r1, share(hosts))


def permtask(x: np.ndarray, m: int, radii: list[float], w: list[float], seed: int, first: int, count: int,
             hosts: dict[str, int]) -> list[int]:
    return _core.permcounts(x, m, radii, w, seed, first, count, share(hosts))
