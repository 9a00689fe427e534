#!/bin/sh
# Installs the Python package into a virtual environment in the build
# folder, offline (numpy, pybind11, setuptools and pytest are the system's,
# through its site packages), and runs the package's tests.
# Usage: test.sh PYTHON SOURCE-DIR BUILD-DIR VELMORA-PROGRAM
set -eu
python=$1 src=$2 build=$3 program=$4
venv=$build/venv
[ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
export PYTHONDONTWRITEBYTECODE=1
VELMORA_PYBUILD=$build/setuptools "$venv/bin/python" -m pip install --quiet --disable-pip-version-check \
  --no-build-isolation --no-index --no-deps --no-cache-dir --force-reinstall "$src"
cd "$src/python/tests"
VELMORA_CLI=$program exec "$venv/bin/python" -m pytest -q -p no:cacheprovider -rs .
