#!/usr/bin/env bash
# What the long steps of make test print: scripts/ticking passes a command's lines on as they
# are, keeps its status, and adds a line naming CTest's running tests when none has come for a
# while, without cutting a line; scripts/quietly keeps a command's output in its log, says every
# while how long it has run, and shows the log's end only when it fails. The interval is 1 s
# here (TICK_SECONDS) rather than 30. Usage: ticking_test.sh SOURCE
set -uo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL $1: $2" >&2
    failures=$((failures + 1))
}
out=$scratch/out

# name|the command's script|its status|the lines passed on, '\n' between|the added line, as a
# pattern ('*' any text), or nothing where none may come
while IFS='|' read -r name script status want tick; do
    TICK_SECONDS=1 "$source_dir/scripts/ticking" bash -c "$script" >"$out"
    got=$?
    ((got == status)) || fail "$name" "status $got, expected $status"
    printf -v want '%b' "$want"
    passed=$(grep -v '^  still running, ' "$out")
    [[ $passed == "$want" ]] || fail "$name" "passed on: '$passed', expected '$want'"
    added=$(grep '^  still running, ' "$out")
    if [[ -z $tick ]]; then
        [[ -z $added ]] || fail "$name" "a line was added: $added"
    else
        [[ -n $added ]] || fail "$name" "no line was added: $(cat "$out")"
        while IFS= read -r line; do
            # shellcheck disable=SC2053
            [[ -z $line || $line == $tick ]] || fail "$name" "added '$line', expected '$tick'"
        done <<<"$added"
    fi
done <<'EOF_CASES'
lines passed on, status kept|echo one; echo two >&2; exit 3|3|one\ntwo|
a quiet command gets a line|echo start; sleep 2.5; echo end|0|start\nend|  still running, [0-9]* s so far
CTest's running tests named|echo '      Start  7: web_page'; echo '      Start 12: wine.build'; echo ' 1/2 Test #12: wine.build ....   Passed'; sleep 2.5|0|      Start  7: web_page\n      Start 12: wine.build\n 1/2 Test #12: wine.build ....   Passed|  still running, [0-9]* s so far: web_page ([0-9]* s)
a line begun as a line is due is not cut|sleep 0.7; printf 'par'; sleep 0.6; echo 'tial'|0|partial|
the last line without its end|printf 'last'|0|last|
EOF_CASES

# quietly: the output goes to the log; a line with the time every while; the log's end on failure.
log=$scratch/q/build.log
TICK_SECONDS=1 "$source_dir/scripts/quietly" "$log" bash -c 'echo "[ 45%] Building"; sleep 1.8' >"$out" 2>&1
status=$?
((status == 0)) || fail "quietly, a long run" "status $status"
grep -q -x '  45%, [12] s so far' "$out" || fail "quietly, a long run" "no line with the time: $(cat "$out")"
grep -q -x '\[ 45%\] Building' "$log" || fail "quietly, a long run" "the output is not in the log"
grep -q 'Building' "$out" && fail "quietly, a long run" "the output was shown though it passed"
TICK_SECONDS=1 "$source_dir/scripts/quietly" "$log" bash -c 'echo "the reason"; exit 4' >"$out" 2>&1
status=$?
((status == 4)) || fail "quietly, a failure" "status $status, expected 4"
grep -q -x 'the reason' "$out" || fail "quietly, a failure" "the log's end not shown: $(cat "$out")"

((failures == 0)) && echo "ticking and quietly: every check passed"
((failures == 0))
