#!/bin/sh
# Builds the source distribution and the wheel offline as the README says
# (python3 -m build --no-isolation: the wheel is built from the sdist, so
# this also proves the sdist whole), installs the wheel into a fresh
# virtual environment that sees the system's numpy, pytest, matplotlib and
# pandas, and runs the package's tests against the installed copy.
# Usage: wheel.sh PYTHON SOURCE-DIR BUILD-DIR VELMORA-PROGRAM
set -eu
python=$1 src=$2 build=$3 program=$4
work=$build/wheel venv=$build/wheel/venv
rm -rf "$work"
mkdir -p "$work"
export PYTHONDONTWRITEBYTECODE=1
VELMORA_PYBUILD=$work/setuptools "$python" -m build --no-isolation --outdir "$work/dist" "$src" \
  > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
ls "$work/dist"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --disable-pip-version-check --no-index --no-deps --no-cache-dir \
  "$work"/dist/velmora-*.whl
cd "$src/python/tests"
"$venv/bin/python" -c "import sys, velmora; assert velmora.__file__.startswith(sys.prefix), velmora.__file__"
VELMORA_CLI=$program exec "$venv/bin/python" -m pytest -q -p no:cacheprovider -rs .
