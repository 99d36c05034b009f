#!/bin/sh
# Every frame of another build (its sin from its own C library) is, pixel
# for pixel, the native one: the hashes of all 36,100 parameter sets agree.
# usage: tests/same_frames.sh NATIVE_FRAME_HASHES RUNNER... (the other build)
set -u
native=$1
shift
want=$(mktemp) got=$(mktemp) raw=$(mktemp)
trap 'rm -f "$want" "$got" "$raw"' EXIT
"$native" > "$want" || { echo "FAIL: $native" >&2; exit 1; }
"$@" > "$raw" || { echo "FAIL: $* exited with status $?" >&2; exit 1; }
tr -d '\r' < "$raw" > "$got"
[ "$(wc -l < "$want")" -eq 36101 ] || { echo "FAIL: the native build gave $(wc -l < "$want") lines" >&2; exit 1; }
if ! cmp -s "$want" "$got"; then
    echo "FAIL: frames that differ (a b phase hash; < native, > $*):" >&2
    diff "$want" "$got" | head -20 >&2
    exit 1
fi
echo "all $(($(wc -l < "$want") - 1)) frames equal: $(tail -n 1 "$got")"
