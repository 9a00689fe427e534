#!/bin/sh
# velmora.dll's tables: exactly TestBds_C and BdsFree_C exported; OXWIN.DLL
# imported by ordinals 211, 213 and 216 and nothing by name; no other DLL
# but Windows' own.
set -u
dll=$1
fail=0
dump=$(i686-w64-mingw32-objdump -p "$dll") || exit 1

exports=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | sort | tr '\n' ' ')
[ "$exports" = "BdsFree_C TestBds_C " ] || { echo "exports: $exports"; fail=1; }

dlls=$(echo "$dump" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
for d in $dlls; do
  case "$d" in
    OXWIN.DLL|KERNEL32.dll|msvcrt.dll|USER32.dll|ADVAPI32.dll) ;;
    *) echo "imports a DLL that is not Windows' own: $d"; fail=1 ;;
  esac
done

# the OXWIN.DLL block of the import table, up to its blank line: an entry
# imported by ordinal reads "<hint/ord vma> <ordinal> <none>"
ox=$(echo "$dump" | awk '/DLL Name: OXWIN.DLL/ { on = 1; next } on && /vma:/ { next } on && NF == 0 { exit } on { print }')
ordinals=$(echo "$ox" | awk '$3 == "<none>" { print $2 }' | sort | tr '\n' ' ')
named=$(echo "$ox" | awk '$3 != "<none>"')
[ "$ordinals" = "211 213 216 " ] || { echo "OXWIN.DLL ordinals: '$ordinals'"; fail=1; }
[ -z "$named" ] || { echo "imported from OXWIN.DLL by name:"; echo "$named"; fail=1; }

[ $fail -eq 0 ] && echo "velmora.dll tables ok: exports $exports; imports $dlls"
exit $fail
