#!/usr/bin/env bash
# make install and make uninstall through make itself, into scratch folders only: PREFIX and
# DESTDIR holding what a shell would run or choke on are taken as the literal paths they name;
# only an install that is not staged is recorded, and make uninstall removes exactly its files,
# never a staged install's nor anything at the PREFIX a staged install named.
# Usage: make_test.sh SOURCE BUILD
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
source_dir=$1 build=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

files=$installed_files

# make as a user types it, values as command-line variables; the build is left as it is (-o),
# and the test runner's own make settings stay out of it.
domake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source_dir" -o build \
        BUILD="$build" INSTALL_RECORD="$scratch/record.txt" "$@"
}

# Each file under a folder, by its whole path, one a line, sorted.
listed() { find "$1" -type f 2>/dev/null | sort; }

# The files of one install into TOP (DESTDIR and PREFIX), sorted.
want() { while IFS= read -r file; do printf '%s/%s\n' "$1" "$file"; done <<<"$files" | sort; }

# Values with a command substitution, backticks, a double and a single quote, a semicolon and
# spaces. make turns $$ into $, so the paths hold $(...) literally. Had a shell run any of them,
# it would have made a file named ran-* in the scratch folder.
ran=$scratch/ran
# name|PREFIX as typed|DESTDIR as typed|the prefix as a path|the stage as a path
while IFS='|' read -r name prefix destdir wantprefix wantdest; do
    log=$scratch/make.log
    rm -rf "$scratch/t"
    mkdir -p "$scratch/t"
    if ! domake install PREFIX="$prefix" DESTDIR="$destdir" >"$log" 2>&1; then
        fail "$name" "make install failed: $(tail -5 "$log")"
        continue
    fi
    made=$(ls -d "$ran"* 2>/dev/null)
    [[ -z $made ]] || fail "$name" "a shell ran part of a value: $made"
    rm -f "$ran"*
    found=$(listed "$scratch/t")
    expected=$(want "$wantdest$wantprefix")
    [[ $found == "$expected" ]] || fail "$name" "files differ from the literal path:
$(diff <(echo "$expected") <(echo "$found"))"
done <<EOF_CASES
command substitution in PREFIX, staged|/opt/p\$\$(touch $ran-1)|$scratch/t/stage|/opt/p\$(touch $ran-1)|$scratch/t/stage
backticks in PREFIX, staged|/opt/\`touch $ran-2\`x|$scratch/t/stage|/opt/\`touch $ran-2\`x|$scratch/t/stage
double quote and spaces in PREFIX, staged|/opt/a "b" c|$scratch/t/stage|/opt/a "b" c|$scratch/t/stage
single quote and a semicolon in PREFIX, staged|/opt/it's;touch $ran-3;|$scratch/t/stage|/opt/it's;touch $ran-3;|$scratch/t/stage
command substitution in DESTDIR|/usr|$scratch/t/s\$\$(touch $ran-4)|/usr|$scratch/t/s\$(touch $ran-4)
backticks, quotes and spaces in DESTDIR|/usr|$scratch/t/a \`touch $ran-5\` "q" 'r'|/usr|$scratch/t/a \`touch $ran-5\` "q" 'r'
all of it in a real install's PREFIX|$scratch/t/r \$\$(touch $ran-6) \`touch $ran-7\` "q" 'r'||$scratch/t/r \$(touch $ran-6) \`touch $ran-7\` "q" 'r'|
EOF_CASES
rm -rf "$scratch/t" "$scratch/record.txt"

# A real install, then a staged one at the same PREFIX: the record is the real install's, and
# make uninstall removes its files and leaves the stage alone.
real=$scratch/real
stage=$scratch/stage
log=$scratch/make.log
if domake install PREFIX="$real" >"$log" 2>&1; then
    recorded=$(sed -n 's/^[0-9a-f]\{64\}  //p' "$scratch/record.txt" 2>/dev/null | sort)
    [[ $recorded == "$(want "$real")" ]] || fail "record of a real install" "it lists:
$recorded"
    cp "$scratch/record.txt" "$scratch/record.before" 2>/dev/null
    domake install PREFIX="$real" DESTDIR="$stage" >"$log" 2>&1 ||
        fail "staged install after a real one" "make install failed: $(tail -5 "$log")"
    cmp -s "$scratch/record.txt" "$scratch/record.before" ||
        fail "staged install after a real one" "the real install's record changed"
    domake uninstall >"$log" 2>&1 || fail "uninstall" "make uninstall failed: $(tail -5 "$log")"
    left=$(listed "$real")
    [[ -z $left ]] || fail "uninstall" "files of the real install left: $left"
    [[ $(listed "$stage") == "$(want "$stage$real")" ]] ||
        fail "uninstall" "the stage lost files: $(listed "$stage")"
    [[ ! -e $scratch/record.txt ]] || fail "uninstall" "the record is still there"
else
    fail "real install" "make install failed: $(tail -5 "$log")"
fi
rm -rf "$real" "$stage"

# Files at a PREFIX that another installer put in, say the package's, and a staged install
# naming that PREFIX: make uninstall has no record, removes nothing and says so.
packaged=$scratch/packaged
while IFS= read -r file; do
    mkdir -p "$(dirname "$packaged/$file")"
    echo "the package's copy" >"$packaged/$file"
done <<<"$files"
if domake install PREFIX="$packaged" DESTDIR="$stage" >"$log" 2>&1; then
    [[ ! -e $scratch/record.txt ]] || fail "staged install" "it wrote a record: $(cat "$scratch/record.txt")"
    domake uninstall >"$log" 2>&1 || fail "uninstall after a staged install" "failed: $(cat "$log")"
    [[ $(listed "$packaged") == "$(want "$packaged")" ]] ||
        fail "uninstall after a staged install" "files at PREFIX removed: $(listed "$packaged")"
    [[ $(listed "$stage") == "$(want "$stage$packaged")" ]] ||
        fail "uninstall after a staged install" "the stage lost files: $(listed "$stage")"
    grep -q 'nothing to remove' "$log" ||
        fail "uninstall after a staged install" "it did not say there was nothing: $(cat "$log")"
else
    fail "staged install" "make install failed: $(tail -5 "$log")"
fi

((failures == 0)) && echo "make install and uninstall: every check passed"
((failures == 0))
