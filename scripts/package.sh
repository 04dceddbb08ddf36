#!/bin/bash
# Builds the Debian package of Ostrel and checks it.
#
#   bash scripts/package.sh           installs what is missing, builds build/
#                                     (as setup.sh does), makes build/ostrel_1.7_<arch>.deb
#   bash scripts/package.sh DIR       the same from a build folder DIR already configured
#
# The check unpacks the package with dpkg -x into a temporary folder (no
# installation needed) and runs packaging/linux/check-installed.sh on it: the
# program with its SQLSelect folder beside it, the launchers, the helpers on a
# demo Result'arc installation made by the packaged resultarc-demo, and the
# program's start through /usr/bin/ostrel. The package must depend on
# qttranslations5-l10n (Qt's French texts).
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD

# dpkg-shlibdeps (from dpkg-dev) writes the package's dependencies from the
# libraries its programs really use.
if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: dpkg-dev"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -q --no-install-recommends dpkg-dev; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends dpkg-dev
    fi
fi

if [ $# -eq 0 ]; then
    bash scripts/setup.sh
    build=$root_dir/build
else
    build=$(cd "$1" && pwd)
    cmake -S . -B "$build" >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
fi

cd "$build"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' CPackConfig.cmake)
deb=ostrel_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
cpack -G DEB
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
bash "$root_dir/packaging/linux/check-installed.sh" "$unpacked/usr"

# Qt's French texts are loaded at start-up, not linked: no library use
# brings their package in.
dpkg-deb --field "$deb" Depends | grep -qw qttranslations5-l10n \
    || { echo "$deb does not depend on qttranslations5-l10n" >&2; exit 1; }

echo "Package: $build/$deb"
dpkg-deb --field "$deb" Package Version Depends
