#!/usr/bin/env python3
"""The links of README.md and the pages under docs/: every relative link
or picture names a file that is there, every #anchor a heading of its
page, and every page under docs/ is linked from the README.

    tests/scripts/doclinks.py SOURCE-DIR"""
import re
import sys
from pathlib import Path

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.M | re.S)
CODE = re.compile(r"`[^`\n]*`")


def prose(text):
    """The text without its code blocks and code spans."""
    return CODE.sub("", FENCE.sub("", text))


def anchors(page):
    """The anchors a Markdown renderer gives the page's headings."""
    found = set()
    for line in prose(page.read_text()).splitlines():
        if line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            found.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return found


def problems(root):
    pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    linked, found = set(), []
    for page in pages:
        for target in LINK.findall(prose(page.read_text())):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            dest = (page.parent / path).resolve() if path else page.resolve()
            where = f"{page.relative_to(root)}: {target}"
            if not dest.is_file():
                found.append(f"{where}: no such file")
            elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
                found.append(f"{where}: no heading #{anchor}")
            if page.name == "README.md":
                linked.add(dest)
    for page in pages[1:]:
        if page.resolve() not in linked:
            found.append(f"{page.relative_to(root)}: not linked from README.md")
    return found


def main():
    root = Path(sys.argv[1]).resolve()
    found = problems(root)
    for line in found:
        print(line, file=sys.stderr)
    if found:
        sys.exit(1)
    print("doclinks.py: every link of README.md and docs/ resolves")


if __name__ == "__main__":
    main()
