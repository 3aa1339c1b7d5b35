#!/usr/bin/env bash
# The toy's window under Wine: window.sh PREFIX WINDOWS_BUILD XCHECK SHOT.ppm
# Windows reports the window's place, size and frame; the X side moves the pointer, looks at the
# picture and closes the window as a window manager would; the toy must then end with status 0.
set -euo pipefail
export WINEPREFIX=$1
build=$2
xcheck=$3
shot=$4
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb

expect() {  # expect WHAT ACTUAL WANTED
    [[ "$2" == "$3" ]] || fail "$1: got '$2', want '$3'"
    echo "ok: $1: $2"
}

out=$(mktemp)
err=$(mktemp)
wine "$build/app/verlet-toy.exe" >"$out" 2>"$err" &
toy=$!

facts=$(timeout 300 wine "$build/tests/wine/wine_probe.exe" window "Windows BGI" | tr -d '\r')
echo "$facts"
read -r _ outerx outery <<<"$(grep '^outer ' <<<"$facts")"
read -r _ x y w h <<<"$(grep '^client ' <<<"$facts")"
expect "outer top-left corner" "$outerx,$outery" "0,0"
expect "drawing area size" "${w}x$h" "800x600"
expect "frame" "$(grep '^caption ' <<<"$facts")" \
    "caption 1 sysmenu 1 minimize 1 maximize 0 sizing 0"
# The window class comes from the name the toy hands the kit, in Windows' style.
expect "window class" "$(grep '^class ' <<<"$facts")" "class VerletToyWindow"

radius=$(timeout 300 wine "$build/tests/wine/wine_probe.exe" radius | tr -d '\r')
# Near the centre the pull is weak and leads away from here, so the pile settles elsewhere.
"$xcheck" "Windows BGI" "$x" "$y" "$w" "$h" 320 360 "$radius" "$shot" ||
    fail "the picture under the pointer (screenshot: $shot)"

for ((i = 0; i < 600; i++)); do
    kill -0 "$toy" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$toy" 2>/dev/null && fail "the toy still runs a minute after the close request"
status=0
wait "$toy" || status=$?
expect "exit status after the close request" "$status" 0
# Wine itself may talk on stderr; the program's own output would be on stdout.
[[ -s "$err" ]] && { echo "stderr:"; cat "$err"; }
expect "standard output" "$(cat "$out")" ""
rm -f "$out" "$err"
