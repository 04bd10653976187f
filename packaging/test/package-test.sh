#!/usr/bin/env bash
# Builds the Debian package (build-deb.sh) in a build tree of its own, checks its
# control fields and contents, unpacks it into a scratch root and checks the
# unpacked copy with check-installed.sh (which also starts the program).
#
# usage: package-test.sh SOURCE_DIR WORK_DIR VERSION APP_ID QUIT_HOOK CMAKE CPACK GENERATOR
set -euo pipefail

source_dir=$1
work=$2
version=$3
app_id=$4
hook=$5
cmake=$6
cpack=$7
generator=$8
here=$(cd "$(dirname "$0")" && pwd)

build="$work/build"
root="$work/root"
rm -rf "$root"
mkdir -p "$work"

# The build tree is kept between runs so that a second run only rebuilds
# what changed; the package and the root are made anew each time.
CMAKE=$cmake CPACK=$cpack "$here/../build-deb.sh" "$source_dir" "$build" -G "$generator" \
    >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
deb=$(tail -n 1 "$work/build.log")
arch=$(dpkg --print-architecture)
echo "package: $(basename "$deb")"
dpkg-deb --info "$deb"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() { dpkg-deb --field "$deb" "$1"; }

[[ "$(basename "$deb")" == "zomar-editor_${version}-1_${arch}.deb" ]] ||
    fail "file name $(basename "$deb")"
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
for needed in libc6 libstdc++6 libnettle8 libqt6core6 libqt6gui6 libqt6widgets6 libyaml-cpp0.7 \
    fonts-ipafont-gothic qt6-translations-l10n; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done

# Only the program and its desktop files, below /usr, owned by root.
dpkg-deb --contents "$deb" | tee "$work/contents.txt"
while read -r mode owner _ _ _ path _; do
    [[ "$path" == ./ || "$path" == ./usr/* ]] || fail "outside /usr: $path"
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
    case "$path" in
    # The lookup's YAML reader, loaded at run time from the package's own library folder.
    ./usr/lib/zomar-editor/libzomar-yaml.so | ./usr/lib/*/zomar-editor/libzomar-yaml.so) ;;
    *.a | *.h | *.hpp | *.cmake | *.so | *.so.*) fail "development file in the package: $path" ;;
    esac
    [[ "${mode:8:1}" != w ]] || fail "$path is writable by anyone"
done <"$work/contents.txt"
for path in "./usr/bin/zomar-editor" "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "./usr/share/doc/zomar-editor/copyright" "./usr/share/doc/zomar-editor/changelog.Debian.gz" \
    "./usr/share/man/man1/zomar-editor.1.gz"; do
    grep -q " $path\$" "$work/contents.txt" || fail "not in the package: $path"
done
[[ $failures -eq 0 ]] || exit 1

# Lintian as Debian's archive would run it: any error or warning fails. It
# runs as root in CI, which it only advises against.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" ||
    fail "lintian: $(grep -cE '^[EW]: ' "$work/lintian.txt") errors and warnings"
[[ $failures -eq 0 ]] || exit 1

dpkg-deb --extract "$deb" "$root"

# Built with Debian's hardening flags: position independent, relocations
# read-only after start-up.
program="$root/usr/bin/zomar-editor"
file -b "$program" | grep -q 'pie executable' || fail "not position independent: $(file -b "$program")"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no read-only relocations (-z relro)"
readelf -dW "$program" | grep -q 'BIND_NOW' || fail "not bound at start-up (-z now)"
[[ $failures -eq 0 ]] || exit 1
"$here/check-installed.sh" "$root" /usr "$app_id" "$hook"
