#!/bin/sh
# Installs into a scratch prefix and checks the layout and the metadata.
set -eu
build=$1
id=io.github.lissajousviewer.Lissajous
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/lissajous bin/lissajous-snapshot share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/256x256/apps/$id.png \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/lissajous.1.gz; do
    [ -s "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ -x "$prefix/bin/lissajous" ] && [ -x "$prefix/bin/lissajous-snapshot" ]
"$prefix/bin/lissajous-snapshot" --help >/dev/null
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --pedantic --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml"
echo "install layout ok"
