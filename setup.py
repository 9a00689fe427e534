"""Builds velmora._core from the module's own C++ sources.

The version is the one in CMakeLists.txt.  The correlation integrals are
every corr/*.cpp but the benchmark's stage timing, the reference routine
and the out-of-memory exit, which the package replaces with one that raises
MemoryError; the statistic is every stat/*.cpp.
"""
import os
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

ROOT = Path(__file__).resolve().parent
SKIP = {"profile.cpp", "fkc_slow.cpp", "outofmemory.cpp"}


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*velmora\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("no project(velmora VERSION ...) in CMakeLists.txt")
    return found.group(1)


def sources():
    corr = [p for p in sorted((ROOT / "corr").glob("*.cpp")) if p.name not in SKIP]
    stat = sorted((ROOT / "stat").glob("*.cpp"))
    own = sorted((ROOT / "python" / "src").glob("*.cpp"))
    return [os.path.relpath(p, ROOT) for p in corr + stat + own]


def headers():
    """What the sources include: a change rebuilds the extension."""
    return [os.path.relpath(p, ROOT) for d in ("corr", "stat") for p in sorted((ROOT / d).glob("*.h"))]


# Every real value an IEEE double rounded to nearest, as in the CMake build.
FLAGS = ["-Wall", "-Wextra", "-ffp-contract=off", "-fno-fast-math", "-fno-math-errno"]
if os.environ.get("VELMORA_WERROR") == "1":
    FLAGS.append("-Werror")

# Build products out of the source tree when a build folder is named.
BUILD = os.environ.get("VELMORA_PYBUILD")
OPTIONS = {"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}} if BUILD else {}
if BUILD:
    os.makedirs(BUILD, exist_ok=True)

ParallelCompile("VELMORA_JOBS", default=4).install()

setup(
    version=version(),
    package_dir={"": "python"},
    packages=["velmora"],
    package_data={"velmora": ["py.typed", "_core.pyi"]},
    ext_modules=[
        Pybind11Extension(
            "velmora._core",
            sources(),
            depends=headers(),
            cxx_std=20,
            define_macros=[("VELMORA_VERSION", f'"{version()}"')],
            extra_compile_args=FLAGS,
            extra_link_args=["-pthread"],
        )
    ],
    options=OPTIONS,
)
