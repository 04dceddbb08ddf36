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

if [ ! -x "$root/build/ostrel" ]; then
    echo "Première construction : elle peut prendre quelques minutes avant que la fenêtre s'ouvre."
    echo "First build: it may take a few minutes before the window opens."
fi
# Configured as the test command configures it, so that scripts/test.sh
# afterwards builds only what is left (the tests), not everything again.
bash scripts/setup.sh -DOSTREL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON \
    ostrel ostrel-cli SQLSelectHelper SQLScriptHelper resultarc-demo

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
# The demo's folder and results file are set again at every start; the rest
# (the last export for ZELKOR, say) is kept from one run to the next.
conf=$XDG_CONFIG_HOME/ZELKOR/Ostrel.conf
kept=
if [ -f "$conf" ]; then
    kept=$(awk '/^\[/ { general = ($0 == "[General]") }
                !(general && /^(resultarcpath|loadFilename)=/) && $0 != "[General]"' "$conf")
fi
{
    echo "[General]"
    echo "resultarcpath=$(ini_value "$resultarc")"
    echo "loadFilename=$(ini_value "$resultarc/zelkor-results.csv")"
    if [ -n "$kept" ]; then printf '%s\n' "$kept"; fi
} > "$conf.new"
mv "$conf.new" "$conf"

if [ ! -x "$root/build/ostrel" ]; then
    echo "build/ostrel est introuvable : la construction a échoué." >&2
    echo "build/ostrel is missing: the build failed." >&2
    exit 1
fi
cd "$demo"
exec "$root/build/ostrel"
