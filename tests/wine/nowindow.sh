#!/usr/bin/env bash
# Without a display Wine cannot open the window: the toy says why in one line and ends with
# status 1. nowindow.sh PREFIX VERLET_TOY.exe
set -euo pipefail
export WINEPREFIX=$1
. "$(dirname "$0")/lib.sh"
trap finish EXIT
unset DISPLAY

err=$(mktemp)
status=0
timeout 300 wine "$2" >/dev/null 2>"$err" || status=$?
# The Windows C library ends console lines with CR LF.
mapfile -t lines < <(tr -d '\r' <"$err")
rm -f "$err"
printf 'stderr: %s\n' "${lines[@]}"
ok=1
[[ "$status" == 1 ]] || { echo "FAIL: exit status $status, want 1" >&2; ok=0; }
[[ ${#lines[@]} == 1 ]] || { echo "FAIL: ${#lines[@]} lines on stderr, want 1" >&2; ok=0; }
[[ "${lines[0]:-}" == "Error: "?* && "${lines[0]}" != *"no current window"* ]] ||
    { echo "FAIL: the line should give the reason the window did not open" >&2; ok=0; }
((ok))
