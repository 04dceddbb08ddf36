#!/bin/bash
# Renders the pictures of the README and the user's guide from the real
# dialog (offscreen), on a fresh demo installation: docs/page0.png ...
# docs/page2.png, docs/page3.png (the look before writing),
# docs/save-dialog.png (Qt's texts in French) and docs/page4.png (the
# restore page, with a history of the shots' own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh ostrel-shots SQLSelectHelper SQLScriptHelper resultarc-demo >/dev/null
work=build/shots
rm -rf "$work"
mkdir -p "$work/config"
args=(docs)
if [ -x build/resultarc-demo ]; then
    build/resultarc-demo "$work/resultarc" >/dev/null
    args+=("$PWD/$work/resultarc")
fi
cd "$work"
XDG_CONFIG_HOME="$PWD/config" XDG_DATA_HOME="$PWD/data" QT_QPA_PLATFORM=offscreen ../ostrel-shots "${args[@]/#docs/$OLDPWD/docs}"
