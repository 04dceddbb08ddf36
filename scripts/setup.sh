#!/bin/bash
# Installs what the build needs (Debian packages, only those missing),
# then configures and builds into build/ at the project root.
set -euo pipefail
cd "$(dirname "$0")/.."

# qttranslations5-l10n: the toolkit's own texts in French (file dialogs).
packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools libsqlite3-dev
          qttranslations5-l10n clang libclang-rt-14-dev)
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build --parallel "$(nproc)"
