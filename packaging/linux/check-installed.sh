#!/bin/bash
# Checks an installed Ostrel: the program with its SQLSelect folder beside it,
# the launchers in bin/ leading to it, the helpers answering on a demo
# Result'arc installation made by the installed resultarc-demo, the program
# starting through its launcher with Qt's French texts loaded, and the
# console program reading the demo.
#
#   check-installed.sh PREFIX            an installed tree: the --prefix given
#                                        to cmake --install, or <root>/usr of a
#                                        package unpacked with dpkg -x
#   check-installed.sh --build BUILDDIR  installs BUILDDIR into a temporary
#                                        prefix first (cmake --install)
set -euo pipefail

work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "${1:-}" = --build ]; then
    [ $# -eq 2 ] || fail "usage: $0 --build BUILDDIR"
    "${CMAKE_COMMAND:-cmake}" --install "$2" --prefix "$work/prefix" >/dev/null
    prefix=$work/prefix
else
    [ $# -eq 1 ] || fail "usage: $0 PREFIX | --build BUILDDIR"
    prefix=$(cd "$1" && pwd)
fi
home=$prefix/lib/ostrel

# Layout: the program, its helpers beside it, and relative launchers.
for file in ostrel ostrel-cli resultarc-demo SQLSelect/SQLSelect.exe SQLSelect/SQLScript.exe; do
    [ -f "$home/$file" ] && [ -x "$home/$file" ] || fail "$home/$file is missing or not executable"
done
for launcher in ostrel ostrel-cli resultarc-demo; do
    link=$prefix/bin/$launcher
    [ -L "$link" ] || fail "$link is not a symbolic link"
    [ "$(readlink "$link")" = "../lib/ostrel/$launcher" ] || fail "$link leads to $(readlink "$link")"
    [ "$(readlink -f "$link")" = "$(readlink -f "$home/$launcher")" ] || fail "$link does not reach $home/$launcher"
done

# A demo Result'arc installation, made by the installed tool.
resultarc="$work/Résultats de l'arc/resultarc"
"$prefix/bin/resultarc-demo" "$resultarc" >/dev/null || fail "resultarc-demo failed"
wdd=$resultarc/FFTA.wdd
[ -f "$wdd" ] && [ -f "$resultarc/ffta.exe" ] || fail "resultarc-demo made no Result'arc installation"

# The helpers are run as the program runs them: from the Result'arc folder,
# with the WDD path and absolute file paths.
select_rows() { # SQL OUTPUT
    (cd "$resultarc" && "$home/SQLSelect/SQLSelect.exe" "$wdd" "$1" "$2") || fail "SQLSelect.exe failed on: $1"
    [ -f "$2" ] || fail "SQLSelect.exe wrote no rows file for: $1"
    # The helper writes a byte-order mark first.
    sed -i '1s/^\xEF\xBB\xBF//' "$2"
}

select_rows "SELECT IDCompetition, lb_competition, Lieu_competition, date_debut_competition FROM Competition" \
    "$work/competitions.csv"
grep -Eq '^[0-9]+;[^;]+;[^;]+;[0-9]{4}-[0-9]{2}-[0-9]{2}$' "$work/competitions.csv" \
    || fail "no competition row from SQLSelect.exe: $(head -c 200 "$work/competitions.csv")"

select_rows "SELECT IDCibles, score_total, nb10, nb9 FROM Resultat" "$work/before.csv"
target=$(head -n 1 "$work/before.csv" | cut -d ';' -f 1)
[[ $target =~ ^[0-9]+$ ]] || fail "no Resultat row from SQLSelect.exe"
# A score other than every score already there, so that the change shows.
score=$(( $(cut -d ';' -f 2 "$work/before.csv" | sort -n | tail -n 1) + 7 ))
series=$(( score - 3 * 100 ))
cat >"$work/zelkor.sql" <<EOF
DELETE FROM Resultat WHERE Resultat.IDCibles = $target
INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], Result_serie[3], Result_serie[4]) VALUES ($target, $score, 31, 7, 100, 100, 100, $series)
EOF
(cd "$resultarc" && "$home/SQLSelect/SQLScript.exe" "$wdd" "$work/zelkor.sql") || fail "SQLScript.exe failed"
select_rows "SELECT IDCibles, score_total, nb10, nb9 FROM Resultat" "$work/after.csv"
grep -qx "$target;$score;31;7" "$work/after.csv" || fail "SQLScript.exe did not replace the row of target $target"
[ "$(wc -l <"$work/after.csv")" -eq "$(wc -l <"$work/before.csv")" ] || fail "SQLScript.exe changed the number of rows"

# The program, started through its launcher, runs from its real folder
# (the kernel's view of its executable, which is what Qt takes as the
# application's folder) with SQLSelect/ beside it, and keeps running until
# stopped: it started and showed its dialog.
mkdir -p "$work/config" "$work/current"
(cd "$work/current" && XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen exec "$prefix/bin/ostrel") \
    >"$work/program.log" 2>&1 &
program_pid=$!
exe=
for _ in $(seq 50); do
    exe=$(readlink "/proc/$program_pid/exe" 2>/dev/null || true)
    [ "$exe" = "$(readlink -f "$home/ostrel")" ] && break
    sleep 0.1
done
[ "$exe" = "$(readlink -f "$home/ostrel")" ] || fail "the launcher did not run $home/ostrel (saw '$exe')"
[ -x "$(dirname "$exe")/SQLSelect/SQLSelect.exe" ] || fail "no SQLSelect/ beside $exe"
sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "ostrel ended at once: $(head -c 500 "$work/program.log")"
# Qt's own texts (the file dialogs' buttons) in French: the catalog of
# qttranslations5-l10n, which the package depends on.
grep -q "Toolkit texts in French from" "$work/program.log" \
    || fail "ostrel did not load Qt's French texts: $(head -c 500 "$work/program.log")"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

# The console program, through its launcher, finds the same helpers and lists
# the demo's competitions; the settings and data folders are private.
cli_out=$( cd "$work/current" && XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    "$prefix/bin/ostrel-cli" --resultarc "$resultarc" competitions 2>"$work/cli.log" ) \
    || fail "ostrel-cli competitions failed: $(head -c 500 "$work/cli.log")"
printf '%s\n' "$cli_out" | grep -Eq '^[0-9]+'$'\t''.+ [0-9]{4}-[0-9]{2}-[0-9]{2}$' \
    || fail "ostrel-cli listed no competition: $(printf '%s' "$cli_out" | head -c 300)"
cli_help=$("$prefix/bin/ostrel-cli" --help) || fail "ostrel-cli --help failed"
grep -q '^  restore' <<<"$cli_help" || fail "ostrel-cli --help lists no restore command"

echo "installed Ostrel in $prefix: layout, launchers, helpers, program and console program all fine"
