#!/bin/sh
# make check in a fresh copy of the source on a machine without Emscripten:
# one line says the page is left out, and the rest passes.
# usage: tests/check_without_emscripten.sh SOURCE_DIR JOBS
set -u
src=$1
jobs=${2:-2}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tracked files only, as a clone has them.
mkdir "$scratch/src" "$scratch/bin"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$scratch/src" --) ||
    { echo "FAIL: cannot copy the source" >&2; exit 1; }
# Every program on the PATH but Emscripten's.
for dir in $(echo "$PATH" | tr ':' ' '); do
    for p in "$dir"/*; do
        name=${p##*/}
        case $name in em*) continue ;; esac
        [ -x "$p" ] && [ ! -e "$scratch/bin/$name" ] && ln -s "$p" "$scratch/bin/$name"
    done
done
out=$(cd "$scratch/src" && PATH=$scratch/bin make check JOBS="$jobs" 2>&1)
status=$?
[ $status -eq 0 ] || { printf '%s\n' "$out" | tail -40 >&2; echo "FAIL: make check without Emscripten: $status" >&2; exit 1; }
printf '%s\n' "$out" | grep -q "^make check: no Emscripten" ||
    { echo "FAIL: make check did not say that the page is left out" >&2; exit 1; }
echo "make check without Emscripten: the page left out, the rest passed"
