#!/usr/bin/env bash
# Builds the source and binary packages from debian/ (build-package.sh, without the build's
# tests, which CTest runs already), checks the binary package's control fields and contents,
# runs lintian on the .changes as the archive would, unpacks the package into a scratch root
# and checks the unpacked copy with check-installed.sh (which also starts the program).
#
# usage: package-test.sh SOURCE_DIR WORK_DIR VERSION APP_ID QUIT_HOOK
set -euo pipefail

source_dir=$1
work=$2
version=$3
app_id=$4
hook=$5
here=$(cd "$(dirname "$0")" && pwd)

root="$work/root"
rm -rf "$work"
mkdir -p "$work"

DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-4}" "$here/../build-package.sh" "$source_dir" \
    "$work/build" >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
changes=$(tail -n 1 "$work/build.log")
arch=$(dpkg --print-architecture)
deb="$work/build/zomar-editor_${version}-1_$arch.deb"
echo "changes: $(basename "$changes")"
cat "$changes"
dpkg-deb --info "$deb"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() { dpkg-deb --field "$deb" "$1"; }

# The source package, the program and its debug symbols.
for f in "zomar-editor_${version}-1.dsc" "zomar-editor_$version.orig.tar.xz" \
    "zomar-editor_${version}-1.debian.tar.xz" "zomar-editor-dbgsym_${version}-1_$arch.deb"; do
    grep -qF " $f" "$changes" || fail "the .changes lists no $f"
done
# The orig tarball is the source without debian/.
if tar -tf "$work/build/zomar-editor_$version.orig.tar.xz" | grep -q "^zomar-editor-$version/debian/"; then
    fail "the orig tarball holds debian/"
fi

[[ "$(field Package)" == zomar-editor ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version-1" ]] || fail "Version: $(field Version), not $version-1"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Section)" == utils ]] || fail "Section: $(field Section)"
[[ "$(field Recommends)" == *xdg-utils* ]] || fail "Recommends: $(field Recommends)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n "$(field Description)" ]] || fail "no Description"

# Depends: what dpkg-shlibdeps found in the program and its YAML reader, and the font the
# windows use.
depends=$(field Depends)
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for needed in libc6 libstdc++6 libmd0 libqt6core6 libqt6gui6 libqt6widgets6 libyaml-cpp0.7 \
    fonts-ipafont-gothic qt6-translations-l10n; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done

# Only the program, its private library and its desktop files, below /usr, owned by root.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
while read -r mode owner _ _ _ path _; do
    [[ "$path" == ./ || "$path" == ./usr/* ]] || fail "outside /usr: $path"
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
    case "$path" in
    # The lookup's YAML reader, loaded at run time from the package's own library folder.
    ./usr/lib/"$multiarch"/zomar-editor/libzomar-yaml.so) ;;
    *.a | *.h | *.hpp | *.cmake | *.so | *.so.*) fail "development file in the package: $path" ;;
    esac
    [[ "${mode:8:1}" != w ]] || fail "$path is writable by anyone"
done <"$work/contents.txt"
for path in "./usr/bin/zomar-editor" "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "./usr/share/doc/zomar-editor/copyright" "./usr/share/doc/zomar-editor/changelog.Debian.gz" \
    "./usr/share/man/man1/zomar-editor.1.gz" "./usr/share/man/ja/man1/zomar-editor.1.gz"; do
    grep -q " $path\$" "$work/contents.txt" || fail "not in the package: $path"
done
[[ $failures -eq 0 ]] || exit 1

# Lintian as Debian's archive would run it, pedantic tags included: any error, warning or
# pedantic tag fails. It runs as root in CI, which it only advises against.
lintian --pedantic --display-info --fail-on error,warning,pedantic --tag-display-limit 0 \
    "$changes" | tee "$work/lintian.txt" ||
    fail "lintian: $(grep -cE '^[EWP]: ' "$work/lintian.txt") errors, warnings and pedantic tags"
[[ $failures -eq 0 ]] || exit 1

dpkg-deb --extract "$deb" "$root"

# Built with Debian's hardening flags: position independent, relocations
# read-only after start-up.
program="$root/usr/bin/zomar-editor"
file -b "$program" | grep -q 'pie executable' || fail "not position independent: $(file -b "$program")"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no read-only relocations (-z relro)"
readelf -dW "$program" | grep -q 'BIND_NOW' || fail "not bound at start-up (-z now)"
# dh_strip leaves no compiler notes behind.
if readelf -SW "$program" | grep -q ' \.comment '; then
    fail "the program keeps its .comment section"
fi
[[ $failures -eq 0 ]] || exit 1
"$here/check-installed.sh" "$root" /usr "$app_id" "$hook"
