#!/usr/bin/env bash
# Builds the fuzz targets and runs each of them for a while.
#
#   bash tests/fuzz/run-long.sh [seconds per target, default 300] [build folder]
#
# The build folder (default: $OSTREL_FUZZ_BUILD, else ${TMPDIR:-/tmp}/ostrel-fuzz)
# keeps what each run learns in long-corpus/<target>/, so later runs start
# from there; the seed corpus in the source tree is only read. Inputs that
# crash or break an invariant land in long-artifacts/<target>/. The seed
# is random (libFuzzer prints it); the exit status is non-zero when any
# target failed.
#
# Environment: CXX_FUZZ (clang++ to use, default clang++), JOBS (build jobs,
# default 2), SEED (fixed libFuzzer seed).
set -u

seconds=${1:-300}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-${OSTREL_FUZZ_BUILD:-${TMPDIR:-/tmp}/ostrel-fuzz}}
targets="fuzz_resultline fuzz_competitionrow"

case $seconds in
    ''|*[!0-9]*) echo "usage: $0 [seconds per target] [build folder]" >&2; exit 2 ;;
esac

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null \
    && cmake --build "$build" -j "${JOBS:-2}" || exit 1

seed_option=
if [ -n "${SEED:-}" ]; then
    seed_option=-seed=$SEED
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

status=0
summary=
for target in $targets; do
    corpus=$build/long-corpus/$target
    artifacts=$build/long-artifacts/$target
    log=$build/long-$target.log
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: $seconds s, corpus $corpus, log $log"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -dict="$here/textrules.dict" -artifact_prefix="$artifacts/" $seed_option \
        "$corpus" "$here/corpus/$target" >"$log" 2>&1
    result=$?
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    coverage=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
    if [ $result -eq 0 ]; then
        summary="$summary$target: passed, ${runs:-?} inputs, $coverage\n"
    else
        status=1
        summary="$summary$target: FAILED ($result), see $log and $artifacts/\n"
        grep -E 'INVARIANT BREACH|ERROR:|runtime error' "$log" | head -n 5
    fi
done
printf "%b" "$summary"
exit $status
