#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from debian/, in a copy of the
# source under WORK_DIR, so the work tree is left as it is. The orig tarball is made with
# git archive from the checked-out commit with any uncommitted changes to tracked files
# (git stash create, which touches neither the tree nor the stash list); debian/ goes
# beside it, as the 3.0 (quilt) format has it. The last line printed is the .changes file.
#
# usage: build-package.sh SOURCE_DIR WORK_DIR [dpkg-buildpackage option...]
# DEB_BUILD_OPTIONS passes on as it is (nocheck, parallel=N, ...).
set -euo pipefail

source_dir=$(cd "$1" && pwd)
work=$2
shift 2

git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "build-package.sh: $source_dir is not a git checkout" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
upstream=${version%-*}
# The changelog and the build must name one version.
project=$(sed -n 's/^project(zomar-editor VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
if [[ "$project" != "$upstream" ]]; then
    echo "build-package.sh: debian/changelog has $upstream, CMakeLists.txt $project" >&2
    exit 1
fi

tree=$(git -C "$source_dir" stash create)
tree=${tree:-HEAD}
untracked=$(git -C "$source_dir" ls-files --others --exclude-standard)
[[ -z "$untracked" ]] || echo "build-package.sh: not packaged, untracked: $untracked" >&2

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
orig="$work/zomar-editor_$upstream.orig.tar.xz"
unpacked="$work/zomar-editor-$upstream"
git -C "$source_dir" archive --format=tar --prefix="zomar-editor-$upstream/" "$tree" -- \
    . ':(exclude)debian' | xz -6 >"$orig"
tar -xf "$orig" -C "$work"
git -C "$source_dir" archive --format=tar "$tree" -- debian | tar -xf - -C "$unpacked"

(cd "$unpacked" && dpkg-buildpackage --no-sign "$@") >"$work/build.log" 2>&1 ||
    { tail -n 80 "$work/build.log" >&2; echo "build-package.sh: see $work/build.log" >&2; exit 1; }
echo "$work/zomar-editor_${version}_$(dpkg --print-architecture).changes"
