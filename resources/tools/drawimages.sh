#!/bin/sh
# Rebuilds Ostrel's embedded images and icon (resources/*.png, resources/ostrel.ico).
# Compiles drawimages.cpp against Qt 5 Gui into a temporary folder under /tmp,
# runs it on the output folder (default: the resources/ folder above this one)
# and removes the temporary folder.
#   usage: sh resources/tools/drawimages.sh [OUTPUT_DIR]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/.."}
work=$(mktemp -d /tmp/drawimages.XXXXXX)
trap 'rm -rf "$work"' EXIT

${CXX:-g++} -std=c++17 -O1 -fPIC -Wall -Wextra -o "$work/drawimages" "$here/drawimages.cpp" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$work/drawimages" "$out"
