#!/bin/bash
# The Windows leg: builds Ostrel for 64-bit Windows on this Debian machine,
# runs every test under Wine, makes the zip and checks it as a volunteer
# would use it.
#
#   bash scripts/windows.sh
#
# 1. Installs what is missing (Debian packages: MinGW-w64, Wine, Xvfb...).
# 2. Qt 5.15.8 for Windows, in the folder OSTREL_QT_MINGW (by default
#    ~/.cache/ostrel/qt-5.15.8-mingw64): used when there; otherwise unpacked
#    from the prebuilt archive ../shared/toolchains/qt-5.15.8-mingw64.tar.xz
#    beside the clone when present (its sha256 checked); otherwise built from
#    Debian's qtbase-opensource-src (about 31 minutes on 2 cores).
# 3. SQLite for the stand-in Result'arc helpers, from Debian's sqlite3 source
#    (its amalgamation), built once into ~/.cache/ostrel/sqlite3-mingw64.
# 4. Cross-builds build-windows/ (cmake/mingw-w64-x86_64.cmake), warnings as
#    errors.
# 5. ctest under Wine: a Wine prefix made for the run, a French locale (Wine's
#    ANSI code page is then 1252, as on a French Windows), no display
#    (QT_QPA_PLATFORM=offscreen). The fuzz targets stay on Linux.
# 6. build-windows/Ostrel-<version>-win64.zip, then, in another fresh prefix:
#    unzipped into an empty folder, ostrel-cli.exe --help, ostrel-cli.exe
#    competitions on a demo installation made by the Windows resultarc-demo.exe,
#    and ostrel.exe on a virtual display (Xvfb), whose first page is kept as
#    docs/windows.png.
# 7. build-windows/Ostrel-<version>-setup.exe (NSIS, packaging/windows/), made
#    from the very files staged for the zip, then, in another fresh prefix:
#    a silent install for the current user (files, Start-menu shortcuts,
#    uninstall entry, ostrel-cli.exe --help), ostrel-cli.exe without
#    Result'arc's helpers on a demo installation (exit 4, the demo untouched),
#    an install over the first one and a silent uninstall, both keeping the
#    settings, the backup history and the club's helpers; the same for all
#    users; and the setup's first page on the virtual display, kept as
#    docs/installer.png.
#
# OSTREL_SKIP_WINE_TESTS=1 leaves out step 5 (while working on the packages);
# every other run does everything.
#
# Exits non-zero on any failure. The Debian source packages are fetched with
# deb-src entries made from this machine's own apt lists, kept in the cache
# folder; the machine's apt configuration is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
cache=${XDG_CACHE_HOME:-$HOME/.cache}/ostrel
qt=${OSTREL_QT_MINGW:-$cache/qt-5.15.8-mingw64}
sqlite=$cache/sqlite3-mingw64
prebuilt=$root/../shared/toolchains/qt-5.15.8-mingw64.tar.xz
triplet=x86_64-w64-mingw32
jobs=$(nproc)

started=$SECONDS
step_started=$SECONDS
step() {
    echo "== $* (at $((SECONDS - started)) s)"
    step_started=$SECONDS
}
step_done() {
    echo "   done in $((SECONDS - step_started)) s"
}

# ---- 1. Packages -------------------------------------------------------------
step "Debian packages"
packages=(cmake make g++ pkg-config qtbase5-dev-tools qttranslations5-l10n ccache
          g++-mingw-w64-x86-64-posix wine wine64 xvfb x11-utils imagemagick
          locales dpkg-dev tcl unzip fonts-dejavu-core nsis)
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
# Qt needs MinGW's posix thread model; the unsuffixed names must not lead to
# the win32 one.
if ! readlink -f "$(command -v $triplet-g++)" | grep -q posix; then
    echo "$triplet-g++ is not the posix thread model: update-alternatives --set $triplet-g++ /usr/bin/$triplet-g++-posix" >&2
    exit 1
fi
step_done

# apt-get with deb-src entries for the same archives and suites as the
# machine's own lists, in a private state folder.
apt_sources() {
    local dir=$cache/apt
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    rm -f "$dir/sources.list.d/"*
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" > "$dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$dir/sources.list.d/$(basename "$f")"
    done
    local options=(-q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/sources.list.d"
                   -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache")
    [ "$(id -u)" = 0 ] && options+=(-o APT::Sandbox::User=root)
    if [ -z "$(find "$dir/lists" -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
        apt-get "${options[@]}" update >/dev/null
    fi
    apt-get "${options[@]}" "$@"
}

# ---- 2. Qt for Windows -------------------------------------------------------
step "Qt for Windows in $qt"
if [ -f "$qt/lib/cmake/Qt5/Qt5Config.cmake" ]; then
    echo "cached"
elif [ -f "$prebuilt" ]; then
    echo "unpacking $prebuilt"
    (cd "$(dirname "$prebuilt")" && sha256sum --quiet -c "$(basename "$prebuilt").sha256")
    rm -rf "$qt.partial"
    mkdir -p "$qt.partial"
    tar xJf "$prebuilt" --strip-components=1 -C "$qt.partial"
    rm -rf "$qt"
    mv "$qt.partial" "$qt"
else
    echo "building from Debian's qtbase-opensource-src (about 31 minutes on 2 cores)"
    src=$cache/src
    mkdir -p "$src"
    (cd "$src" && apt_sources source qtbase-opensource-src)
    qt_source=$(find "$src" -maxdepth 1 -type d -name 'qtbase-opensource-src-5.15*' | sort | tail -1)
    [ -n "$qt_source" ] || { echo "apt-get source qtbase-opensource-src gave no folder" >&2; exit 1; }
    rm -rf "$src/qt-build" "$qt"
    mkdir -p "$src/qt-build"
    # wintab.h is not in Debian's source: no tablet events.
    (cd "$src/qt-build" \
        && "$qt_source/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet- \
            -platform linux-g++ -prefix "$qt" -opensource -confirm-license \
            -release -shared -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
            -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
            -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-sqlite -no-feature-tabletevent \
        && make -j"$jobs" && make install)
    rm -rf "$src/qt-build"
fi
# Qt's French texts, as a Qt kit has them in its translations folder (the
# program looks there after translations/ beside itself).
mkdir -p "$qt/translations"
cp /usr/share/qt5/translations/qtbase_fr.qm "$qt/translations/"
for needed in bin/Qt5Core.dll bin/Qt5Widgets.dll bin/Qt5Test.dll plugins/platforms/qwindows.dll \
              plugins/platforms/qoffscreen.dll plugins/styles/qwindowsvistastyle.dll; do
    [ -f "$qt/$needed" ] || { echo "$qt has no $needed" >&2; exit 1; }
done
step_done

# ---- 3. SQLite for the stand-in helpers ---------------------------------------
step "SQLite for Windows in $sqlite"
if [ -f "$sqlite/lib/libsqlite3.a" ] && [ -f "$sqlite/include/sqlite3.h" ]; then
    echo "cached"
else
    src=$cache/src
    mkdir -p "$src"
    (cd "$src" && apt_sources source sqlite3)
    sqlite_source=$(find "$src" -maxdepth 1 -type d -name 'sqlite3-3*' | sort | tail -1)
    [ -n "$sqlite_source" ] || { echo "apt-get source sqlite3 gave no folder" >&2; exit 1; }
    # The amalgamation (one sqlite3.c) is made from the source tree by its
    # own build (tclsh), then compiled with MinGW.
    rm -rf "$src/sqlite-build" "$sqlite"
    mkdir -p "$src/sqlite-build" "$sqlite/include" "$sqlite/lib"
    (cd "$src/sqlite-build" \
        && "$sqlite_source/configure" --disable-tcl >/dev/null \
        && make sqlite3.c sqlite3.h >/dev/null \
        && $triplet-gcc-posix -O2 -c sqlite3.c -o sqlite3.o \
        && $triplet-ar rcs "$sqlite/lib/libsqlite3.a" sqlite3.o \
        && cp sqlite3.h "$sqlite/include/")
    rm -rf "$src/sqlite-build"
fi
step_done

# ---- 4. Cross-build -------------------------------------------------------------
step "Cross-build into $build"
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    # Paths below the clone count from it: a fresh clone elsewhere reuses the
    # compilations of an earlier one.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt;$sqlite" \
    -DBUILD_TESTING=ON -DOSTREL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
step_done

# ---- Wine ------------------------------------------------------------------------
# A French locale of its own (LOCPATH), so that Wine takes French settings and
# the ANSI code page 1252 without the machine's locales being touched.
locales=$cache/locale
if ! LOCPATH=$locales LC_ALL=fr_FR.UTF-8 locale charmap 2>/dev/null | grep -q UTF-8; then
    mkdir -p "$locales"
    localedef -i fr_FR -c -f UTF-8 "$locales/fr_FR.UTF-8" || true
fi
export LOCPATH=$locales
# (This shell itself keeps its own locale: it read it before LOCPATH.)
{ export LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8; } 2>/dev/null
export WINEDEBUG=-all
# No Mono nor Gecko: nothing here needs them, and wineboot would ask for them.
# No winemenubuilder: the setup's Start-menu shortcuts stay in the prefix
# instead of being copied into this machine's own menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

wine_prefixes=()
xvfb_pid=
cleanup() {
    local prefix
    for prefix in ${wine_prefixes[@]+"${wine_prefixes[@]}"}; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# new_prefix DIR: an empty Wine prefix, its server kept running until the end.
new_prefix() {
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    wine_prefixes+=("$1")
    WINEPREFIX=$1 wineboot --init >/dev/null 2>&1
    WINEPREFIX=$1 wineserver -w
    # The server opens the files for the programs: it too runs without root's
    # override, so that a read-only file is one for them (as the tests' own
    # launcher does on Linux). It stays up for the whole run, so that each
    # program started does not start Wine anew.
    WINEPREFIX=$1 sh "$root/tests/common/without-override.sh" wineserver -p
    # Wine's own services start with the first program and stay with the
    # server: started here, they hold no test's output open (ctest and a
    # pipe would wait for them to end).
    WINEPREFIX=$1 sh "$root/tests/common/without-override.sh" wine cmd /c exit </dev/null >/dev/null 2>&1
    # The French locale reached Wine: French settings, ANSI code page 1252.
    local acp locale
    acp=$(WINEPREFIX=$1 wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null \
          | tr -d '\r' | awk '$1 == "ACP" { print $3 }')
    locale=$(WINEPREFIX=$1 wine reg query 'HKCU\Control Panel\International' /v LocaleName 2>/dev/null \
             | tr -d '\r' | awk '$1 == "LocaleName" { print $3 }')
    if [ "$acp" != 1252 ] || [ "$locale" != fr-FR ]; then
        echo "Wine's locale is '$locale' with ANSI code page '$acp', not fr-FR with 1252" >&2
        exit 1
    fi
}

# ---- 5. Tests under Wine ------------------------------------------------------------
step "Tests under Wine"
if [ "${OSTREL_SKIP_WINE_TESTS:-}" = 1 ]; then
    echo "skipped (OSTREL_SKIP_WINE_TESTS=1)"
else
    export WINEPREFIX=$build/wine/tests
    new_prefix "$WINEPREFIX"
    # A test program that fails is run once more before the leg fails: under
    # Wine, on a shared machine, a program may start late enough to miss a
    # test's wait. A fault of the product fails both runs; the log keeps both.
    (cd "$build" && ctest --output-on-failure --parallel "$jobs" --repeat until-pass:2)
fi
step_done

# ---- 6. The package ---------------------------------------------------------------------
step "Package"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
name=Ostrel-$version-win64
rm -f "$build/$name.zip"
(cd "$build" && cpack -G ZIP >/dev/null)
[ -f "$build/$name.zip" ] || { echo "cpack made no $build/$name.zip" >&2; exit 1; }
listing=$(unzip -Z1 "$build/$name.zip")
for needed in ostrel.exe ostrel-cli.exe Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll platforms/qwindows.dll \
              styles/qwindowsvistastyle.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll \
              translations/qtbase_fr.qm SQLSelect/LISEZMOI.txt; do
    grep -qx "$name/$needed" <<<"$listing" || { echo "$name.zip has no $name/$needed" >&2; exit 1; }
done
if grep -v "^$name/" <<<"$listing" | grep -q .; then
    echo "$name.zip holds more than the folder $name" >&2
    exit 1
fi
# ostrel.exe is a windowed program, ostrel-cli.exe a console one (read
# whole first: grep -q would stop objdump half-way, a failure under pipefail).
headers=$($triplet-objdump -p "$build/ostrel.exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "ostrel.exe is not a windowed program" >&2; exit 1; }
headers=$($triplet-objdump -p "$build/ostrel-cli.exe")
grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" || { echo "ostrel-cli.exe is not a console program" >&2; exit 1; }
step_done

step "Setup"
# The folder CPack staged and zipped: the setup installs exactly its files.
staged=$(find "$build/_CPack_Packages" -mindepth 3 -maxdepth 3 -type d -path "*/ZIP/$name")
[ -n "$staged" ] && [ "$(wc -l <<<"$staged")" = 1 ] || { echo "no single folder staged for $name.zip: '$staged'" >&2; exit 1; }
staged_files=$(cd "$staged" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
zipped_files=$(grep -v '/$' <<<"$listing" | sed "s|^$name/||" | LC_ALL=C sort)
if [ "$staged_files" != "$zipped_files" ]; then
    echo "the folder staged for the setup is not the zip's:" >&2
    diff <(echo "$staged_files") <(echo "$zipped_files") >&2 || true
    exit 1
fi
setup=$build/Ostrel-$version-setup.exe
rm -f "$setup"
bash "$root/packaging/windows/make-setup.sh" "$staged" "$version" "$setup"
headers=$($triplet-objdump -p "$setup")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "$setup is not a windowed program" >&2; exit 1; }
# The same files make the same setup.
bash "$root/packaging/windows/make-setup.sh" "$staged" "$version" "$build/setup-again.exe"
cmp -s "$setup" "$build/setup-again.exe" || { echo "two setups made from the same files differ" >&2; exit 1; }
rm -rf "$build/setup-again.exe" "$build/setup-again.exe.lists"
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
step_done

step "The zip as a volunteer uses it"
export WINEPREFIX=$build/wine/package
new_prefix "$WINEPREFIX"
# An empty folder whose name has a blank, an accent and a quote.
desk="$WINEPREFIX/drive_c/Tir à l'arc"
mkdir -p "$desk"
unzip -q "$build/$name.zip" -d "$desk"
program=$desk/$name
desk_windows="C:\\Tir à l'arc"

# Without WINEPATH: the folder must hold every DLL it needs.
help=$(cd "$desk" && env -u WINEPATH wine "$program/ostrel-cli.exe" --help | tr -d '\r')
grep -q "competitions" <<<"$help" && grep -q "restore" <<<"$help" \
    || { echo "ostrel-cli.exe --help printed:"; echo "$help"; exit 1; } >&2

# The stand-in helpers go into SQLSelect/ with what they need, as a club puts
# Result'arc's own there, and the Windows resultarc-demo.exe lays out a demo
# installation.
cp "$build/SQLSelect/SQLSelect.exe" "$build/SQLSelect/SQLScript.exe" "$program/SQLSelect/"
cp "$program/Qt5Core.dll" "$program/libgcc_s_seh-1.dll" "$program/libstdc++-6.dll" \
   "$program/libwinpthread-1.dll" "$program/SQLSelect/"
cp "$build/resultarc-demo.exe" "$program/SQLSelect/"
(cd "$desk" && wine "$program/SQLSelect/resultarc-demo.exe" "$desk_windows\\resultarc" >/dev/null)
rm "$program/SQLSelect/resultarc-demo.exe"
[ -f "$desk/resultarc/ffta.exe" ] || { echo "resultarc-demo.exe made no installation" >&2; exit 1; }
# Into a pipe, as into a file, ostrel-cli writes the ANSI code page (1252).
competitions=$(cd "$desk" && wine "$program/ostrel-cli.exe" competitions --resultarc "$desk_windows\\resultarc" \
               | iconv -f CP1252 -t UTF-8 | tr -d '\r')
expected=$'1\tConcours salle de Montluçon Montluçon 2025-12-06
2\tConcours salle de Vichy Vichy 2026-01-17
3\tChampionnat départemental salle de l\'Allier Moulins 2026-02-07'
if [ "$competitions" != "$expected" ]; then
    echo "ostrel-cli.exe competitions printed:" >&2
    printf '%s\n' "$competitions" | od -c | head -20 >&2
    exit 1
fi

# ostrel.exe on a virtual display: its first page, in French. Xvfb picks a
# display no other server holds.
rm -f "$build/xvfb-display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp 3>"$build/xvfb-display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$build/xvfb-display" ] && break; sleep 0.1; done
[ -s "$build/xvfb-display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$build/xvfb-display")
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.2; done
# show_window: starts ostrel.exe and waits for its window, up to two minutes
# as long as it runs (a fresh prefix's first window takes its time on a busy
# machine); sets window.
show_window() {
    (cd "$desk" && exec env -u WINEPATH wine "$program/ostrel.exe") >>"$build/ostrel-exe.log" 2>&1 &
    ostrel_pid=$!
    window=
    for _ in $(seq 600); do
        kill -0 "$ostrel_pid" 2>/dev/null || break
        window=$(xwininfo -root -tree 2>/dev/null | awk '/"  ZELKOR - Ostrel / { print $1; exit }')
        [ -n "$window" ] && return
        sleep 0.2
    done
    kill -0 "$ostrel_pid" 2>/dev/null && echo "ostrel.exe showed no window named ZELKOR - Ostrel" >&2 \
        || echo "ostrel.exe ended without showing its window" >&2
}
rm -f "$build/ostrel-exe.log"
# The prefix's desktop process started with the command-line checks, with no
# display: a window asked of it never shows. A new server, started by
# ostrel.exe with the display set, starts a desktop that has one.
WINEPREFIX=$WINEPREFIX wineserver -k || true
WINEPREFIX=$WINEPREFIX wineserver -w
show_window
if [ -z "$window" ]; then
    tail -20 "$build/ostrel-exe.log" >&2
    exit 1
fi
sleep 2 # let the first page paint
import -window "$window" "$build/windows.png"
colours=$(convert "$build/windows.png" -format '%k' info:)
[ "$colours" -gt 16 ] || { echo "the screenshot of ostrel.exe is blank ($colours colours)" >&2; exit 1; }
cp "$build/windows.png" "$root/docs/windows.png"
WINEPREFIX=$WINEPREFIX wineserver -k
step_done


step "The setup as a club installs it"
export WINEPREFIX=$build/wine/setup
new_prefix "$WINEPREFIX"
# A Windows variable of the prefix's user, and a Windows path on this side.
win_var() { wine cmd /c echo "%$1%" </dev/null | tr -d '\r'; }
to_unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# reg_value KEY NAME: the value's data as reg query prints it (empty: none);
# reg writes into a pipe in the OEM code page, 850 here.
reg_value() {
    wine reg query "$1" /v "$2" </dev/null 2>/dev/null | iconv -f CP850 -t UTF-8 | tr -d '\r' \
        | awk -v name="$2" '$1 == name && $2 ~ /^REG_/ { sub(/^ *[^ ]+ +REG_[A-Z_]+ +/, ""); print }'
}
fail() { echo "$*" >&2; exit 1; }
# lnk_has FILE TEXT: the shortcut holds the string TEXT (UTF-16 or 8-bit).
# strings may take the length before a string for one more character.
lnk_has() {
    local text
    text=$(strings -a -el "$1"; strings -a "$1")
    WANT=$2 awk 'BEGIN { w = ENVIRON["WANT"] }
                 { n = length($0) - length(w); if (n >= 0 && n <= 1 && substr($0, n + 1) == w) found = 1 }
                 END { exit !found }' <<<"$text" \
        || fail "$(basename "$1") holds no '$2': $(tr '\n' '|' <<<"$text")"
}
# The uninstaller copies itself into TEMP, starts the copy (which has _?= on
# its command line) and returns at once: wait for the copy's end.
wait_for_uninstaller() {
    local p busy command environment
    for _ in $(seq 600); do
        busy=
        for p in /proc/[0-9]*; do
            command=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline") || continue
            [[ $command == *'_?='* ]] || continue
            environment=$(tr '\0' '\n' 2>/dev/null <"$p/environ") || continue
            grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environment" && { busy=1; break; }
        done
        [ -z "$busy" ] && return
        sleep 0.2
    done
    fail "the uninstaller was still running after two minutes"
}
# uninstall KEY: runs the entry's QuietUninstallString, as Settings would,
# and waits for its end.
uninstall() {
    local quiet exe switches
    quiet=$(reg_value "$1" QuietUninstallString)
    exe=${quiet#\"}
    exe=${exe%%\"*}
    switches=${quiet#\"*\" }
    [ -n "$exe" ] && [ "$switches" != "$quiet" ] || fail "$1: QuietUninstallString is '$quiet'"
    # shellcheck disable=SC2086 # the switches, one word each
    wine "$exe" $switches </dev/null
    wait_for_uninstaller
}

# check_installed FOLDER MENU KEY MODE WORKDIR [FILE...]: the setup's files in
# FOLDER (Windows path) as staged, its Uninstall.exe, nothing else but the
# FILEs named; the Start-menu shortcuts in MENU (this side's path); the
# uninstall entry KEY for MODE (CurrentUser, AllUsers); Ostrel's shortcut
# and the console's start in WORKDIR.
check_installed() {
    local folder=$1 menu=$2 key=$3 mode=$4 workdir=$5
    shift 5
    local here f found expected
    here=$(to_unix "$folder")
    while IFS= read -r f; do
        cmp -s "$staged/$f" "$here/$f" || fail "$folder has no $f as staged"
    done <<<"$staged_files"
    found=$(cd "$here" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    expected=$(printf '%s\n' "$staged_files" Uninstall.exe "$@" | LC_ALL=C sort)
    [ "$found" = "$expected" ] \
        || fail "$folder holds other files than the setup's: $(diff <(echo "$expected") <(echo "$found") | grep '^[<>]' | tr '\n' ' ')"

    for f in "Ostrel.lnk" "Ostrel — ligne de commande.lnk" "Désinstaller Ostrel.lnk"; do
        [ -f "$menu/$f" ] || fail "no shortcut $menu/$f"
    done
    lnk_has "$menu/Ostrel.lnk" "$folder\\ostrel.exe"
    lnk_has "$menu/Ostrel.lnk" "$workdir"
    lnk_has "$menu/Ostrel — ligne de commande.lnk" "C:\\windows\\system32\\cmd.exe"
    lnk_has "$menu/Ostrel — ligne de commande.lnk" "/K \"set \"PATH=$folder;%PATH%\" && ostrel-cli.exe --help\""
    lnk_has "$menu/Ostrel — ligne de commande.lnk" "$workdir"
    lnk_has "$menu/Désinstaller Ostrel.lnk" "$folder\\Uninstall.exe"

    local size
    size=$(( ( $(cd "$staged" && find . -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') + 1023 ) / 1024 ))
    local name value
    while IFS='|' read -r name value; do
        [ "$(reg_value "$key" "$name")" = "$value" ] \
            || fail "$key: $name is '$(reg_value "$key" "$name")', not '$value'"
    done <<EOF
DisplayName|Ostrel
DisplayVersion|$version
Publisher|ZELKOR
DisplayIcon|$folder\\ostrel.exe,0
InstallLocation|$folder
UninstallString|"$folder\\Uninstall.exe" /$mode
QuietUninstallString|"$folder\\Uninstall.exe" /$mode /S
NoModify|0x1
NoRepair|0x1
EstimatedSize|$(printf '0x%x' "$size")
EOF
}

local_appdata=$(win_var LOCALAPPDATA)
documents="$(win_var USERPROFILE)\\Documents"
folder="$local_appdata\\Programs\\Ostrel"
here=$(to_unix "$folder")
menu="$(to_unix "$(win_var APPDATA)")/Microsoft/Windows/Start Menu/Programs/Ostrel"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel'
[ -n "$local_appdata" ] && [ -d "$(to_unix "$documents")" ] || fail "no LOCALAPPDATA or Documents in the prefix"

# Silently, for the current user: without administrator rights (or with
# them, as here: Wine's user is one) that is the default.
wine "$setup" /S </dev/null || fail "the silent setup failed ($?)"
check_installed "$folder" "$menu" "$key" CurrentUser "$documents"
help=$(cd "$here" && env -u WINEPATH wine "$folder\\ostrel-cli.exe" --help </dev/null | tr -d '\r')
grep -q "competitions" <<<"$help" && grep -q "restore" <<<"$help" \
    || fail "the installed ostrel-cli.exe --help printed: $help"

# A first start without Result'arc's helpers, on a demo installation in
# Documents (the one made in the zip's check): exit 4, a message naming
# SQLSelect.exe and the installed SQLSelect folder, nothing written there.
demo="$documents\\Tir à l'arc\\resultarc"
mkdir -p "$(to_unix "$documents")/Tir à l'arc"
cp -a "$desk/resultarc" "$(to_unix "$documents")/Tir à l'arc/"
demo_state() { (cd "$(to_unix "$demo")" && find . -printf '%p %s %T@\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
before=$(demo_state)
# without_helpers TEXT COMMAND...: ostrel-cli.exe COMMAND ends with 4 and
# says TEXT introuvable(s) in the installed SQLSelect folder.
without_helpers() {
    local needed=$1 status=0 said
    shift
    said=$(cd "$(to_unix "$documents")" \
           && env -u WINEPATH wine "$folder\\ostrel-cli.exe" "$@" --resultarc "$demo" </dev/null 2>&1 \
           | iconv -f CP1252 -t UTF-8 | tr -d '\r') || status=$?
    [ "$status" = 4 ] || fail "ostrel-cli.exe $1 without the helpers ended with $status, not 4: $said"
    grep -qF "$needed introuvable" <<<"$said" && grep -qF "$folder\\SQLSelect" <<<"$said" \
        || fail "ostrel-cli.exe $1 without the helpers printed: $said"
}
without_helpers "SQLSelect.exe est" competitions
without_helpers "SQLSelect.exe et SQLScript.exe sont" update "$demo\\zelkor-results.csv"
[ "$(demo_state)" = "$before" ] || fail "ostrel-cli.exe without the helpers changed the Result'arc folder"

# What the club and Ostrel put there since: the helpers copied into
# SQLSelect, a setting, a backup in the history.
cp "$build/SQLSelect/SQLSelect.exe" "$build/SQLSelect/SQLScript.exe" "$here/SQLSelect/"
wine reg add 'HKCU\Software\ZELKOR\Ostrel' /v resultarcpath /d "$demo" /f </dev/null >/dev/null
history="$(to_unix "$local_appdata")/ZELKOR/Ostrel/sauvegardes/20260117-184502"
mkdir -p "$history"
echo "$demo" >"$history/origine.txt"
kept() {
    [ "$(cat "$history/origine.txt" 2>/dev/null)" = "$demo" ] || fail "$1: the backup history is gone"
    [ "$(reg_value 'HKCU\Software\ZELKOR\Ostrel' resultarcpath)" = "$demo" ] || fail "$1: Ostrel's settings are gone"
    [ "$(demo_state)" = "$before" ] || fail "$1: the Result'arc folder in Documents changed"
}
clubs_helpers() {
    cmp -s "$build/SQLSelect/SQLSelect.exe" "$here/SQLSelect/SQLSelect.exe" \
        && cmp -s "$build/SQLSelect/SQLScript.exe" "$here/SQLSelect/SQLScript.exe" \
        || fail "$1: the club's SQLSelect.exe and SQLScript.exe are gone"
}

# Installed again over the first: its uninstaller runs first, then the files
# come back; the club's files stay.
wine "$setup" /S </dev/null || fail "the setup over an installed Ostrel failed ($?)"
check_installed "$folder" "$menu" "$key" CurrentUser "$documents" SQLSelect/SQLScript.exe SQLSelect/SQLSelect.exe
kept "after an install over the first"
clubs_helpers "after an install over the first"

# Uninstalled as Settings > Apps does it: the program's files, the shortcuts
# and the entry go; the club's helpers, the settings and the history stay.
uninstall "$key"
left=$(cd "$here" && find . | LC_ALL=C sort)
[ "$left" = "$(printf '%s\n' . ./SQLSelect ./SQLSelect/SQLScript.exe ./SQLSelect/SQLSelect.exe)" ] \
    || fail "the uninstaller left in $folder: $(tr '\n' ' ' <<<"$left")"
clubs_helpers "after the uninstall"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu folder: $(ls "$menu")"
wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the uninstaller left $key"
kept "after the uninstall"

# For all users (run as administrator): Program Files, the common Start
# menu, the entry under HKLM, the shortcut starting in the shared Documents.
folder="$(win_var ProgramW6432)\\Ostrel"
menu="$(to_unix "$(win_var ProgramData)")/Microsoft/Windows/Start Menu/Programs/Ostrel"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel'
wine "$setup" /S /AllUsers </dev/null || fail "the silent setup for all users failed ($?)"
check_installed "$folder" "$menu" "$key" AllUsers "$(win_var PUBLIC)\\Documents"
uninstall "$key"
[ ! -e "$(to_unix "$folder")" ] || fail "the uninstaller left $folder: $(cd "$(to_unix "$folder")" && find .)"
[ ! -e "$menu" ] || fail "the uninstaller left the common Start-menu folder"
wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the uninstaller left $key"
kept "after the uninstall for all users"

# The setup's first page, in French, on the virtual display.
rm -f "$build/setup-exe.log"
(cd "$(to_unix "$documents")" && exec wine "$setup") >>"$build/setup-exe.log" 2>&1 &
setup_pid=$!
window=
for _ in $(seq 600); do
    kill -0 "$setup_pid" 2>/dev/null || break
    window=$(xwininfo -root -tree 2>/dev/null \
             | TITLE="\"Installation d'Ostrel $version\"" awk 'index($0, ENVIRON["TITLE"]) { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    tail -20 "$build/setup-exe.log" >&2
    fail "the setup showed no window named Installation d'Ostrel $version"
fi
sleep 2 # let the page paint
import -window root "$build/installer-screen.png"
convert "$build/installer-screen.png" -trim +repage "$build/installer.png"
colours=$(convert "$build/installer.png" -format '%k' info:)
[ "$colours" -gt 16 ] || fail "the screenshot of the setup is blank ($colours colours)"
cp "$build/installer.png" "$root/docs/installer.png"
WINEPREFIX=$WINEPREFIX wineserver -k
step_done

echo "Windows leg passed in $((SECONDS - started)) s: $build/$name.zip, $setup"
