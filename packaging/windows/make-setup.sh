#!/bin/bash
# Makes Ostrel's setup for Windows from a folder staged for the zip:
#
#   bash packaging/windows/make-setup.sh STAGED_FOLDER VERSION OUTPUT.exe
#
# STAGED_FOLDER is the folder the zip holds (CPack's staging folder, or
# cmake --install's prefix); every file in it is installed, in the same place,
# and removed again by the uninstaller, by name. Needs makensis (Debian's
# nsis). The same folder and version make the same setup, byte for byte.
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 STAGED_FOLDER VERSION OUTPUT.exe" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
stage=$(cd "$1" && pwd)
version=$2
output=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
lists=$output.lists

for needed in ostrel.exe ostrel-cli.exe SQLSelect/LISEZMOI.txt; do
    [ -f "$stage/$needed" ] || { echo "$stage has no $needed" >&2; exit 1; }
done
[ -e "$stage/Uninstall.exe" ] && { echo "$stage already holds an Uninstall.exe" >&2; exit 1; }

# 1.7 -> 1.7.0.0 (Windows' version block takes four numbers).
quad=$(awk -F. '{ printf "%d.%d.%d.%d", $1, $2, $3, $4 }' <<<"$version")

rm -rf "$lists"
mkdir -p "$lists"
# The order is the byte order of the names, whatever the locale.
files=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
dirs=$(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ -n "$(cd "$stage" && find . ! -type f ! -type d)" ]; then
    echo "$stage holds something that is neither a file nor a folder" >&2
    exit 1
fi
# Windows paths. Names with a $ (a variable to NSIS) or a double quote
# (no Windows name has one) are refused rather than escaped.
winpath() { sed 's|/|\\|g'; }
if grep -q '[$"]' <<<"$stage"$'\n'"$files"; then
    echo "$stage: a name holds \$ or \", which the setup's script cannot take" >&2
    exit 1
fi

{
    echo "; Made by make-setup.sh from $stage"
    current=/
    while IFS= read -r f; do
        d=$(dirname "$f")
        if [ "$d" != "$current" ]; then
            if [ "$d" = . ]; then
                echo 'SetOutPath "$INSTDIR"'
            else
                echo "SetOutPath \"\$INSTDIR\\$(winpath <<<"$d")\""
            fi
            current=$d
        fi
        echo "File \"$stage/$f\""
    done <<<"$files"
} >"$lists/files-install.nsh"

{
    echo "; Made by make-setup.sh from $stage"
    while IFS= read -r f; do
        echo "Delete \"\$INSTDIR\\$(winpath <<<"$f")\""
    done <<<"$files"
    # Deepest folders first; RMDir without /r only takes an empty folder.
    if [ -n "$dirs" ]; then
        while IFS= read -r d; do
            echo "RMDir \"\$INSTDIR\\$(winpath <<<"$d")\""
        done < <(awk -F/ '{ print NF "\t" $0 }' <<<"$dirs" | LC_ALL=C sort -t$'\t' -k1,1nr -k2 | cut -f2-)
    fi
} >"$lists/files-uninstall.nsh"

bytes=$(cd "$stage" && find . -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
echo "!define ESTIMATED_SIZE $(( (bytes + 1023) / 1024 ))" >"$lists/files-size.nsh"

makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DVERSION_QUAD=$quad" "-DLISTS=$lists" "-DOUTFILE=$output" \
    "-DICON=$here/../../resources/ostrel.ico" \
    "$here/ostrel.nsi"
[ -f "$output" ] || { echo "makensis made no $output" >&2; exit 1; }
