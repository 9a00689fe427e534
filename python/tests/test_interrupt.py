"""Ctrl-C during a long call: KeyboardInterrupt reaches the caller while the
work goes on, and the next call gives the numbers it gave before."""
from __future__ import annotations

import signal
import subprocess
import sys
import textwrap
import time

import pytest

# The child prints "ready" just before the long call (a test, or the
# cluster's plan: its radius choice alone), then on
# KeyboardInterrupt the time it caught it (the system's monotonic clock,
# which parent and child share), then whether a small
# test repeated after the interrupt equals the one made before it.
CHILD = textwrap.dedent("""
    import time
    import numpy as np
    import velmora
    from velmora import _checks, _core

    def plan(x, m, permutations, eps_pairs):  # the cluster's plan, made before any task is sent
        return _core.plan(x, m, "pairs", eps_pairs, permutations, 1, _checks.NAMES)

    small = np.random.default_rng(3).standard_normal(3000)
    before = velmora.bds_test(small, 5, permutations=20)
    x = np.random.default_rng(4).standard_normal({n})
    print("ready", flush=True)
    try:
        {call}(x, {m}, permutations={b}{radius})
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), flush=True)
    after = velmora.bds_test(small, 5, permutations=20)
    same = all(np.array_equal(getattr(before, f), getattr(after, f), equal_nan=True)
               for f in ("stat", "pvalue", "perm_pvalue", "cm", "k"))
    print("same" if same else "different", flush=True)
""")


SHARES = "[0.1 + 0.01 * i for i in range(80)]"


@pytest.mark.parametrize("n, m, b, radius, call", [
    (20_000, 5, 1_000_000, "", "velmora.bds_test"),   # between reorderings
    (2_000_000, 16, 0, "", "velmora.bds_test"),       # within one long call, between tiles
    # while the radii are chosen: some 80 seconds of choosing, a second each
    (5_000_000, 2, 0, ", eps_pairs=" + SHARES, "velmora.bds_test"),
    (5_000_000, 2, 0, ", eps_pairs=" + SHARES, "plan"),
    ((20_000, 4), 5, 1_000_000, "", "velmora.bds_test"),  # a panel's columns, each between reorderings
], ids=["permutations", "one-call", "share-of-pairs", "cluster-plan", "panel"])
def test_ctrl_c_raises_keyboard_interrupt_and_leaves_the_next_call_unchanged(n, m, b, radius, call):
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(n=n, m=m, b=b, radius=radius, call=call)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        if child.stdout.readline().strip() != "ready":
            pytest.fail("the child did not start: " + child.communicate(timeout=60)[1])
        time.sleep(1.0)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        # uninterrupted, every run takes minutes at the least
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
    lines = [line.split() for line in out.splitlines()]
    assert len(lines) == 2 and lines[0][0] == "interrupted", (out, err)
    assert lines[1] == ["same"], err
    print(f"KeyboardInterrupt {float(lines[0][1]) - sent:.3f} s after SIGINT")
