#!/bin/sh
# The same table of calls through velmora.so and, under Wine, through
# velmora.dll: every line, every W(m) bit for bit, must agree, with the
# DLL on every kernel set the processor runs (VELMORA_KERNELS names one; a
# set it does not run leaves the processor's choice), so that the sets a
# machine without the newest instructions takes are checked too.  Both run
# with threads on (Wine passes the environment through).
set -u
export VELMORA_THREADS=3
linux=$1 so=$2 windir=$3 prefix=$4
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$linux" "$so" > "$out/linux.txt" || { echo "crosscheck failed on Linux"; exit 1; }
for set in portable popcnt avx2 avx512; do
  (cd "$windir" && VELMORA_KERNELS=$set wine crosscheck.exe velmora.dll) > "$out/windows.crlf" 2>"$out/wine.err"
  rc=$?
  tr -d '\r' < "$out/windows.crlf" > "$out/windows.txt"
  if [ ! -s "$out/windows.txt" ]; then
    echo "crosscheck.exe printed nothing ($set)"; cat "$out/wine.err"; exit 1
  fi
  if [ $rc -ne 0 ]; then
    echo "crosscheck.exe failed (status $rc, $set)"; grep -v "^TestBds_C: argument" "$out/wine.err"; exit 1
  fi
  if ! diff "$out/linux.txt" "$out/windows.txt"; then
    echo "velmora.dll on $set and velmora.so differ"; exit 1
  fi
done
echo "$(wc -l < "$out/linux.txt") lines identical on every set"
