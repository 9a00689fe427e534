"""What velmora shares with the command-line program beyond W: the version,
the permutation p-values of one seed, and the names."""
from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import velmora
from conftest import samebits

ROOT = Path(__file__).resolve().parents[2]


def test_version(program):
    project = re.search(r"project\(velmora VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    assert velmora.__version__ == project.group(1)
    assert program.run("--version").splitlines()[0].split() == ["velmora", velmora.__version__]


def test_permutation_pvalues(program):
    x = np.random.default_rng(30).standard_normal(150)
    rows = program.csv(x, "-m", "4", "-s", "1,1.5", "-p", "40", "--seed", "7")
    test = velmora.bds_test(x, 4, eps_sd=[1.0, 1.5], permutations=40, seed=7)
    assert samebits(test.perm_pvalue.reshape(-1), [r["perm_pvalue"] for r in rows])
    assert samebits(test.stat.reshape(-1), [r["stat"] for r in rows])
    other = velmora.bds_test(x, 4, eps_sd=[1.0, 1.5], permutations=40, seed=8)
    assert samebits(other.stat, test.stat) and not samebits(other.perm_pvalue, test.perm_pvalue)


@pytest.mark.parametrize("value, named", [(None, None), (" Portable ", "portable"), ("bogus", None),
                                          ("AVX-512", None)])
def test_kernel_sets_are_the_programs(program, value, named):
    # the set in use and the sets the processor runs, as velmora --version
    # says them; a name of no set warns once at import and leaves the best
    env = {k: v for k, v in os.environ.items() if k != "VELMORA_KERNELS"}
    if value is not None:
        env["VELMORA_KERNELS"] = value
    code = ("import warnings\nwith warnings.catch_warnings(record=True) as w:\n"
            "    warnings.simplefilter('always')\n    from velmora import _core\n"
            "print(_core.KERNELS)\nprint(', '.join(_core.KERNEL_SETS))\nprint(len(w))\nprint(_core.KERNELS_NOTE)\n")
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True)
    inuse, runs, warnings, note = done.stdout.split("\n")[:4]
    version = subprocess.run([program.path, "--version"], env=env, capture_output=True, text=True, check=True)
    assert version.stdout.splitlines()[1] == f"kernel set: {inuse} (this processor runs {runs})"
    assert inuse == (named or runs.split(", ")[-1])
    warned = value is not None and named is None
    assert warnings == ("1" if warned else "0")
    assert note.startswith(f"VELMORA_KERNELS={(value or '').strip()} names no kernel set (portable") == warned
    assert version.stderr == (f"velmora: warning: {note}\n" if warned else "")


def test_one_set_of_names(program):
    """The program's csv and json fields, the frame's columns and the
    result's attributes: the same names, each column the same numbers."""
    pd = pytest.importorskip("pandas")
    x = np.random.default_rng(31).standard_normal(120)
    rows = program.csv(x, "-m", "3", "-p", "9")
    result = velmora.bds_test(x, 3, permutations=9)
    frame = result.to_frame()
    assert isinstance(frame, pd.DataFrame)
    shared = ["eps", "eps_sd", "m", "stat", "pvalue", "perm_pvalue", "c1", "cm", "k", "raw_stat", "std_err"]
    assert list(rows[0]) == shared + ["eps_pairs", "eps_range", "series"]
    assert list(frame.columns) == shared + ["eps_kind", "eps_given"]
    for name in shared:
        assert samebits(frame[name].to_numpy(), [r[name] for r in rows]), name
        if name != "m":
            assert hasattr(result, name), name
    json = program.run("-f", "json", "-m", "3", "-p", "9", str(program.tmp / "series.txt"))
    assert all(f'"{name}": ' in json for name in shared + ["series", "n", "max_dim", "points"])


def test_repr_rows_are_the_programs_table(program, tmp_path):
    # one layout, the core's: one radius per kind with the column of the
    # given value as wide as the program's, so every row is the same text
    x = np.random.default_rng(31).standard_normal(120)
    path = tmp_path / "series.txt"
    path.write_text("".join(f"{float(v)!r}\n" for v in x))
    for option, keyword in [("--eps-sd", "eps_sd"), ("--eps", "eps")]:
        table = program.run("-m", "4", option, "0.75", "-p", "19", str(path)).splitlines()
        test = velmora.bds_test(x, 4, permutations=19, **{keyword: 0.75})
        assert repr(test).splitlines()[2:5] == table[3:6]
