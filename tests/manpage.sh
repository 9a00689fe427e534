#!/bin/sh
# The program's manual page: it renders with man -l without a warning, in
# UTF-8 and in ASCII, names the program's version, and every option that
# velmora --help lists appears in its OPTIONS section.
# Usage: manpage.sh VELMORA-PROGRAM MANUAL-PAGE
set -eu
program=$1 page=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for locale in C.UTF-8 C; do
  LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" > "$out/page.$locale" 2> "$out/errors"
  if [ -s "$out/errors" ]; then
    echo "manpage.sh: man -l $page ($locale) warns:" >&2
    cat "$out/errors" >&2
    exit 1
  fi
done
text=$out/page.C
version=$("$program" --version)
tail -n 1 "$text" | grep -qF "$version" || { echo "manpage.sh: the page is not of $version" >&2; exit 1; }
sed -n '/^OPTIONS$/,/^[A-Z]/p' "$text" > "$out/options"
"$program" --help | grep -E '^ +-' | grep -oE '(^| )--?[a-z][-a-z]*' | tr -d ' ' > "$out/listed"
[ -s "$out/listed" ] || { echo "manpage.sh: velmora --help lists no options" >&2; exit 1; }
missing=0
while read -r opt; do
  grep -qE -- "(^|[ ,])$opt([ ,=]|\$)" "$out/options" || { echo "manpage.sh: $opt is not in OPTIONS" >&2; missing=1; }
done < "$out/listed"
[ "$missing" -eq 0 ]
echo "manpage.sh: $(wc -l < "$out/listed") options of --help, all in the page"
