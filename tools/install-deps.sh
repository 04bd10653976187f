#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the tools need: a superset of
# debian/control's Build-Depends (a test checks that with dpkg-checkbuilddeps).
# Only missing packages are installed, so a second run returns at once.
set -euo pipefail

packages=(
    cmake make g++ pkg-config build-essential
    qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libxcb1-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev valgrind
    libyaml-cpp-dev libmd-dev
    clang libclang-rt-14-dev llvm-14 clang-format clang-tidy
    fonts-ipafont-gothic xvfb xauth dbus-daemon
    desktop-file-utils appstream dpkg-dev file
    lintian librsvg2-bin libxkbcommon-dev
    debhelper fakeroot devscripts autopkgtest mmdebstrap man-db groff-base xz-utils
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Not root and no sudo: install ${missing[*]} by hand." >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
