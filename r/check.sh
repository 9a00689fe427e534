#!/bin/sh
# The R package's test: installs it from a folder laid out as in the
# sources (configure copies the core from ../../corr and ../../stat, and
# the tests' fixtures from ../../tests/fixtures), then stages it with the
# core's sources and the fixtures, makes the source tarball with R CMD
# build and checks that with R CMD check --no-manual.  Fails on any ERROR
# or WARNING of the check.
#
#   r/check.sh SOURCE-TREE WORK-FOLDER
set -eu
src=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
export MAKEFLAGS="${MAKEFLAGS:--j4}" NOT_CRAN=true LANG=C.UTF-8 LC_ALL=C.UTF-8
export _R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false

# no network: the check's look at the repositories reads an empty local one
mkdir -p "$work/repo/src/contrib"
: > "$work/repo/src/contrib/PACKAGES"
echo "options(repos = c(CRAN = 'file://$work/repo'))" > "$work/Rprofile"
export R_PROFILE_USER="$work/Rprofile"

# a clean copy of the package, without what configure or a compiler left
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
  cp -R "$src/r/velmora" "$1/"
  (cd "$1/velmora" && ./cleanup && rm -rf src/corr src/stat src/sources.txt tests/testthat/fixtures)
}

echo "== R CMD INSTALL from the folder"
rm -rf "$work/tree" "$work/lib"
fresh "$work/tree/r"
cp -R "$src/corr" "$src/stat" "$src/sources.txt" "$work/tree/"
mkdir "$work/tree/tests"
cp -R "$src/tests/fixtures" "$work/tree/tests/"
mkdir "$work/lib"
R CMD INSTALL --no-test-load -l "$work/lib" "$work/tree/r/velmora" > "$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
Rscript -e "library(velmora, lib.loc = '$work/lib'); print(bds(sunactivity, m = 2))"

echo "== R CMD build"
fresh "$work/stage"
(cd "$work/stage/velmora" && VELMORA_ROOT="$src" ./configure && ./cleanup)
cd "$work"
rm -rf velmora_*.tar.gz velmora.Rcheck
R CMD build --no-manual stage/velmora
tarball=$(ls velmora_*.tar.gz)
if tar -tzf "$tarball" | grep -E '\.o$|\.so$|src/Makevars$'; then
  echo "check.sh: the tarball carries built files" >&2
  exit 1
fi

echo "== R CMD check --no-manual $tarball"
status=0
R CMD check --no-manual "$tarball" || status=$?
log=velmora.Rcheck/00check.log
if [ "$status" -ne 0 ] || grep -qE '^\* .*\.\.\. *(ERROR|WARNING)|^Status: .*(ERROR|WARNING)' "$log"; then
  echo "check.sh: R CMD check found problems" >&2
  [ -f velmora.Rcheck/tests/testthat.Rout.fail ] && tail -40 velmora.Rcheck/tests/testthat.Rout.fail
  exit 1
fi
echo "check.sh: R CMD check passed"
