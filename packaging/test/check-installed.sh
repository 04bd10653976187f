#!/usr/bin/env bash
# Checks an installed copy of the editor below ROOT (a DESTDIR or an unpacked
# package): the files are in the standard places, the desktop entry and the
# metainfo agree with each other and with what is installed, and the installed
# program starts offscreen, shows its main window and ends by itself.
#
# usage: check-installed.sh ROOT PREFIX APP_ID QUIT_HOOK
set -euo pipefail

root=$1
prefix=$2
app_id=$3
hook=$4

usr="$root$prefix"
desktop="$usr/share/applications/$app_id.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
icon="$usr/share/icons/hicolor/scalable/apps/$app_id.svg"
main_caption="ZO･MAR for Windows Editor"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for f in "$desktop" "$metainfo" "$icon" "$usr/share/doc/zomar-editor/copyright"; do
    [[ -f "$f" ]] || fail "not installed: ${f#"$root"}"
done
[[ $failures -eq 0 ]] || exit 1

# The desktop entry's Exec and Icon must name what was installed.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
program="$usr/bin/$exec_name"
[[ -n "$exec_name" && -x "$program" ]] || fail "Exec=$exec_name is not an installed program"
[[ "$icon_name" == "$app_id" ]] || fail "Icon=$icon_name is not the installed icon $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"
grep -q "<binary>$exec_name</binary>" "$metainfo" || fail "metainfo does not provide $exec_name"
[[ $failures -eq 0 ]] || exit 1

file -b "$program" | grep -q '^ELF' || fail "$exec_name is not an ELF executable"
# A run path into the build tree would make the installed program load
# libraries from wherever it was built.
if readelf -d "$program" | grep -E 'R(UN)?PATH'; then
    fail "$exec_name keeps a run path"
fi

desktop-file-validate "$desktop" | tee "$root.desktop-check" || fail "desktop-file-validate"
if grep -E ': (error|warning):' "$root.desktop-check"; then
    fail "desktop-file-validate reports errors or warnings"
fi
rm -f "$root.desktop-check"
appstreamcli validate-tree --no-net --strict "$usr" || fail "appstreamcli validate-tree"

# Start the installed program with a home and runtime folder of its own, so
# that it sees no real game installation and leaves nothing behind.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/runtime"
status=0
env -u WINEPREFIX -u DISPLAY -u WAYLAND_DISPLAY \
    LC_ALL=C.UTF-8 HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
    XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    QT_QPA_PLATFORM=offscreen LD_PRELOAD="$hook" \
    timeout -k 5 60 "$program" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
cat "$scratch/stdout"
# The offscreen platform says so when asked for something only a real window
# system does (fixed window sizes, for one); any other line is the program's.
grep -v '^This plugin does not support ' "$scratch/stderr" >"$scratch/stderr.own" || true
if [[ -s "$scratch/stderr.own" ]]; then
    echo "--- standard error of $exec_name:" >&2
    cat "$scratch/stderr" >&2
    fail "$exec_name wrote to standard error"
fi
[[ $status -eq 0 ]] || fail "$exec_name ended with status $status"
grep -qF "quit-hook: shown \"$main_caption\" " "$scratch/stdout" ||
    fail "the main window \"$main_caption\" was not shown"
if grep -q 'not painted' "$scratch/stdout"; then
    fail "a window could not be painted"
fi

[[ $failures -eq 0 ]] || exit 1
echo "installed tree below $root is complete and the program starts and quits"
