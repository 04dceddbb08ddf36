#!/bin/bash
# The run command: installs what is missing, builds what the demo runs (the
# program and its command line ostrel-cli, the stand-in helpers and
# resultarc-demo; the tests are left to the test command), lays out a fresh demo Result'arc installation in
# build/demo/resultarc and starts the wizard on it. The wizard's settings live
# in build/demo/config and its history of backups in build/demo/data, never
# in the user's own; zelkor.sql and output.csv land in build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "Ostrel a besoin d'un écran graphique (DISPLAY ou WAYLAND_DISPLAY n'est pas défini)." >&2
    echo "Ostrel needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    exit 1
fi

bash scripts/setup.sh ostrel ostrel-cli SQLSelectHelper SQLScriptHelper resultarc-demo

demo=$root/build/demo
resultarc=$demo/resultarc
rm -rf "$resultarc"
mkdir -p "$demo"
"$root/build/resultarc-demo" "$resultarc"

# An INI value in double quotes, so that commas, semicolons and blanks in a
# path stay part of it.
ini_value() {
    local value=${1//\\/\\\\}
    value=${value//\"/\\\"}
    printf '"%s"' "$value"
}

export XDG_CONFIG_HOME=$demo/config
export XDG_DATA_HOME=$demo/data
mkdir -p "$XDG_CONFIG_HOME/ZELKOR"
{
    echo "[General]"
    echo "resultarcpath=$(ini_value "$resultarc")"
    echo "loadFilename=$(ini_value "$resultarc/zelkor-results.csv")"
} > "$XDG_CONFIG_HOME/ZELKOR/Ostrel.conf"

if [ ! -x "$root/build/ostrel" ]; then
    echo "build/ostrel est introuvable : la construction a échoué." >&2
    echo "build/ostrel is missing: the build failed." >&2
    exit 1
fi
cd "$demo"
exec "$root/build/ostrel"
