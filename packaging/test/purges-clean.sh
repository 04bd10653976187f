#!/bin/sh
# Inside the chroot of package-check.sh: purging the package leaves none of its files and no
# trace in dpkg's database.
set -eu
files=$(dpkg-query -L zomar-editor | while read -r path; do [ -d "$path" ] || echo "$path"; done)
apt-get purge -y zomar-editor >/dev/null
if dpkg-query -W -f '${Status}\n' zomar-editor 2>/dev/null | grep -qv 'not-installed'; then
    echo "zomar-editor is still known to dpkg after the purge" >&2
    exit 1
fi
left=0
for path in $files; do
    [ ! -e "$path" ] || { echo "left after the purge: $path" >&2; left=1; }
done
[ "$left" -eq 0 ]
echo "zomar-editor purges clean"
