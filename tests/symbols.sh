#!/bin/sh
# The module's dynamic symbols: the two entry points defined with C names,
# the three host functions left undefined, no state exported, and no
# library of ours needed.
set -u
so=$1
fail=0
syms=$(nm -D --defined-only "$so")
undef=$(nm -D --undefined-only "$so")
for f in TestBds_C BdsFree_C; do
  echo "$syms" | grep -q " T $f\$" || { echo "not exported: $f"; fail=1; }
done
for f in OxLibCheckType OxLibCheckMatrixSize OxLibValMatMalloc; do
  echo "$undef" | grep -q " U $f\$" || { echo "not undefined: $f"; fail=1; }
done
if echo "$syms" | grep -E ' [BbDdSs] ' | grep -v -E ' (_edata|_end|__bss_start)$'; then
  echo "module data exported (above)"; fail=1
fi
if readelf -d "$so" | grep NEEDED | grep -v -E 'lib(c|m|stdc\+\+|gcc_s|asan|ubsan)\.so|ld-linux'; then
  echo "unexpected NEEDED entry (above)"; fail=1
fi
[ $fail -eq 0 ] && echo "symbols ok"
exit $fail
