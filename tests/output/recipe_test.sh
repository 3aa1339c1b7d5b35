#!/usr/bin/env bash
# make test's own output, in a scratch copy of the Makefile and scripts with stand-ins for the
# packages, the builds, CTest, the fuzzers and the sanitized suites: no "Entering directory"
# line from the builds it starts, a build's output only when it fails, CTest's lines with its
# closing line, the note of a test that needed its second run after them, and a failed status
# whenever CTest fails. Usage: recipe_test.sh SOURCE
set -uo pipefail
source_dir=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL $1: $2" >&2
    failures=$((failures + 1))
}
tree=$scratch/tree
mkdir -p "$tree/scripts" "$scratch/bin" "$tree/tests/web/node_modules"
cp "$source_dir/Makefile" "$tree/"
cp "$source_dir"/scripts/{as-owner,labelled,quietly,ticking} "$tree/scripts/"
# The packages are there, and the steps after CTest say that they ran.
printf '#!/bin/sh\n' >"$tree/scripts/need"
printf '#!/bin/sh\necho "the fuzzers ran"\n' >"$tree/scripts/fuzz"
printf '#!/bin/sh\necho "the sanitized suites ran"\n' >"$tree/scripts/sanitized-tests"
printf '#!/bin/sh\n' >"$tree/scripts/deb-sources"
chmod +x "$tree"/scripts/*
touch "$tree/tests/web/package-lock.json" "$tree/tests/web/node_modules/.package-lock.json"
# cmake: a configure says nothing; a build runs a make of its own in a sub-folder, as CMake's
# makefiles do, and prints a build's lines, failing when FAKE_BUILD_FAILS names its folder.
mkdir -p "$scratch/sub"
printf 'all:\n\t@echo "[ 50%%] Building CXX object x.o"\n' >"$scratch/sub/Makefile"
cat >"$scratch/bin/cmake" <<EOF_CMAKE
#!/bin/bash
[[ \$1 == --build ]] || exit 0
make -C "$scratch/sub"
[[ \$2 != "\${FAKE_BUILD_FAILS:-}" ]] || { echo "the compiler's reason"; exit 1; }
EOF_CMAKE
cp "$scratch/bin/cmake" "$scratch/bin/emcmake"
# ctest: -N lists nothing unlabelled; a run names a test, leaves it a note and ends as CTest does.
cat >"$scratch/bin/ctest" <<'EOF_CTEST'
#!/bin/bash
for a; do [[ $a == -N ]] && exit 0; done
echo "        Start 1: web_page"
mkdir -p build/test-notes
echo "web_page passed only on its second run; the first run's output: there" >build/test-notes/web_page.txt
echo "1/1 Test #1: web_page .........   Passed    3.00 sec"
echo
echo "${FAKE_CTEST_LINE:-100% tests passed, 0 tests failed out of 1}"
exit "${FAKE_CTEST_STATUS:-0}"
EOF_CTEST
chmod +x "$scratch/bin/"*

# name|CTest's status|the folder whose build fails|the status expected|lines expected in order,
# '\n' between|a pattern no line may match
while IFS='|' read -r name ctest broken status want never; do
    rm -rf "$tree/build" "$tree/build-web"
    (cd "$tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$scratch/bin:$PATH" \
        FAKE_CTEST_STATUS="$ctest" FAKE_BUILD_FAILS="$broken" \
        FAKE_CTEST_LINE="$([[ $ctest == 0 ]] || echo '0% tests passed, 1 tests failed out of 1')" \
        make test) >"$scratch/out" 2>&1
    got=$?
    ((got == status)) || fail "$name" "make test ended with $got, expected $status: $(cat "$scratch/out")"
    printf -v want '%b' "$want"
    # Each expected line, in order.
    rest=$(cat "$scratch/out")
    while IFS= read -r line; do
        if ! grep -q -x -F -e "$line" <<<"$rest"; then
            fail "$name" "no line '$line' (in order) in: $(cat "$scratch/out")"
            break
        fi
        rest=$(sed -n "/^$(sed 's/[][\/.*^$]/\\&/g' <<<"$line")\$/,\$p" <<<"$rest" | tail -n +2)
    done <<<"$want"
    if grep -E -e "$never" "$scratch/out" >/dev/null; then
        fail "$name" "a line matches '$never': $(grep -E -e "$never" "$scratch/out")"
    fi
done <<'EOF_CASES'
all passes|0||0|Building the programs and the tests in build/ (the first time several minutes)\n1/1 Test #1: web_page .........   Passed    3.00 sec\n100% tests passed, 0 tests failed out of 1\nweb_page passed only on its second run; the first run's output: there\nthe fuzzers ran\nthe sanitized suites ran|Entering directory|Leaving directory|is up to date|Building CXX
CTest fails|8||2|0% tests passed, 1 tests failed out of 1\nweb_page passed only on its second run; the first run's output: there|Entering directory|is up to date|the fuzzers ran
the build fails|0|build|2|[ 50%] Building CXX object x.o\nthe compiler's reason|Entering directory|Start 1
EOF_CASES
((failures == 0)) && echo "make test's output: every check passed"
((failures == 0))
