#!/usr/bin/env bash
# F11 and Esc in the toy's window under Wine, on a screen of 1920x1080:
#   fullscreen.sh PREFIX WINDOWS_BUILD KEYCHECK SHOT.ppm
# F11 fills the screen without a frame, the picture as large as its shape allows with a grey
# wall each side and circle 0 unbroken on the pointer; Esc gives back the framed window of
# 800x600 and the toy plays on; a second Esc ends it with status 0.
set -euo pipefail
export WINEPREFIX=$1
build=$2
keycheck=$3
shot=$4
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb 1920x1080

expect() {  # expect WHAT ACTUAL WANTED
    [[ "$2" == "$3" ]] || fail "$1: got '$2', want '$3'"
    echo "ok: $1: $2"
}

probe() {
    timeout 300 wine "$build/tests/wine/wine_probe.exe" window "Windows BGI" | tr -d '\r'
}

out=$(mktemp)
err=$(mktemp)
wine "$build/app/verlet-toy.exe" >"$out" 2>"$err" &
toy=$!

before=$(probe)
read -r _ x y w h <<<"$(grep '^client ' <<<"$before")"
expect "drawing area size" "${w}x$h" "800x600"
radius=$(timeout 300 wine "$build/tests/wine/wine_probe.exe" radius | tr -d '\r')
"$keycheck" fill "Windows BGI" "$x" "$y" "$w" "$h" "$radius" "$shot" ||
    fail "F11 and Esc (screenshot of the full screen: $shot)"

after=$(probe)
expect "the window after Esc" "$(grep '^client ' <<<"$after")" "client $x $y 800 600"
expect "its frame after Esc" "$(grep '^caption ' <<<"$after")" \
    "caption 1 sysmenu 1 minimize 1 maximize 0 sizing 0"
kill -0 "$toy" 2>/dev/null || fail "the first Esc ended the toy"

"$keycheck" type "Windows BGI" Escape || fail "typing the second Esc"
for ((i = 0; i < 600; i++)); do
    kill -0 "$toy" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$toy" 2>/dev/null && fail "the toy still runs a minute after the second Esc"
status=0
wait "$toy" || status=$?
expect "exit status after the second Esc" "$status" 0
[[ -s "$err" ]] && { echo "stderr:"; cat "$err"; }
expect "standard output" "$(cat "$out")" ""
rm -f "$out" "$err"
