#!/bin/sh
# Each manual page renders at the width man uses off a terminal without a warning from man
# or troff, names every key the windows bind (as the code in SOURCE_DIR spells them), and every
# variable and file a player may need.
#
# usage: check-man-pages.sh SOURCE_DIR PAGE...
set -u
source_dir=$1
shift
# "Qt::CTRL | Qt::SHIFT | Qt::Key_Z" reads Ctrl+Shift+Z, "QKeyCombination(Qt::Key_F5)" F5.
keys=$(grep -ohE '(Qt::(CTRL|SHIFT|ALT) \| )*Qt::(CTRL|SHIFT|ALT) \| Qt::Key_[A-Za-z0-9]+|QKeyCombination\(Qt::Key_[A-Za-z0-9]+\)|QKeySequence\(Qt::Key_(F[0-9]+|Space)\)' \
    "$source_dir"/*.cpp |
    sed -E 's/QKeyCombination\(|QKeySequence\(|\)//g; s/Qt::CTRL/Ctrl/g; s/Qt::SHIFT/Shift/g;
            s/Qt::ALT/Alt/g; s/Qt::Key_//g; s/ \| /+/g' | sort -u)
[ -n "$keys" ] || { echo "no key bindings found in $source_dir" >&2; exit 1; }
failures=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        failures=$((failures + 1))
    fi
    for word in $keys Enter Escape WINEPREFIX XDG_STATE_HOME XDG_DATA_HOME XDG_CONFIG_HOME \
        zomar-editor/backups zomar-editor/journal backups.index QtProject.conf reportbug; do
        grep -qF -- "$word" "$page" || { echo "$page does not name $word" >&2; failures=$((failures + 1)); }
    done
done
[ "$failures" -eq 0 ]
