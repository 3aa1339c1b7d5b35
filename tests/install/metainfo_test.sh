#!/usr/bin/env bash
# The software-centre listing as it is in the source tree: appstreamcli finds nothing to remark,
# even pedantically, it names the licence and the desktop entry, and it points at no web address:
# the project publishes none, so a screenshot or home page there would lead nowhere.
# Usage: metainfo_test.sh METAINFO
set -uo pipefail
file=$1
failures=0
remarks=$(appstreamcli validate --no-net --pedantic "$file" 2>&1)
status=$?
if ((status != 0)) || grep -q -E '^[EWIP]: ' <<<"$remarks"; then
    echo "FAIL appstreamcli validate: $remarks" >&2
    failures=$((failures + 1))
fi
while IFS='|' read -r what pattern; do
    grep -q -E "$pattern" "$file" || {
        echo "FAIL metainfo $what: no line matches $pattern" >&2
        failures=$((failures + 1))
    }
done <<'EOF_CASES'
licence|<project_license>MIT</project_license>
desktop entry|<launchable type="desktop-id">verlet-toy.desktop</launchable>
EOF_CASES
if grep -n -E '[a-z]+://' "$file" >&2; then
    echo "FAIL metainfo: a web address, where the project publishes nothing" >&2
    failures=$((failures + 1))
fi
((failures == 0)) && echo "metainfo: every check passed"
((failures == 0))
