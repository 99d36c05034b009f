#!/bin/sh
# Every option that --help lists is in the manual page and the snapshot
# tool's page in docs/, and the viewer's manual page tells the keys that the
# README's table does.
# usage: tests/manual_check.sh SOURCE_DIR SNAPSHOT_BIN
set -u
src=$1
snapshot=$2
failed=0
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$src/data/lissajous-snapshot.1" 2>/dev/null)
[ -n "$page" ] || { echo "FAIL: lissajous-snapshot.1 does not render" >&2; exit 1; }
options=$("$snapshot" --lang en --help | grep -oE '(^| |\[)--?[a-z][a-z0-9]*' | tr -d ' [' | sort -u)
[ "$(echo "$options" | wc -l)" -ge 10 ] || { echo "FAIL: found only $options in --help" >&2; exit 1; }
# The Polish help tells the same options.
polish=$("$snapshot" --lang pl --help | grep -oE '(^| |\[)--?[a-z][a-z0-9]*' | tr -d ' [' | sort -u)
[ "$options" = "$polish" ] || { echo "FAIL: the Polish --help tells other options than the English one" >&2; failed=1; }
for o in $options; do
    printf '%s\n' "$page" | grep -q -- "$o\\b" || { echo "FAIL: $o is in --help, not in the manual page" >&2; failed=1; }
    grep -q -- "$o\\b" "$src/docs/snapshot.md" || { echo "FAIL: $o is in --help, not in docs/snapshot.md" >&2; failed=1; }
done
# Every format of the tool's table (as --help lists them) is in both.
formats=$("$snapshot" --lang en --help | sed -n 's/.*--format=NAME *\([a-z0-9, ]*\) or \([a-z0-9]*\);.*/\1, \2/p' | tr -d ' ' | tr ',' ' ')
[ -n "$formats" ] || { echo "FAIL: no formats found in --help" >&2; exit 1; }
for f in $formats; do
    printf '%s\n' "$page" | grep -q -- "\.$f\b" || { echo "FAIL: the format $f is not in the manual page" >&2; failed=1; }
    grep -q -- "\.$f\b" "$src/docs/snapshot.md" || { echo "FAIL: the format $f is not in docs/snapshot.md" >&2; failed=1; }
done
viewer=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$src/data/lissajous.1" 2>/dev/null)
for key in Up Down Left Right Shift+H Shift+P Shift+K Shift+M Escape; do
    grep -q "$key" "$src/README.md" || { echo "FAIL: the README's keys lack $key" >&2; failed=1; }
    printf '%s\n' "$viewer" | grep -q "$key" || { echo "FAIL: lissajous.1 lacks the key $key" >&2; failed=1; }
done
# The environment the program reads is in its manual page.
for var in $(grep -rhoE 'getenv\("[A-Z_]+"\)' "$src/bgi" "$src/viewer" "$src/sound" "$src/reading" | sed 's/getenv("//; s/")//' | sort -u); do
    printf '%s\n' "$viewer" | grep -q "$var" || { echo "FAIL: lissajous.1 does not tell $var" >&2; failed=1; }
done
[ $failed -eq 0 ] && echo "manual pages agree with --help, docs/snapshot.md and the README"
exit $failed
