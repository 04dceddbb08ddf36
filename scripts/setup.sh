#!/bin/bash
# Installs what the build needs (Debian packages, only those missing),
# then configures and builds into build/ at the project root.
#
#   bash scripts/setup.sh [-DNAME=VALUE...] [TARGET...]
#
# Arguments starting with "-" go to the configuration; the others name the
# targets to build (all of them, tests and fuzz targets included, when none
# is named).
set -euo pipefail
cd "$(dirname "$0")/.."

configure=()
targets=()
for arg in "$@"; do
    case $arg in
        -*) configure+=("$arg") ;;
        *) targets+=("$arg") ;;
    esac
done

# qttranslations5-l10n: the toolkit's own texts in French (file dialogs).
packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools libsqlite3-dev
          qttranslations5-l10n)
# clang and its libFuzzer runtime build the fuzz targets, which only a whole
# build makes.
if [ ${#targets[@]} -eq 0 ]; then
    packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${configure[@]+"${configure[@]}"}
cmake --build build --parallel "$(nproc)" ${targets[@]+--target "${targets[@]}"}
