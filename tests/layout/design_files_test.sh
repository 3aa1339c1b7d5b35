#!/usr/bin/env bash
# Every tracked source file is named in docs/design.md's file lists, so the lists stay true as
# files come and go. A file counts as named when the lists give its name ("core.cpp"), its stem
# with a wildcard ("core.*"), or, for a test, its area ("vector" for vector_test.cpp).
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc=$top/docs/design.md
[ -f "$doc" ] || { echo "design_files: no $doc"; exit 1; }
cd "$top" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files)
else
    files=$(find . -type f -not -path './.git/*' | sed 's|^\./||')
fi
named() {
    local quoted
    quoted=$(printf '%s' "$1" | sed 's/[.[\*^$]/\\&/g')
    grep -qE "(^|[^A-Za-z0-9_])$quoted" "$doc"
}
missing=0
checked=0
while IFS= read -r f; do
    case $f in
    physics/* | kit/* | app/* | tools/* | shared/* | web/* | bench/* | fuzz/*.cpp | scripts/* | \
        cmake/* | packaging/*.cpp | tests/*) ;;
    *) continue ;;
    esac
    case $f in
    *.cpp | *.h | *.js | *.py | *.sh | *.cmake | scripts/*) ;;
    *) continue ;;
    esac
    base=${f##*/}
    stem=${base%.*}
    area=${stem%_test}
    area=${area%.test}
    checked=$((checked + 1))
    # A name counts where no letter, digit or underscore runs into it: page_main.cpp is not
    # main.cpp.
    named "$base" && continue
    named "$stem.*" && continue
    case $f in
    tests/*) grep -qw -e "$area" "$doc" && continue ;;
    esac
    echo "design_files: $f is not in docs/design.md's file lists"
    missing=$((missing + 1))
done <<<"$files"
if [ "$missing" -gt 0 ]; then
    echo "design_files: $missing of $checked files missing"
    exit 1
fi
echo "design_files: all $checked source files named"
