#!/usr/bin/env bash
# The toy asks Windows for 1 ms timer ticks once its window is up, so that its 10 ms pauses
# last 10 ms and not a 15.6 ms tick: timer.sh PREFIX VERLET_TOY.exe
# Wine's Sleep is exact whatever the program asks, so the request itself is what can be seen:
# winmm's timeBeginPeriod among the imports, and the call traced by Wine's relay channel.
set -euo pipefail
export WINEPREFIX=$1
toy=$2
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb

imports=$(x86_64-w64-mingw32-objdump -p "$toy")
grep -q 'timeBeginPeriod' <<<"$imports" || fail "timeBeginPeriod is not among the imports"
echo "ok: imports winmm's timeBeginPeriod"

# Relay only the two winmm calls: a full relay trace runs to megabytes a second.
timeout 120 wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
    /d 'winmm.timeBeginPeriod;winmm.timeEndPeriod' /f >/dev/null 2>&1
trace=$(mktemp)
WINEDEBUG=-all,+relay wine "$toy" >/dev/null 2>"$trace" &
for ((i = 0; i < 600; i++)); do
    grep -q 'Ret  winmm.timeBeginPeriod() retval=00000000' "$trace" && break
    sleep 0.1
done
call=$(tr -d '\r' <"$trace" | grep -m1 'Call winmm.timeBeginPeriod' || true)
ret=$(tr -d '\r' <"$trace" | grep -m1 'Ret  winmm.timeBeginPeriod' || true)
rm -f "$trace"
timeout 120 wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true
[[ "$call" == *"timeBeginPeriod(00000001)"* ]] || fail "no call of timeBeginPeriod(1): '$call'"
[[ "$ret" == *"retval=00000000"* ]] || fail "timeBeginPeriod(1) failed: '$ret'"
echo "ok: $call"
