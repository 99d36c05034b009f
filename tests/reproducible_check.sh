#!/bin/sh
# Two builds of the same source give bit-identical packages and page, though
# they differ in folder, file times, time zone, locale and umask. On a
# mismatch it says which file and, where diffoscope is installed, why.
# usage: tests/reproducible_check.sh SOURCE_DIR
set -u
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
one=$scratch/one
two=$scratch/elsewhere/two
mkdir -p "$one" "$two"
# The tree as git sees it (tracked and new files, and the history the
# timestamps come from), twice.
for d in "$one" "$two"; do
    (cd "$src" && { git ls-files -co --exclude-standard; find .git -type f; } | tar -cf - -T -) | tar -xf - -C "$d" ||
        { echo "FAIL: cannot copy the tree" >&2; exit 1; }
done
find "$two" -exec touch -h -d '2020-02-03 04:05:06' {} +

build() {  # DIR UMASK TZ LOCALE
    (cd "$1" && umask "$2" && TZ=$3 LC_ALL=$4 make --no-print-directory package-files web-files \
        >"$1.log" 2>&1) || { cat "$1.log" >&2; echo "FAIL: the build in $1" >&2; exit 1; }
}
build "$one" 022 UTC C
build "$two" 002 Pacific/Auckland C.UTF-8

failed=0
for f in dist/lissajous_*_amd64.deb dist/lissajous-*-windows-x86_64.zip dist/SHA256SUMS build-web/lissajous.html; do
    a=$(ls $one/$f 2>/dev/null) b=$(ls $two/$f 2>/dev/null)
    if [ -z "$a" ] || [ -z "$b" ]; then
        echo "FAIL: $f was not built" >&2
        failed=1
    elif ! cmp -s "$a" "$b"; then
        echo "FAIL: $f differs between the two builds" >&2
        command -v diffoscope >/dev/null && diffoscope "$a" "$b" 2>&1 | head -40 >&2
        failed=1
    fi
done
# What the snapshot tool writes, by each build, at another time and zone.
for d in "$one" "$two"; do
    for f in float.wav svg pdf; do
        [ "$f" = float.wav ] && float=--float || float=
        TZ=Pacific/Auckland "$d/build-package/lissajous-snapshot" $float -a 3 -b 2 -p 90 -o "$d.$f" ||
            { echo "FAIL: the snapshot tool in $d" >&2; failed=1; }
    done
    sleep 1
done
for f in float.wav svg pdf; do
    cmp -s "$one.$f" "$two.$f" || { echo "FAIL: the $f differs between two runs" >&2; failed=1; }
done
(cd "$one/dist" && sha256sum -c --quiet SHA256SUMS) || { echo "FAIL: sha256sum -c SHA256SUMS" >&2; failed=1; }
[ $failed -eq 0 ] || exit 1
echo "reproducible: the .deb, the zip, SHA256SUMS, the page, a WAV, an SVG and a PDF are bit-identical"
