#!/usr/bin/env bash
# make package's .deb under lintian, Debian's own package checker: no error and no warning.
# Info and pedantic tags are printed for the reader and do not fail the test.
# Usage: lintian_test.sh BUILD CPACK
set -uo pipefail
build=$1 cpack=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian keeps caches of its own in the temporary folder; they go with the scratch one.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1
then
    echo "FAIL cpack: $(tail -20 "$scratch/cpack.log")" >&2
    exit 1
fi
debs=("$scratch"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL cpack: expected one .deb, found: ${debs[*]}" >&2
    exit 1
fi

# lintian's status is not enough: warnings leave it 0. Its tags are read instead.
tags=$(lintian --info --display-info --pedantic "${debs[0]}" 2>"$scratch/lintian.err")
status=$?
if ((status != 0 && status != 2)) || grep -q -v 'running with root privileges' "$scratch/lintian.err"
then
    echo "FAIL lintian did not run (status $status): $(cat "$scratch/lintian.err")" >&2
    exit 1
fi
[[ -n $tags ]] && echo "$tags"
bad=$(grep -E '^[EW]: ' <<<"$tags")
if [[ -n $bad ]]; then
    echo "FAIL lintian $(basename "${debs[0]}"): errors or warnings:" >&2
    echo "$bad" >&2
    exit 1
fi
echo "lintian $(basename "${debs[0]}"): no errors, no warnings"
