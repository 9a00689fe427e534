#!/bin/sh
# Installs into a fresh prefix and runs the installed program, which must
# find the installed module by itself.
set -eu
build=$1 example=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/share/velmora/ox/velmora.oxh"
test -f "$prefix/share/man/man1/velmora.1"
out=$("$prefix/bin/velmora" -c SUNACTIVITY -f csv "$example")
echo "$out" | head -2
echo "$out" | grep -q '^60.678[0-9]*,1.5,2,'
