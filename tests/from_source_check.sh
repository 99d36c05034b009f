#!/bin/sh
# The "From source" lines of docs/install.md on a machine with only what `make run`
# installs: without GoogleTest (and without mingw-w64) the build configures,
# says that the tests are left out, builds and installs.
# usage: tests/from_source_check.sh SOURCE_DIR JOBS
set -u
src=$1
jobs=${2:-2}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
log=$scratch/log
step() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: $*" >&2; exit 1; }; }

step cmake -S "$src" -B "$scratch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DMINGW_CXX=MINGW_CXX-NOTFOUND
grep -q "Tests: not built" "$log" || { cat "$log" >&2; echo "FAIL: configuring does not say the tests are left out" >&2; exit 1; }
step cmake --build "$scratch/build" -j "$jobs"
step cmake --install "$scratch/build" --prefix "$scratch/usr"
for f in bin/lissajous bin/lissajous-snapshot share/man/man1/lissajous.1.gz; do
    [ -s "$scratch/usr/$f" ] || { echo "FAIL: not installed: $f" >&2; exit 1; }
done
"$scratch/usr/bin/lissajous-snapshot" -o "$scratch/x.png" || { echo "FAIL: the installed snapshot tool" >&2; exit 1; }
echo "from source: configured without the tests, built and installed"
