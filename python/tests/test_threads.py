"""Calls from several threads, and a failed allocation, leave every result
as calls one at a time give it."""
from __future__ import annotations

import subprocess
import sys
import textwrap
import threading

import numpy as np

import velmora
from conftest import samebits


def test_two_threads_at_once_equal_two_calls_in_turn():
    # different lengths, so that each call makes the work arrays again
    jobs = [(np.random.default_rng(40).standard_normal(900), 6),
            (np.random.default_rng(41).standard_normal(1300), 9)]
    alone = [velmora.bds_test(x, m, eps_sd=[0.5, 1.5], permutations=8) for x, m in jobs]
    start = threading.Barrier(len(jobs))
    got = [[] for _ in jobs]

    def work(i):
        x, m = jobs[i]
        start.wait()
        for _ in range(3):
            got[i].append(velmora.bds_test(x, m, eps_sd=[0.5, 1.5], permutations=8))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for want, results in zip(alone, got):
        assert len(results) == 3
        for r in results:
            assert samebits(r.stat, want.stat) and samebits(r.perm_pvalue, want.perm_pvalue)
            assert samebits(r.cm, want.cm) and samebits(r.k, want.k)


SCRIPT = textwrap.dedent("""
    import os
    import resource
    import numpy as np
    import velmora
    from velmora import _core
    small = np.random.default_rng(50).standard_normal(100)
    before = velmora.bds(small, 5)[0]
    big = np.random.default_rng(51).standard_normal(20_000_000)
    with open("/proc/self/status") as f:
        vm = next(int(l.split()[1]) for l in f if l.startswith("VmSize:")) * 1024
    resource.setrlimit(resource.RLIMIT_AS, (vm + (1 << 28), resource.RLIM_INFINITY))
    calls = [lambda: velmora.bds(big, 5),
             lambda: velmora.bds_test(big, 2, eps_pairs=0.5),
             lambda: _core.plan(big, 2, "pairs", [0.5], 0, 1)]
    said = []
    for call in calls:
        try:
            call()
            print("done")
        except MemoryError as e:
            print("MemoryError")
            said.append(str(e))
    after = velmora.bds(small, 5)[0]
    print(np.array_equal(before.view(np.uint64), after.view(np.uint64)))
    # the core's message: what the run makes, and on threads what they take
    arrays = "not enough memory for the test of 20000000 values: its arrays take about 840 MB"
    threads = len(os.sched_getaffinity(0)) > 1 and os.environ.get("VELMORA_THREADS", "0") in ("", "0")
    print(said[0] == said[1] == said[2] and said[0].startswith(arrays) and
          (not threads or said[0].endswith("; one thread needs far less (VELMORA_THREADS=1)")))
""")


def test_memory_error_then_calls_go_on():
    # under a 256 MB margin of address space: work arrays of 840 MB, and
    # the radius by share of pairs, whose arrays (a copy of the series,
    # the sorted points and four columns of ints: 640 MB) are all the
    # plan has to make
    done = subprocess.run([sys.executable, "-c", SCRIPT], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError"] * 3 + ["True", "True"], done.stdout


LIMITS = textwrap.dedent("""
    import resource
    import numpy as np
    import velmora
    x = np.random.default_rng(52).standard_normal(2000)
    with open("/proc/self/status") as f:
        vm = next(int(l.split()[1]) for l in f if l.startswith("VmSize:")) * 1024
    ends = set()
    for margin in range(100):
        resource.setrlimit(resource.RLIMIT_AS, (vm + (margin << 20), resource.RLIM_INFINITY))
        for _ in range(3):
            try:
                velmora.bds_test(x, 5, permutations=60)
                ends.add("result")
            except MemoryError:
                ends.add("MemoryError")
    print(" ".join(sorted(ends)))
""")


def test_memory_limits_end_in_memory_error_or_a_result():
    # runs of 3 under 100 limits of address space, 1 MB apart, each run's
    # threads (the watch's, the crew's) made as memory runs out: a thread
    # that cannot have what a throw needs does no work, so that no limit
    # ends the process (glibc ends it when a thread's first throw finds no
    # memory for the runtime's thread-local block; before, some limit did
    # in every such sweep, on one thread or many)
    done = subprocess.run([sys.executable, "-c", LIMITS], capture_output=True, text=True, timeout=180)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError", "result"]
