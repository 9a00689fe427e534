#!/bin/sh
# Loading velmora.so runs none of its code: its initialiser and finaliser
# lists are no longer than those the toolchain gives a module of its own.
set -u
so=$1 blank=$2
size() {
  hex=$(readelf -W -S "$1" | sed 's/^ *\[ *[0-9]*\] *//' | awk -v s="$2" '$1 == s { print $5 }')
  echo $((0x${hex:-0}))
}
fail=0
for section in .init_array .fini_array .ctors .dtors; do
  got=$(size "$so" $section); want=$(size "$blank" $section)
  [ "$got" -le "$want" ] || { echo "$section: $got bytes, the toolchain's $want"; fail=1; }
done
[ $fail -eq 0 ] && echo "no initialisers of ours"
exit $fail
