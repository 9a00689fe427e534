#!/bin/sh
# Every apt-get install of the project's scripts, CI and documents installs
# only the packages it names: a package's recommends are not installed.
#   aptflags.sh SOURCE-TREE
set -eu
cd "$1"
bad=$(grep -rnE 'apt(-get)? +install([[:space:]]|$)' --exclude-dir=.git --exclude-dir=build --exclude=aptflags.sh . \
      | grep -v -- '--no-install-recommends' || true)
if [ -n "$bad" ]; then
  echo "apt-get install without --no-install-recommends:" >&2
  echo "$bad" >&2
  exit 1
fi
