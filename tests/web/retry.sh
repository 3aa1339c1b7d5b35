#!/usr/bin/env bash
# Runs a test command, and once more when it fails, saying so where make test shows it: CTest
# hides a passing test's output, so a pass that needed its second run leaves a note in NOTES
# (NAME.txt, one line, and the first run's output beside it), which make test prints after CTest.
# Usage: retry.sh NOTES NAME COMMAND...
set -uo pipefail
notes=$1 name=$2
shift 2
first=$(mktemp)
trap 'rm -f "$first"' EXIT
"$@" 2>&1 | tee "$first"
status=${PIPESTATUS[0]}
((status == 0)) && exit 0
echo "$name failed once; once more:"
mkdir -p "$notes"
cp "$first" "$notes/$name-first-run.log"
"$@"
status=$?
if ((status == 0)); then
    outcome="passed only on its second run"
else
    outcome="failed twice"
fi
echo "$name $outcome; the first run's output: $notes/$name-first-run.log" >"$notes/$name.txt"
exit "$status"
