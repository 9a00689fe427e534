"""velmora.distributed on a cluster of worker processes started here: the
result of velmora.bds_test bit for bit however the work is cut, a worker
killed mid-run, and the errors that end a run without a result."""
from __future__ import annotations

import dataclasses
import inspect
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import velmora
from conftest import samebits

distributed = pytest.importorskip(
    "distributed", reason="Dask's distributed is not importable (Debian: python3-distributed)")
import velmora.distributed as vd  # noqa: E402

# Single-threaded calls in the workers keep the runs long enough to kill a
# worker in one, and the shared machine quiet.
WORKERS = dict(threads_per_worker=1, processes=True, dashboard_address=":0",
               env={"VELMORA_THREADS": "1"})


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=3, **WORKERS) as cluster, \
            distributed.Client(cluster, set_as_default=False) as c:
        yield c


def same(a: velmora.BdsResult, b: velmora.BdsResult) -> bool:
    """Every field equal, the doubles bit for bit."""
    for f in dataclasses.fields(velmora.BdsResult):
        u, v = getattr(a, f.name), getattr(b, f.name)
        if u is None or v is None or isinstance(u, (int, str)):
            if u != v:
                return False
        elif not samebits(u, v):
            return False
    return True


def busy(client, kind: str) -> str | None:
    """A worker that has one of the run's tasks of this kind, if any."""
    for worker, keys in client.processing().items():
        if any(str(k).startswith(f"velmora-{kind}-") for k in keys):
            return worker
    return None


def when_busy(client, kind: str, act) -> threading.Thread:
    """A thread that calls act(worker) once a worker has such a task."""
    def watch():
        for _ in range(3000):
            worker = busy(client, kind)
            if worker:
                act(worker)
                return
            time.sleep(0.005)

    t = threading.Thread(target=watch)
    t.start()
    return t


RNG = np.random.default_rng(20)
CASES = [
    ("normal", RNG.standard_normal(400), 5, dict(eps_sd=[0.5, 1.5])),
    ("ties at eps = 0", RNG.integers(0, 4, 300), 4, dict(eps=[0.0, 1.0])),
    ("smallest n", np.array([0.3, 1.2, 0.9, 0.1, 2.0, 1.1, 0.8]), 5, dict(eps=0.9)),
    ("smallest n, m = 2", np.array([1.0, 2.0, 1.0, 3.0]), 2, dict(eps=1.0)),
    ("no close pairs", np.arange(50.0), 3, dict(eps=0.0)),
    ("share of pairs", RNG.integers(0, 9, 200), 3, dict(eps_pairs=[0.3, 0.7])),
    ("fraction of range", RNG.standard_normal(150), 4, dict(eps_range=0.2)),
    ("missing at the ends, trimmed", np.r_[np.nan, RNG.standard_normal(120), np.nan, np.nan], 3,
     dict(missing="trim", permutations=9)),
]


@pytest.mark.parametrize("tasks", [1, 3, 17])
@pytest.mark.parametrize("name,x,m,kw", CASES, ids=[c[0] for c in CASES])
def test_same_bits_as_one_machine(client, name, x, m, kw, tasks):
    assert same(vd.bds_test(x, m, client=client, tasks=tasks, **kw), velmora.bds_test(x, m, **kw))


def test_fits_and_trim_recorded_as_one_machine(client):
    class Fit:
        std_resid = RNG.standard_normal(200)

    got, want = vd.bds_test(Fit(), 3, client=client), velmora.bds_test(Fit(), 3)
    assert same(got, want) and got.transform == want.transform == "log(std_resid**2)"
    x = np.r_[np.nan, RNG.standard_normal(100)]
    assert vd.bds_test(x, 3, client=client, missing="trim").trimmed == (1, 0)


def test_current_client_and_default_tasks(client):
    x = RNG.standard_normal(1000)
    with client.as_current():
        assert same(vd.bds_test(x, 3), velmora.bds_test(x, 3))


def test_permutation_pvalues_as_one_machine(client):
    # many cells, so that a reordering taken in place of another shows
    x = RNG.standard_normal(300)
    kw = dict(eps_sd=[0.25, 0.5, 1.0, 1.5, 2.0], permutations=40, seed=2**31 - 5)
    got, want = vd.bds_test(x, 8, client=client, **kw), velmora.bds_test(x, 8, **kw)
    assert same(got, want) and got.perm_pvalue is not None


@pytest.mark.parametrize("N", [3, 4, 10, 1001, 10**5])
@pytest.mark.parametrize("tasks", [1, 3, 17, 2**31 - 1])
def test_ranges_cover_the_rows_with_even_pairs(N, tasks):
    parts = [tuple(r) for r in velmora._core.ranges(N, tasks)]
    assert parts[0][0] == 0 and parts[-1][1] == N and len(parts) <= tasks
    assert all(a < b and b == c for (a, b), (c, _) in zip(parts, parts[1:] + [(N, None)]))
    pairs = [(b - a) * (2 * N - a - b - 1) // 2 for a, b in parts]  # row i holds N - 1 - i
    assert sum(pairs) == N * (N - 1) // 2
    # no range holds more than its share and one row more
    assert max(pairs) <= N * (N - 1) // 2 / tasks + N


def test_worker_killed_mid_run(client):
    x = RNG.standard_normal(300_000)
    killed = []

    def kill(worker):
        pid = client.run(os.getpid, workers=[worker])[worker]
        os.kill(pid, signal.SIGKILL)
        killed.append(pid)

    watcher = when_busy(client, "rows", kill)
    got = vd.bds_test(x, 5, client=client, tasks=6)
    watcher.join()
    assert killed and killed[0] not in client.run(os.getpid).values()
    assert same(got, velmora.bds_test(x, 5))


def test_restart_mid_run_is_an_error(client):
    watcher = when_busy(client, "rows", lambda worker: client.restart())
    with pytest.raises(RuntimeError, match="cancelled"):
        vd.bds_test(RNG.standard_normal(300_000), 5, client=client, tasks=6)
    watcher.join()


def test_interrupt_cancels_the_run(client):
    main = threading.main_thread().ident
    watcher = when_busy(client, "rows", lambda worker: signal.pthread_kill(main, signal.SIGINT))
    with pytest.raises(KeyboardInterrupt):
        vd.bds_test(RNG.standard_normal(300_000), 5, client=client, tasks=6)
    watcher.join()
    for _ in range(200):
        left = client.run_on_scheduler(lambda dask_scheduler: [k for k in dask_scheduler.tasks
                                                               if str(k).startswith("velmora-")])
        if not left:
            break
        time.sleep(0.05)
    assert not left


def test_last_worker_dying_is_an_error():
    with distributed.LocalCluster(n_workers=1, **WORKERS) as cluster, \
            distributed.Client(cluster, set_as_default=False) as c:
        watcher = when_busy(c, "rows", lambda w: os.kill(c.run(os.getpid, workers=[w])[w], signal.SIGKILL))
        with pytest.raises(RuntimeError, match="died"):
            vd.bds_test(RNG.standard_normal(300_000), 5, client=c, tasks=6)
        watcher.join()


def test_no_workers_is_an_error():
    with distributed.LocalCluster(n_workers=0, **WORKERS) as cluster, \
            distributed.Client(cluster, set_as_default=False) as c:
        with pytest.raises(RuntimeError, match="no workers"):
            vd.bds_test(RNG.standard_normal(100), client=c)


def test_no_client_is_an_error():
    with pytest.raises(ValueError):
        distributed.get_client()
    with pytest.raises(RuntimeError, match="needs a Dask cluster"):
        vd.bds_test(RNG.standard_normal(100))


SHARED = [
    ("short series", dict(x=[1.0, 2.0, 3.0], max_dim=5)),
    ("not finite", dict(x=[1.0, np.nan] * 10)),
    ("max_dim", dict(x=np.arange(20.0), max_dim=17)),
    ("negative eps", dict(x=np.arange(20.0), eps=-1.0)),
    ("eps_sd text", dict(x=np.arange(20.0), eps_sd="1.5")),
    ("permutations", dict(x=np.arange(20.0), permutations=-1)),
    ("seed", dict(x=np.arange(20.0), permutations=5, seed=2**64)),
]


@pytest.mark.parametrize("name,kw", SHARED, ids=[s[0] for s in SHARED])
def test_refusals_as_bds_test(client, name, kw):
    with pytest.raises((ValueError, TypeError)) as want:
        velmora.bds_test(**kw)
    with pytest.raises(want.type) as got:
        vd.bds_test(client=client, **kw)
    assert str(got.value) == str(want.value)


@pytest.mark.parametrize("kw,error,text", [
    (dict(tasks=0), ValueError, "tasks must be a whole number from 1"),
    (dict(tasks=2.5), TypeError, "tasks must be an integer"),
    (dict(retries=-1), ValueError, "retries must be a whole number from 0"),
    (dict(client="tcp://127.0.0.1:1"), TypeError, "client must be a distributed.Client"),
])
def test_refusals_of_its_own(client, kw, error, text):
    kw.setdefault("client", client)
    with pytest.raises(error, match=text):
        vd.bds_test(RNG.standard_normal(100), **kw)


def test_import_velmora_leaves_dask_alone():
    code = "import sys, velmora; print(sorted(m for m in sys.modules if m.split('.')[0] in ('dask', 'distributed')))"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"


def test_signature_shows_the_cores_defaults():
    got = {name: p.default for name, p in inspect.signature(vd.bds_test).parameters.items()}
    want = {name: p.default for name, p in inspect.signature(velmora.bds_test).parameters.items()}
    assert {k: v for k, v in got.items() if k in want} == want
