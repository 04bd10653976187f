#!/usr/bin/env bash
# Builds the Debian package: a Release build in BUILD_DIR with the compiler
# and linker flags Debian builds its own packages with (dpkg-buildflags: -O2,
# stack protector, fortified libc calls, read-only relocations), then
# cpack -G DEB in it. The last line printed is the path of the package.
#
# usage: build-deb.sh SOURCE_DIR BUILD_DIR [CMAKE_ARG...]
# CMAKE, CPACK and JOBS in the environment override cmake, cpack and nproc.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
build_dir=$2
shift 2
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
jobs=${JOBS:-$(nproc)}

flags() { (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }

# The release preset holds the build type and options; Debian's flags come on top.
"$cmake" -S "$source_dir" -B "$build_dir" --preset release "$@" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)"
"$cmake" --build "$build_dir" -j "$jobs"

rm -f "$build_dir"/*.deb
(cd "$build_dir" && "$cpack" -G DEB)
shopt -s nullglob
debs=("$build_dir"/*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
    echo "build-deb.sh: expected one package in $build_dir, found ${#debs[@]}" >&2
    exit 1
fi
echo "${debs[0]}"
