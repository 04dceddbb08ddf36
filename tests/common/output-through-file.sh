#!/bin/sh
# Runs a program with its output in a file, then prints the file: Wine's
# console host of a helper that a test killed may keep the test's output
# open long after the test has ended, and ctest would wait for it.
out=$(mktemp)
"$@" >"$out" 2>&1
status=$?
cat "$out"
rm -f "$out"
exit $status
