#!/usr/bin/env bash
# The Windows recorder's GIF and PNG under Wine, read back on Linux:
#   images.sh PREFIX VERLET_TOY_RECORD.exe WINE_IMAGECHECK
set -euo pipefail
export WINEPREFIX=$1
recorder=$2
check=$3
. "$(dirname "$0")/lib.sh"
trap 'finish; rm -rf "$work"' EXIT
work=$(mktemp -d)
unset DISPLAY

# giflib, libpng and zlib are inside the program: every DLL it loads is one Windows ships.
system32="$WINEPREFIX/drive_c/windows/system32"
dlls=$(x86_64-w64-mingw32-objdump -p "$recorder" | awk '/DLL Name:/ { print $3 }')
[[ -n "$dlls" ]] || fail "objdump found no imports in $recorder"
for dll in $dlls; do
    [[ -n $(find "$system32" -maxdepth 1 -iname "$dll" -print -quit) ]] ||
        fail "imports $dll, which Windows does not ship"
done
echo "ok: imports only Windows' own DLLs:" $dlls

# Each case: frames, then the names to write. Odd counts, so the PNG's frame is the GIF's last;
# the second run writes over the first's files, which a Windows rename does not do unasked.
cases=(
    "41 run.gif run.png run.csv"
    "5 run.gif run.png run.csv"
    "1 one.gif one.png one.csv"
)
for case in "${cases[@]}"; do
    read -r frames gif png trace <<<"$case"
    echo "case: --frames $frames --gif $gif --png $png --trace $trace"
    status=0
    said=$(cd "$work" && timeout 300 wine "$recorder" --frames "$frames" --gif "$gif" \
        --png "$png" --trace "$trace" 2>&1 | tr -d '\r') || status=$?
    [[ "$status" == 0 ]] || fail "--frames $frames: exit status $status: $said"
    [[ -z "$said" ]] || fail "--frames $frames said: $said"
    "$check" "$frames" "$work/$gif" "$work/$png" "$work/$trace" || fail "--frames $frames"
done
# Nothing but the outputs: no temporary left beside them.
left=$(cd "$work" && ls -A | sort | tr '\n' ' ')
[[ "$left" == "one.csv one.gif one.png run.csv run.gif run.png " ]] || fail "files left: $left"
echo "ok: only the outputs are left"
