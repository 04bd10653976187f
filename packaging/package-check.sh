#!/usr/bin/env bash
# The built package on a clean machine: a minimal Debian 12 chroot made with mmdebstrap from
# the Debian mirrors this machine's apt uses, the package installed there with
# --no-install-recommends and started offscreen with nothing else installed, then the
# package's autopkgtest run there (autopkgtest-virt-chroot), and at last the package purged. Run as root: mmdebstrap then
# mounts what the chroot needs itself.
#
# usage: package-check.sh CHANGES_FILE WORK_DIR
set -euo pipefail

changes=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
suite=bookworm
here=$(cd "$(dirname "$0")" && pwd)

for tool in mmdebstrap autopkgtest; do
    command -v "$tool" >/dev/null || { echo "package-check.sh: $tool is not installed" >&2; exit 1; }
done
deb=$(dirname "$changes")/$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* [a-z]* [a-z]* \(zomar-editor_[^ ]*\.deb\)$/\1/p' "$changes")
[[ -f "$deb" ]] || { echo "package-check.sh: $changes lists no zomar-editor .deb" >&2; exit 1; }

# One apt line for each Debian 12 repository and suite apt knows here: the main suite, its
# updates and security, from whichever mirror or proxy this machine is set up with.
mapfile -t mirrors < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' "Architecture: $(dpkg --print-architecture)" |
    awk -v suite="$suite" '$2 == suite || index($2, suite "-") == 1' | sort -u |
    awk '{ key = $1 " " $2; components[key] = components[key] " " $3 }
         END { for (key in components) print "deb " key components[key] }' | sort)
if [[ ${#mirrors[@]} -eq 0 ]]; then
    echo "package-check.sh: apt knows no $suite repository here (run apt-get update first?)" >&2
    exit 1
fi
printf 'mirror: %s\n' "${mirrors[@]}"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
name=$(basename "$deb")
cp "$deb" "$work/"
# The smallest system apt can install into (ca-certificates for a mirror reached by https);
# the package alone on top of it, then the autopkgtest in the same chroot while mmdebstrap
# has /dev and /proc mounted there. Nothing is kept (/dev/null).
start=$SECONDS
mmdebstrap --variant=apt --include=ca-certificates \
    --customize-hook="copy-in $work/$name $here/test/starts-bare.sh $here/test/purges-clean.sh /tmp" \
    --customize-hook="chroot \"\$1\" apt-get install -y --no-install-recommends /tmp/$name" \
    --customize-hook="chroot \"\$1\" sh /tmp/starts-bare.sh" \
    --customize-hook="chroot \"\$1\" rm /tmp/$name /tmp/starts-bare.sh" \
    --customize-hook="autopkgtest --output-dir $work/autopkgtest $changes -- chroot \"\$1\"" \
    --customize-hook="chroot \"\$1\" sh /tmp/purges-clean.sh" \
    "$suite" /dev/null "${mirrors[@]}"
echo "package-check.sh: installed, started, its autopkgtest passed and purged in $((SECONDS - start)) s"
