#!/bin/bash
# The run command: installs what is missing, builds, and starts the wizard.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "Ostrel a besoin d'un écran graphique (DISPLAY ou WAYLAND_DISPLAY n'est pas défini)." >&2
    echo "Ostrel needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    exit 1
fi
bash scripts/setup.sh
exec build/ostrel
