#!/usr/bin/env bash
# Runs the unit tests built for Windows under Wine: unit.sh PREFIX UNIT_TESTS.exe
set -euo pipefail
export WINEPREFIX=$1
. "$(dirname "$0")/lib.sh"
trap finish EXIT
start_xvfb
status=0
timeout 500 wine "$2" || status=$?
exit "$status"
