#!/usr/bin/env bash
# scripts/need as a normal user: what is installed passes silently, what is missing is named once
# each in one line that works as printed on a fresh machine (the package lists fetched first),
# and a name that would be an option is refused. Root runs it as nobody, so that nothing is
# installed. Usage: need_test.sh SOURCE_DIR
set -uo pipefail
need=$1/scripts/need
asuser=()
if [[ $(id -u) -eq 0 ]]; then
    asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # A checkout in root's home is closed to nobody: a copy anyone may run.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp "$need" "$scratch/need"
    chmod 755 "$scratch" "$scratch/need"
    need=$scratch/need
fi
failures=0
# case NAME WANTED_STATUS WANTED_STDERR ARGUMENT...
case_() {
    local name=$1 status=$2 want=$3 err got
    shift 3
    err=$("${asuser[@]}" "$need" "$@" 2>&1 >/dev/null)
    got=$?
    if [[ $got != "$status" || $err != "$want" ]]; then
        echo "FAIL $name: status $got, want $status; said '$err', want '$want'" >&2
        failures=$((failures + 1))
    fi
}
line="Missing packages; as root, run: apt-get update && apt-get install --no-install-recommends"
case_ installed 0 "" bash coreutils
case_ nothing 0 ""
case_ missing_once 1 "$line verlet-missing-a verlet-missing-b" \
    verlet-missing-a bash verlet-missing-b verlet-missing-a verlet-missing-b
case_ option 2 "need: --yes is not a package name (names do not start with -)" bash --yes
((failures == 0)) && echo "need: every case passed"
((failures == 0))
