#!/usr/bin/env bash
# make install with a PREFIX, DESTDIR or record that it cannot take literally or cannot record,
# into scratch folders only: each is refused before the first file goes in, with one line that
# names what is wrong, a failed status, nothing installed, no folder made, and the last record as
# it was. Usage: prefix_test.sh SOURCE BUILD
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
source_dir=$1 build=$(realpath "$2")
scratch=$(realpath "$(mktemp -d)")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
log=$scratch/make.log
mkdir -p "$scratch/records"
record=$scratch/records/record.txt

# make as a user types it; the build is left as it is (-o).
domake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source_dir" -o build \
        BUILD="$build" "$@"
}

# Every path under the cases' folder, one a line: files and folders alike.
tree() { (cd "$scratch/t" && find . -mindepth 1 | sort); }

# A good install first, whose record each refusal must leave as it was.
if ! domake install PREFIX="$scratch/good" INSTALL_RECORD="$record" >"$log" 2>&1; then
    fail "the good install" "make install failed: $(tail -5 "$log")"
fi
cp "$record" "$scratch/record.before"

# name|setup in the cases' folder t|PREFIX|DESTDIR|INSTALL_RECORD, empty for the usual one|
# what the line names. Values are read with printf's %b, so \t is a tab, \n a line break and
# \\ one backslash.
while IFS='|' read -r name setup prefix destdir where names; do
    rm -rf "$scratch/t"
    mkdir -p "$scratch/t"
    (cd "$scratch/t" && eval "$setup")
    printf -v prefix '%b' "$prefix"
    printf -v destdir '%b' "$destdir"
    before=$(tree)
    domake install PREFIX="$prefix" DESTDIR="$destdir" INSTALL_RECORD="${where:-$record}" \
        >"$log" 2>&1
    status=$?
    ((status != 0)) || fail "$name" "make install succeeded: $(tail -5 "$log")"
    said=$(grep -v '^make: \*\*\* ' "$log")
    [[ $(wc -l <<<"$said") == 1 && $said == "install: "*"; nothing installed" ]] ||
        fail "$name" "expected one line ending 'nothing installed', got: $said"
    [[ $said == *"$names"* ]] || fail "$name" "the line does not name '$names': $said"
    [[ $(tree) == "$before" ]] || fail "$name" "something was made: $(diff <(echo "$before") <(tree))"
    [[ ! -e $scratch/esc ]] || fail "$name" "a folder was made out of the scratch folder's cases"
    cmp -s "$record" "$scratch/record.before" || fail "$name" "the last record changed"
    [[ -z $(find "$scratch/records" -mindepth 1 -not -name record.txt) ]] ||
        fail "$name" "a new record was left: $(ls "$scratch/records")"
done <<EOF_CASES
a tab in PREFIX|:|$scratch/t/a\tb||| a tab
a tab in PREFIX through a link|mkdir "a\$(printf '\t')b"; ln -s "a\$(printf '\t')b" link|$scratch/t/link/p||| a tab
a line break in PREFIX|:|$scratch/t/a\nb||| a line break
a backslash in PREFIX|:|$scratch/t/q\\\\..\\\\..\\\\esc|||backslash
a backslash in DESTDIR, staged|:|/usr|$scratch/t/q\\\\..\\\\..\\\\esc||backslash
an empty PREFIX, staged (never the default prefix)|:||$scratch/t/stage||PREFIX is empty
'..' out of a folder it would make|:|$scratch/t/new/../p|||out of $scratch/t/new,
a file where a folder goes|mkdir p; echo "not a folder" >p/bin|$scratch/t/p|||$scratch/t/p/bin is not a folder
a file as PREFIX|echo "not a folder" >p|$scratch/t/p|||$scratch/t/p is not a folder
no folder for the record|:|$scratch/t/p||$scratch/t/none/record.txt|$scratch/t/none, which is not a folder
a folder as the record|mkdir rec|$scratch/t/p||$scratch/t/rec|$scratch/t/rec is not a file
EOF_CASES

# A folder the user may not write in, as a normal user only: root may write in any.
if (($(id -u) != 0)); then
    rm -rf "$scratch/t"
    mkdir -p "$scratch/t/locked"
    chmod 555 "$scratch/t/locked"
    domake install PREFIX="$scratch/t/locked/p" INSTALL_RECORD="$record" >"$log" 2>&1 &&
        fail "a folder the user cannot write in" "make install succeeded"
    grep -q -x -F "install: cannot write in $scratch/t/locked; nothing installed" "$log" ||
        fail "a folder the user cannot write in" "no line names it: $(cat "$log")"
fi

((failures == 0)) && echo "make install refusals: every check passed"
((failures == 0))
