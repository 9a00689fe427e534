#!/usr/bin/env python3
"""The include table of docs/DESIGN.md held to the code: every quoted
#include of a folder's C++ files is of its own folder or named in the
table's last column for it (a folder ending in '/': any header in it;
'`H` in `F`': header H from file F alone).  A folder whose column says
"anything" is not checked.

    tests/scripts/includes.py SOURCE-TREE
"""
import os
import re
import sys
from pathlib import Path

root = Path(sys.argv[1]).resolve()
design = (root / "docs" / "DESIGN.md").read_text()
rows = [line for line in design.splitlines() if line.startswith("| `")]
if not rows:
    sys.exit("includes.py: no include table in docs/DESIGN.md")

failures = []
for row in rows:
    cells = [c.strip() for c in row.strip("|").split("|")]
    folders, may = re.findall(r"`([^`]+/)`", cells[0]), cells[-1]
    if "anything" in may:
        continue
    only = dict((h, f) for h, f in re.findall(r"`([^`]+\.h)` in `([^`]+)`", may))
    allowed = [t for t in re.findall(r"`([^`]+)`", may) if t not in only.values()]
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for inc in re.findall(r'^#include "([^"]+)"', path.read_text(), re.M):
                target = Path(os.path.normpath(path.parent / inc))
                if not target.exists():  # the R package's copy of the core: the tree's own
                    target = root / os.path.normpath(inc)
                rel = target.relative_to(root).as_posix() if target.is_relative_to(root) else inc
                if rel.startswith(folder):
                    continue
                fine = any(rel == a or (a.endswith("/") and rel.startswith(a)) for a in allowed)
                if rel in only:
                    fine = path.name == only[rel]
                if not fine:
                    failures.append(f"{path.relative_to(root)} includes {rel}, which the table does not let {folder}")
for f in failures:
    print("includes.py:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
