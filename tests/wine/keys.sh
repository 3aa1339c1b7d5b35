#!/usr/bin/env bash
# The keys in the toy's window under Wine, and its recording replayed on Linux:
#   keys.sh PREFIX WINDOWS_BUILD KEYCHECK RECORDER TOY SCRATCH
# The toy records into SCRATCH/s.txt while the X side plays it with two restarts, a pause and
# three steps, then closes it while paused; the Linux recorder's last frame of the file must be
# the screenshot pixel for pixel, and the Linux toy's --replay of it, placing Windows' scene,
# must end on and hold that frame.
set -euo pipefail
export WINEPREFIX=$1
build=$2
keycheck=$3
recorder=$4
linuxtoy=$5
scratch=$6
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb

expect() {  # expect WHAT ACTUAL WANTED
    [[ "$2" == "$3" ]] || fail "$1: got '$2', want '$3'"
    echo "ok: $1: $2"
}

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
wine "$build/app/verlet-toy.exe" --record s.txt >out.txt 2>err.txt &
toy=$!

facts=$(timeout 300 wine "$build/tests/wine/wine_probe.exe" window "Windows BGI" | tr -d '\r')
read -r _ x y w h <<<"$(grep '^client ' <<<"$facts")"
"$keycheck" play "Windows BGI" "$x" "$y" "$w" "$h" shot.ppm || fail "playing with the keys"

for ((i = 0; i < 600; i++)); do
    kill -0 "$toy" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$toy" 2>/dev/null && fail "the toy still runs a minute after the close request"
status=0
wait "$toy" || status=$?
expect "exit status after the close request" "$status" 0
expect "the scene the file names" "$(head -n 1 s.txt | tr -d '\r')" "SCENE msvcrt"
expect "restarts in the file" "$(grep -c '^RESTART ' s.txt)" 2
"$recorder" --pointer s.txt --png last.png || fail "the Linux recorder refused the file"
"$keycheck" same shot.ppm last.png || fail "the Linux replay is not what the window showed"

"$linuxtoy" --replay s.txt >replay-out.txt 2>replay-err.txt &
replay=$!
# The replay's title says it has ended once it holds the last frame.
"$keycheck" holds $'Windows BGI \xe2\x80\x94 the end of s.txt' last.png || fail "the Linux toy's --replay of the file"
status=0
wait "$replay" || status=$?
expect "the replay's exit status after the close request" "$status" 0
expect "the replay's standard error" "$(cat replay-err.txt)" ""
