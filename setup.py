"""Builds velmora._core from the module's own C++ sources.

The version is the one in CMakeLists.txt.  The core's sources (the lists
core and frontend) and its floating-point flags are those of sources.txt,
as for every build; the package brings its own out-of-memory failure,
which raises MemoryError.
"""
import os
import platform
import re
import sys
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

ROOT = Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*velmora\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("no project(velmora VERSION ...) in CMakeLists.txt")
    return found.group(1)


def listed(name):
    """The items of sources.txt's line that starts with name."""
    for line in (ROOT / "sources.txt").read_text().splitlines():
        words = line.split()
        if words and words[0] == name:
            return words[1:]
    raise RuntimeError(f"sources.txt has no list {name!r}")


def sources():
    own = sorted((ROOT / "python" / "src").glob("*.cpp"))
    return listed("core") + listed("frontend") + [os.path.relpath(p, ROOT) for p in own]


def headers():
    """What the sources include: a change rebuilds the extension."""
    found = [p for d in ("corr", "stat", "python/src") for p in sorted((ROOT / d).glob("*.h"))]
    return ["sources.txt"] + [os.path.relpath(p, ROOT) for p in found]


# Every real value an IEEE double rounded to nearest, as in every build.
FLAGS = ["-Wall", "-Wextra"] + listed("fpflags")
if platform.machine().lower() in ("i386", "i486", "i586", "i686", "x86") or (
        platform.machine().lower() in ("x86_64", "amd64") and sys.maxsize < 2**32):
    FLAGS += listed("fpflags32")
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
