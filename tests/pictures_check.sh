#!/bin/sh
# Every picture the docs show is what make pictures draws now: drawn again
# into a folder of the test's own and compared byte for byte. (The Bode
# plot's text and the A4 pages' come from the system's fonts: those are
# compared by their size.)
# usage: tests/pictures_check.sh SOURCE_DIR SNAPSHOT_BIN
set -u
src=$1
snapshot=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
make -s -C "$src" pictures-files SNAPSHOT="$snapshot" PICTURES="$out" >/dev/null || { echo "FAIL: make pictures-files" >&2; exit 1; }
failed=0
for f in "$out"/*; do
    name=$(basename "$f")
    [ -f "$src/docs/$name" ] || { echo "FAIL: docs/$name is drawn but not in docs/" >&2; failed=1; continue; }
    if [ "$name" = bode.png ] || [ "$name" = worksheet.png ] || [ "${name#quiz}" != "$name" ]; then
        [ "$(head -c 24 "$f" | od -An -tx1 | tr -d ' \n')" = "$(head -c 24 "$src/docs/$name" | od -An -tx1 | tr -d ' \n')" ] ||
            { echo "FAIL: docs/$name is not the size make pictures draws" >&2; failed=1; }
    else
        cmp -s "$f" "$src/docs/$name" || { echo "FAIL: docs/$name is not what make pictures draws (run make pictures)" >&2; failed=1; }
    fi
done
[ "$(ls "$out" | wc -l)" -ge 8 ] || { echo "FAIL: make pictures-files drew only $(ls "$out")" >&2; failed=1; }
[ $failed -eq 0 ] && echo "every picture in docs/ is what make pictures draws"
exit $failed
