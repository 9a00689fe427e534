#!/bin/sh
# The same table of calls through velmora.so and, under Wine, through
# velmora.dll: every line, every W(m) bit for bit, must agree.  Both run
# with threads on (Wine passes the environment through).
set -u
export VELMORA_THREADS=3
linux=$1 so=$2 windir=$3 prefix=$4
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$linux" "$so" > "$out/linux.txt" || { echo "crosscheck failed on Linux"; exit 1; }
(cd "$windir" && wine crosscheck.exe velmora.dll) > "$out/windows.crlf" 2>"$out/wine.err"
rc=$?
tr -d '\r' < "$out/windows.crlf" > "$out/windows.txt"
if [ ! -s "$out/windows.txt" ]; then
  echo "crosscheck.exe printed nothing"; cat "$out/wine.err"; exit 1
fi
if [ $rc -ne 0 ]; then
  echo "crosscheck.exe failed (status $rc)"; grep -v "^TestBds_C: argument" "$out/wine.err"; exit 1
fi
if ! diff "$out/linux.txt" "$out/windows.txt"; then
  echo "velmora.dll and velmora.so differ"; exit 1
fi
echo "$(wc -l < "$out/linux.txt") lines identical"
