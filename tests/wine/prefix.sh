#!/usr/bin/env bash
# Makes the Wine prefix that the other Wine tests share: prefix.sh PREFIX
set -euo pipefail
export WINEPREFIX=$1
. "$(dirname "$0")/lib.sh"

[[ -f "$WINEPREFIX/.verlet-ready" ]] && exit 0
# A prefix left half made by an interrupted run starts over.
rm -rf "$WINEPREFIX"
trap finish EXIT
start_xvfb
timeout 500 wine wineboot -i
# A crash should fail the test, not wait for someone to dismiss a dialog.
timeout 120 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null
timeout 120 wineserver -w
touch "$WINEPREFIX/.verlet-ready"
echo "Wine prefix ready in $WINEPREFIX"
