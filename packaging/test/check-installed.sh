#!/usr/bin/env bash
# Checks an installed copy of the editor below ROOT (a DESTDIR or an unpacked
# package): the files are in the standard places, the desktop entry and the
# metainfo agree with each other and with what is installed, and the installed
# program starts offscreen, shows its main window and ends by itself.
#
# usage: check-installed.sh ROOT PREFIX APP_ID QUIT_HOOK [SAVE_FILE]
# With SAVE_FILE the program is also started on that save (a copy of it); without it, on a
# file of zeros.
set -euo pipefail

root=$1
prefix=$2
app_id=$3
hook=$4
given_save=${5:-}

usr="${root%/}$prefix" # "/" as ROOT: no "//usr", which the loader never names
desktop="$usr/share/applications/$app_id.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
icon="$usr/share/icons/hicolor/scalable/apps/$app_id.svg"
main_caption="ZO･MAR for Windows Editor"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Sets found to the first of the names given that is installed, compressed (as a package
# has it) or not.
installed() {
    local f
    found=
    for f in "$@"; do
        [[ -f "$f" ]] && { found=$f; return; }
    done
    fail "not installed: ${1#"$root"}"
}

docs="$usr/share/doc/zomar-editor"
for f in "$desktop" "$metainfo" "$icon"; do
    [[ -f "$f" ]] || fail "not installed: ${f#"$root"}"
done
installed "$docs/README.md" "$docs/README.md.gz"
pages=()
for dir in man1 ja/man1; do
    installed "$usr/share/man/$dir/zomar-editor.1" "$usr/share/man/$dir/zomar-editor.1.gz"
    [[ -z "$found" ]] || pages+=("$found")
done
for size in 16 22 24 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
    [[ -f "$png" ]] || { fail "not installed: ${png#"$root"}"; continue; }
    file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done
for page in "${pages[@]}"; do
    [[ "$page" != *.gz ]] || gzip -t "$page" || fail "$page is no gzip file"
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
if grep -E ': (error|warning|hint):' "$root.desktop-check"; then
    fail "desktop-file-validate reports errors, warnings or hints"
fi
rm -f "$root.desktop-check"
appstreamcli validate-tree --no-net --strict "$usr" || fail "appstreamcli validate-tree"

# Start the installed program with a home and runtime folder of its own, so
# that it sees no real game installation and leaves nothing behind.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/runtime"
# Runs the installed program with the given arguments; its output goes to
# $scratch/stdout and $scratch/stderr, its status to $status.
run() {
    status=0
    env -u WINEPREFIX -u DISPLAY -u WAYLAND_DISPLAY \
        LC_ALL=C.UTF-8 HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
        XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
        QT_QPA_PLATFORM=offscreen LD_PRELOAD="$hook" \
        timeout -k 5 60 "$program" "$@" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
}

# Started bare, and as the desktop entry starts it with a file for %f: the
# window then shows the file loaded.
starts_and_quits() {
    local caption=$1
    shift
    run "$@"
    cat "$scratch/stdout"
    # The offscreen platform says so when asked for something only a real window
    # system does (fixed window sizes, for one); any other line is the program's.
    grep -v '^This plugin does not support ' "$scratch/stderr" >"$scratch/stderr.own" || true
    if [[ -s "$scratch/stderr.own" ]]; then
        echo "--- standard error of $exec_name $*:" >&2
        cat "$scratch/stderr" >&2
        fail "$exec_name $* wrote to standard error"
    fi
    [[ $status -eq 0 ]] || fail "$exec_name $* ended with status $status"
    grep -qF "quit-hook: shown \"$caption\" " "$scratch/stdout" ||
        fail "$exec_name $*: no window \"$caption\" was shown"
    if grep -q 'not painted' "$scratch/stdout"; then
        fail "a window could not be painted"
    fi
}

entry_exec=$(sed -n 's/^Exec=//p' "$desktop")
[[ "$entry_exec" == "$exec_name %f" ]] || fail "Exec=$entry_exec does not pass one file (%f)"
starts_and_quits "$main_caption"
if [[ -n "$given_save" ]]; then
    save="$scratch/$(basename "$given_save")"
    cp "$given_save" "$save"
else
    save="$scratch/save.001"
    head -c 20480 /dev/zero >"$save"
fi
starts_and_quits "$main_caption - $(basename "$save")" "$save"

# Launcher settings in YAML are read by the package's private library, which the installed
# program finds in its own tree; a start without such a file maps no YAML reader at all.
loaded_libraries() {
    rm -f "$scratch"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/ld" run
    cat "$scratch"/ld.* 2>/dev/null | sed -n 's/.*file=\([^ ]*\).*/\1/p' | sort -u
}
if loaded_libraries | grep -E 'yaml'; then
    fail "a start without launcher settings in YAML loads a YAML reader"
fi
mkdir -p "$scratch/home/.local/share/lutris/games"
printf 'game:\n  prefix: ~/Games/zomar\n' >"$scratch/home/.local/share/lutris/games/zomar.yml"
loaded_libraries | grep -q "^$usr/lib/.*zomar-editor/libzomar-yaml\.so$" ||
    fail "a Lutris game's settings do not load $usr/lib/.../zomar-editor/libzomar-yaml.so"
rm -rf "$scratch/home/.local/share/lutris"

run --version
[[ $status -eq 0 && "$(cat "$scratch/stdout")" == "zomar-editor "* ]] ||
    fail "--version: status $status, printed $(cat "$scratch/stdout")"
run --no-such-option
[[ $status -eq 2 && ! -s "$scratch/stdout" && $(wc -l <"$scratch/stderr") -eq 1 ]] ||
    fail "an unknown option: status $status, not 2 with one line on standard error"

[[ $failures -eq 0 ]] || exit 1
echo "installed tree below $root is complete and the program starts and quits"
