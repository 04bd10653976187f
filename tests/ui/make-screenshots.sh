#!/bin/sh
# The pictures of the windows, drawn offscreen on a fresh demo save:
#   make-screenshots.sh MAKE_DEMO_SAVES UI_SCREENSHOTS SCRATCH OUTPUT
# SCRATCH is emptied and then holds the demo prefix and the runtime folder.
set -eu
demo_saves=$1 screenshots=$2 scratch=$3 output=$4

rm -rf "$scratch"
mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
"$demo_saves" "$scratch/prefix" >/dev/null
# The third demo save lists the most of 織田家's warlords and strongholds.
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" \
    "$screenshots" "$output" "$scratch/prefix/drive_c/Games/ZOMAR/Data_S/save.003"
