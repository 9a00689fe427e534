#!/bin/sh
# memcheck over the cross-check table (several lengths, refused calls,
# BdsFree_C and calls after it, a final BdsFree_C): no invalid access, no
# use of uninitialised memory, and no block left allocated at the end.
set -u
valgrind --quiet --error-exitcode=3 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
  --track-origins=yes "$1" "$2" > /dev/null
rc=$?
[ $rc -eq 0 ] && echo "memcheck clean"
exit $rc
