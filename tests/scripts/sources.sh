#!/bin/sh
# Every source file of corr/, stat/ and io/ is in one of sources.txt's lists
# (else some build would leave it out), and every listed file is there.
#   tests/scripts/sources.sh SOURCE-TREE
set -eu
cd "$1"
listed=$(grep -v '^#' sources.txt | grep -v '^fpflags' | cut -d' ' -f2- | tr ' ' '\n' | grep . | sort)
status=0
for f in corr/*.cpp stat/*.cpp io/*.cpp; do
  n=$(echo "$listed" | grep -cx "$f" || true)
  if [ "$n" -ne 1 ]; then
    echo "sources.sh: $f is in $n of sources.txt's lists, not one" >&2
    status=1
  fi
done
for f in $listed; do
  if [ ! -f "$f" ]; then
    echo "sources.sh: sources.txt lists $f, which is not there" >&2
    status=1
  fi
done
exit $status
