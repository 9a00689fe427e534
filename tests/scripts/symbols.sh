#!/bin/sh
# The module's dynamic symbols and what it needs to load: exactly the two
# entry points exported, the three host functions left undefined, no
# library but the C library's own (libc, libm, libpthread, libdl), and no
# symbol version above GLIBC_2.17, so that it loads on every glibc from
# 2.17.  A sanitizer build may name its runtime and newer versions.
set -u
so=$1 sanitized=${2:-0}
fail=0
exports=$(nm -D --defined-only "$so" | awk '$2 ~ /^[A-Za-z]$/ && $3 !~ /^(_edata|_end|__bss_start|_init|_fini)$/ { print $3 }' | sort | tr '\n' ' ')
[ "$exports" = "BdsFree_C TestBds_C " ] || { echo "exports: $exports(want BdsFree_C TestBds_C)"; fail=1; }
undef=$(nm -D --undefined-only "$so")
for f in OxLibCheckType OxLibCheckMatrixSize OxLibValMatMalloc; do
  echo "$undef" | grep -q " U $f\$" || { echo "not undefined: $f"; fail=1; }
done
allowed='lib(c|m|pthread|dl)\.so\.[0-9]+'
[ "$sanitized" = 1 ] && allowed="$allowed|lib(asan|ubsan|tsan|stdc\\+\\+|gcc_s)\\.so|ld-linux"
if readelf -d "$so" | grep NEEDED | grep -v -E "\[($allowed)"; then
  echo "NEEDED beyond the C library (above)"; fail=1
fi
if [ "$sanitized" != 1 ]; then
  newest=$(objdump -T "$so" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n | tail -1)
  if [ -n "$newest" ] && [ "$(printf '%s\n2.17\n' "$newest" | sort -t. -k1,1n -k2,2n -k3,3n | tail -1)" != 2.17 ]; then
    echo "needs GLIBC_$newest, above GLIBC_2.17:"; objdump -T "$so" | grep "GLIBC_$newest"; fail=1
  fi
fi
[ $fail -eq 0 ] && echo "symbols ok: exports $exports; needs $(readelf -d "$so" | grep NEEDED | grep -o '\[.*\]' | tr '\n' ' ')"
exit $fail
