#!/bin/sh
# Inside a minimal system with only the package installed: the program prints its version,
# and started offscreen on a save it runs until it is stopped, with nothing on standard
# error but the offscreen platform's own notes.
set -eu
zomar-editor --version
scratch=$(mktemp -d)
mkdir -m 700 "$scratch/runtime"
head -c 20480 /dev/zero >"$scratch/save.001"
status=0
env HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    timeout 5 zomar-editor "$scratch/save.001" 2>"$scratch/stderr" || status=$?
grep -v '^This plugin does not support ' "$scratch/stderr" >&2 && exit 1
[ "$status" -eq 124 ] || { echo "zomar-editor ended with status $status before it was stopped" >&2; exit 1; }
rm -rf "$scratch"
echo "zomar-editor runs offscreen in a minimal system"
