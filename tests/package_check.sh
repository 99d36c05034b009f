#!/bin/sh
# Builds both packages as `make package` does, in a scratch folder and with
# what is installed, and checks them as a user and Debian would: the .deb's
# fields and files, lintian, the programs installed from it into a scratch
# root; the zip's files and the resources and imports of the exe in it.
# usage: tests/package_check.sh SOURCE_DIR
set -u
src=$1
failed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }

scratch=$(mktemp -d)
root=$scratch/root
mkdir "$root"
trap 'rm -rf "$scratch"' EXIT
make -C "$src" --no-print-directory package-files DIST="$scratch/dist" PACKAGE_BUILD="$scratch/build" \
    >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; echo "make package-files failed" >&2; exit 1; }
# The build says nothing but what it does: no compiler warning.
grep -n 'warning:' "$scratch/build.log" >&2 && fail "the package build warns"
version=$(grep -m1 -o 'lissajous VERSION [0-9.]*' "$src/CMakeLists.txt" | cut -d' ' -f3)
deb=$scratch/dist/lissajous_${version}_amd64.deb
zip=$scratch/dist/lissajous-$version-windows-x86_64.zip
id=io.github.lissajousviewer.Lissajous

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lissajous ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = math ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Maintainer | grep -q '^The Lissajous viewer authors <.*@.*>$' || fail "Maintainer: $(field Maintainer)"
for lib in libc6 libsdl2-2.0-0 libpng16-16 libgif7 libstdc++6 libdecor-0-plugin-1-cairo; do
    field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

# Files.
dpkg-deb -x "$deb" "$root"
for f in usr/bin/lissajous usr/bin/lissajous-snapshot usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/doc/lissajous/copyright usr/share/doc/lissajous/changelog.gz \
         usr/share/man/man1/lissajous.1.gz usr/share/man/man1/lissajous-snapshot.1.gz \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/128x128/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png usr/share/icons/hicolor/scalable/apps/$id.svg; do
    [ -s "$root/$f" ] || fail "not in the package: $f"
done
grep -q '^License: Expat' "$root/usr/share/doc/lissajous/copyright" || fail "copyright names no licence"
for size in 48 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "$size x $size" || fail "icon $size is not ${size}x$size"
done

# What Debian's tools say of it.
out=$(lintian "$deb" 2>&1 | grep -v '^running with root privileges')
echo "$out" | grep -E '^[EW]: ' && fail "lintian: errors or warnings"
out=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1); [ $? -eq 0 ] && [ -z "$out" ] || fail "desktop entry: $out"
out=$(appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$id.metainfo.xml" 2>&1) || fail "metainfo: $out"
grep -q "^Icon=$id$" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry names no icon"
grep -q "<icon type=\"stock\">$id</icon>" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo names no icon"
if [ "$(id -u)" -eq 0 ]; then
    apt-get install -s "$deb" >/dev/null 2>&1 || fail "apt cannot install it: $(apt-get install -s "$deb" 2>&1 | tail -3)"
fi

# The installed programs run.
bin=$root/usr/bin
"$bin/lissajous-snapshot" --version | grep -qx "lissajous-snapshot $version" || fail "--version"
"$bin/lissajous-snapshot" -a 3 -b 2 -p 90 -o "$root/x.png" && file "$root/x.png" | grep -q "PNG image data, 640 x 480" ||
    fail "the installed snapshot tool draws no picture"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/lissajous" 2>&1)
[ $? -eq 1 ] && echo "$out" | grep -q "cannot open the graphics window" || fail "lissajous without a display: $out"
for page in lissajous lissajous-snapshot; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

# The Windows zip.
files=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$files" = "LICENSE.txt README.txt lissajous.exe " ] || fail "zip holds: $files"
unzip -q -d "$root/win" "$zip"
resources=$(wrestool -l "$root/win/lissajous.exe")
echo "$resources" | grep -q 'type=group_icon' || fail "the exe has no icon"
echo "$resources" | grep -q 'type=version' || fail "the exe has no version"
wrestool -x --raw --type=16 "$root/win/lissajous.exe" | tr -d '\0' | grep -q "$version" || fail "the version resource is not $version"
imports=$(x86_64-w64-mingw32-objdump -p "$root/win/lissajous.exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "gdi32.dll kernel32.dll msvcrt.dll user32.dll winmm.dll " ] || fail "the exe imports: $imports"

[ $failed -eq 0 ] || { echo "package checks: $failed failed" >&2; exit 1; }
echo "package checks passed"
