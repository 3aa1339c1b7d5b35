#!/usr/bin/env bash
# The page tests' second run (retry.sh): a pass at the first leaves no note; a pass at the second
# and a second failure each leave one line naming the test and the first run's output; the
# status is the last run's. Usage: retry_test.sh SOURCE
set -uo pipefail
retry=$1/tests/web/retry.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL $1: $2" >&2
    failures=$((failures + 1))
}

# name|how many runs fail before one passes|the status expected|the note expected, or none
while IFS='|' read -r name fails status note; do
    notes=$scratch/notes
    rm -rf "$notes" "$scratch/runs"
    # Each run counts itself, says which it is, and fails while the count is within FAILS.
    bash "$retry" "$notes" web_case bash -c \
        'echo x >>"$0/runs"; n=$(wc -l <"$0/runs"); echo "run $n"; ((n > $1))' "$scratch" "$fails" \
        >"$scratch/out" 2>&1
    got=$?
    ((got == status)) || fail "$name" "status $got, expected $status"
    if [[ -z $note ]]; then
        [[ ! -e $notes ]] || fail "$name" "a note was left: $(ls "$notes")"
        continue
    fi
    [[ $(cat "$notes/web_case.txt" 2>/dev/null) == "web_case $note; the first run's output: $notes/web_case-first-run.log" ]] ||
        fail "$name" "the note reads: $(cat "$notes/web_case.txt" 2>&1)"
    [[ $(cat "$notes/web_case-first-run.log" 2>/dev/null) == "run 1" ]] ||
        fail "$name" "the first run's output is not kept"
    grep -q -x 'web_case failed once; once more:' "$scratch/out" ||
        fail "$name" "the output does not say so: $(cat "$scratch/out")"
done <<'EOF_CASES'
passes at once|0|0|
passes at the second run|1|0|passed only on its second run
fails twice|2|1|failed twice
EOF_CASES

((failures == 0)) && echo "the second run: every check passed"
((failures == 0))
