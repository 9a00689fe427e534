#!/bin/sh
# The R package's C++ (its binding, and the core and front-end core that
# its configure gathers) compiled by another compiler, the 64-bit Windows
# one R uses there, against this machine's R headers, warnings as errors:
# objects only, since R for Windows is not here to link against.
#   tests/scripts/rsources.sh CXX SOURCE-TREE
set -eu
cxx=$1 tree=$2
if ! command -v R >/dev/null 2>&1; then
  echo "rsources.sh: no R here for its headers: skipped"
  exit 77
fi
rflags=$(R CMD config --cppflags)
listed() {
  sed -n "s/^$1 //p" "$tree/sources.txt"
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags="-std=gnu++20 -O2 -Wall -Wextra -Werror $(listed fpflags) $rflags -I$tree"
for f in $tree/r/velmora/src/*.cpp $(for s in $(listed core) $(listed frontend); do echo "$tree/$s"; done); do
  echo "$f"
done | xargs -P 2 -I{} sh -c "$cxx $flags -c {} -o $out/\$(basename {} .cpp).o"
echo "rsources.sh: $(ls "$out" | wc -l) objects of $(ls "$tree"/r/velmora/src/*.cpp | wc -l) binding and $(listed core | wc -w) + $(listed frontend | wc -w) core sources, by $cxx"
