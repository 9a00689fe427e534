#!/bin/sh
# The program's manual page: it renders with man -l without a warning, in
# UTF-8 and in ASCII, names the program's version, every option that
# velmora --help lists appears in its OPTIONS section, and the limits and
# defaults the help shows are the page's.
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
version=$("$program" --version | head -n 1)
tail -n 1 "$text" | grep -qF "$version" || { echo "manpage.sh: the page is not of $version" >&2; exit 1; }
sed -n '/^OPTIONS$/,/^[A-Z]/p' "$text" > "$out/options"
"$program" --help | grep -E '^ +-' | grep -oE '(^| )--?[a-z][-a-z]*' | tr -d ' ' > "$out/listed"
[ -s "$out/listed" ] || { echo "manpage.sh: velmora --help lists no options" >&2; exit 1; }
missing=0
while read -r opt; do
  grep -qE -- "(^|[ ,])$opt([ ,=]|\$)" "$out/options" || { echo "manpage.sh: $opt is not in OPTIONS" >&2; missing=1; }
done < "$out/listed"
# the limits and defaults the help shows (the core's own) are the page's
"$program" --help > "$out/help"
tr -s ' \n' '  ' < "$text" > "$out/flat"
{
  grep -oE '[0-9]+ \.\.\. [0-9]+ \(default [0-9.]+\)' "$out/help" || true
  grep -oE '\(default [0-9.]+\)' "$out/help" | sed -E 's/^\(default ([0-9.]+)\)$/default \1/' || true
} > "$out/facts"
while read -r fact; do
  case $fact in
    default*) v=${fact#default }
      grep -qE "default (is )?$v([^0-9.]|\.( |\$))" "$out/flat" || { echo "manpage.sh: the page does not say $fact" >&2; missing=1; } ;;
    *) grep -qF -- "$fact" "$out/flat" || { echo "manpage.sh: the page does not say $fact" >&2; missing=1; } ;;
  esac
done < "$out/facts"
[ "$missing" -eq 0 ]
[ -s "$out/facts" ] || { echo "manpage.sh: velmora --help shows no defaults" >&2; exit 1; }
echo "manpage.sh: $(wc -l < "$out/listed") options and $(wc -l < "$out/facts") limits and defaults of --help, all in the page"
