#!/usr/bin/env python3
"""A build without one of its tools: configured with the Windows cross
compiler hidden from PATH, the default build goes on without velmora.dll,
says so in one line, writes it to skipped.txt and lists a skipped test of
the part's name; with VELMORA_REQUIRE_ALL (CI) the same configure fails.
When nothing else is missing here, CI's configure with every tool passes
and a test's status 77 (a tool missing when it runs) is no skip there.

    tests/scripts/skips.py SOURCE-TREE WORK-FOLDER CMAKE CXX GENERATOR
"""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

src, work, cmake, cxx, generator = sys.argv[1], Path(sys.argv[2]), *sys.argv[3:6]
ctest = str(Path(cmake).with_name("ctest"))
hidden = "i686-w64-mingw32-g++"
failures = []


def pathwithout(name):
    """A folder of links to every program on PATH but NAME."""
    farm = work / "path"
    shutil.rmtree(farm, ignore_errors=True)
    farm.mkdir(parents=True)
    for folder in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for entry in os.scandir(folder):
            link = farm / entry.name
            if entry.name != name and not link.exists() and not link.is_symlink():
                link.symlink_to(entry.path)
    return str(farm)


def configure(name, path, *options):
    """A fresh configure of the tree in WORK/NAME: (status, output, folder)."""
    build = work / name
    shutil.rmtree(build, ignore_errors=True)
    run = subprocess.run([cmake, "-S", src, "-B", str(build), "-G", generator, "-DCMAKE_CXX_COMPILER=" + cxx,
                          "-DVELMORA_WINDOWS=AUTO", *options], env=dict(os.environ, PATH=path),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return run.returncode, run.stdout, build


def tests(build):
    """Each test's properties by name, as CTest lists them."""
    shown = subprocess.run([ctest, "--test-dir", str(build), "--show-only=json-v1"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout
    return {t["name"]: {p["name"]: p["value"] for p in t.get("properties", [])}
            for t in json.loads(shown)["tests"]}


path = pathwithout(hidden)
line = "-- skipped: windows: velmora.dll needs i686-w64-mingw32-g++ and wine"

status, out, build = configure("plain", path)
skipped = (build / "skipped.txt").read_text().splitlines() if status == 0 else []
if status != 0:
    failures.append(f"the build without {hidden} did not configure:\n{out}")
else:
    if sum(line in l for l in out.splitlines()) != 1:
        failures.append(f"the build without {hidden} does not say so in one line:\n{out}")
    if not any(s.startswith("windows: ") for s in skipped):
        failures.append(f"skipped.txt does not list the Windows module: {skipped}")
    listed = tests(build)
    if listed.get("windows", {}).get("SKIP_RETURN_CODE") != 77:
        failures.append("no skipped test named windows")
    if "windows_numbers" in listed:
        failures.append("the Windows module's tests are listed without the module")
    if listed.get("page", {}).get("SKIP_RETURN_CODE") != 77:
        failures.append("the page's test may not skip in a plain build")

status, out, _ = configure("ci", path, "-DVELMORA_REQUIRE_ALL=ON")
if status == 0:
    failures.append(f"CI's build without {hidden} configured")
elif "skipped: windows: " not in out or "VELMORA_REQUIRE_ALL" not in out:
    failures.append(f"CI's build without {hidden} failed without naming it:\n{out}")

if [s.split(":")[0] for s in skipped] == ["windows"]:
    status, out, build = configure("all", os.environ["PATH"], "-DVELMORA_REQUIRE_ALL=ON")
    if status != 0:
        failures.append(f"CI's build with every tool did not configure:\n{out}")
    elif "SKIP_RETURN_CODE" in tests(build).get("page", {"SKIP_RETURN_CODE": 77}):
        failures.append("the page's test may skip in CI's build")
else:
    print(f"skips.py: missing here beside {hidden}: {skipped}; CI's build with every tool not tried")

shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("skips.py:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
