#!/bin/sh
# Each manual page renders at the width man uses off a terminal without a warning from man
# or troff, and names every key, variable and file a player may need.
#
# usage: check-man-pages.sh PAGE...
set -u
failures=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        failures=$((failures + 1))
    fi
    for word in Ctrl+O Ctrl+S Ctrl+Q Ctrl+H F5 Ctrl+Z Ctrl+Shift+Z Ctrl+Y Enter Escape \
        WINEPREFIX XDG_STATE_HOME XDG_DATA_HOME XDG_CONFIG_HOME zomar-editor/backups \
        zomar-editor/journal backups.index QtProject.conf reportbug; do
        grep -qF -- "$word" "$page" || { echo "$page does not name $word" >&2; failures=$((failures + 1)); }
    done
done
[ "$failures" -eq 0 ]
