#!/usr/bin/env bash
# The toy's console on Windows: console.sh PREFIX WINBUILD XWINDOWS
# Started on its own, as a double click in Explorer starts it (Wine's start gives a console
# program a console window of its own), only the toy's window shows: its console goes once the
# toy is up. From a command prompt both programs' --help prints there, speaks of Windows and
# fits 80 columns.
set -euo pipefail
export WINEPREFIX=$1
build=$2
xwindows=$3
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb

# Each mapped window as "CLASS<TAB>TITLE"; Wine's console windows belong to conhost.exe.
shown() { "$xwindows"; }

(cd "$build/app" && wine start verlet-toy.exe)
toy=
for ((i = 0; i < 600; i++)); do
    windows=$(shown)
    grep -q $'\tWindows BGI$' <<<"$windows" && toy=1 && break
    sleep 0.1
done
[[ -n $toy ]] || fail "the toy's window did not open; windows: $windows"
echo "ok: the toy's window opened"
# The console may show for a moment before the toy lets it go.
for ((i = 0; i < 100; i++)); do
    windows=$(shown)
    grep -q '^conhost' <<<"$windows" || break
    sleep 0.1
done
printf 'window: %s\n' "${windows//$'\t'/: }"
! grep -q '^conhost' <<<"$windows" || fail "a console window stays beside the toy"
grep -q $'\tWindows BGI$' <<<"$windows" || fail "the toy's window went"
sleep 2
windows=$(shown)
! grep -q '^conhost' <<<"$windows" || fail "a console window came back: $windows"
echo "ok: no console window beside the toy, two seconds on"
timeout 60 wineserver -k 2>/dev/null || true

# A program that stays in its console for comparison: the recorder, started the same way, has
# its console window while it runs (so the check above can see one).
(cd "$build/tools" && wine start verlet-toy-record.exe --frames 100000000 --trace nul)
seen=
for ((i = 0; i < 600; i++)); do
    grep -q '^conhost' <<<"$(shown)" && seen=1 && break
    sleep 0.1
done
[[ -n $seen ]] || fail "no console window for the recorder either: the check sees none"
echo "ok: the recorder, started the same way, shows its console window"
timeout 60 wineserver -k 2>/dev/null || true

for program in app/verlet-toy tools/verlet-toy-record; do
    name=${program#*/}
    help=$(cd "$build/${program%/*}" && timeout 300 wine cmd /c "$name.exe" --help | tr -d '\r')
    [[ $help == *"Usage: $name"* ]] || fail "$name --help from a command prompt: '$help'"
    width=$(awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }' <<<"$help")
    ((width <= 80)) || fail "$name --help is $width columns wide: $(awk 'length($0) > 80' <<<"$help")"
    for word in kill FIFO signal /dev/; do
        [[ $help != *"$word"* ]] || fail "$name --help on Windows speaks of '$word'"
    done
    echo "ok: $name --help prints in a command prompt, $width columns at most, of Windows only"
done
help=$(cd "$build/app" && timeout 300 wine cmd /c verlet-toy.exe --help | tr -d '\r')
for part in "--record FILE" "Ctrl-C" "window is closed"; do
    [[ $help == *"$part"* ]] || fail "the toy's --help does not name '$part'"
done
echo "ok: the toy's --help names --record, Ctrl-C and closing the window"
