#!/usr/bin/env bash
# make uninstall takes away the folders make install made, into scratch folders only: every one
# of them once they are empty, above the prefix too, and never a folder that was there before or
# one that holds something the install did not put there. Usage: folders_test.sh SOURCE BUILD
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
source_dir=$1 build=$(realpath "$2")
scratch=$(realpath "$(mktemp -d)")
trap 'rm -rf "$scratch"' EXIT
log=$scratch/make.log
mkdir -p "$scratch/records"
record=$scratch/records/record.txt

domake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source_dir" -o build \
        BUILD="$build" INSTALL_RECORD="$record" "$@"
}

# Every path under the cases' folder, one a line: files and folders alike.
tree() { (cd "$scratch/t" && find . -mindepth 1 | sort); }

# name|what is there before|the prefixes installed to, in order, under t|what is done between
# the installs and make uninstall|what is left under t afterwards, as paths one a line ('\n')
while IFS='|' read -r name before prefixes between left; do
    rm -rf "$scratch/t" "$record"
    mkdir -p "$scratch/t"
    (cd "$scratch/t" && eval "$before")
    for prefix in $prefixes; do
        domake install PREFIX="$scratch/t/$prefix" >"$log" 2>&1 ||
            fail "$name" "make install to $prefix failed: $(tail -5 "$log")"
    done
    (cd "$scratch/t" && eval "$between")
    domake uninstall >"$log" 2>&1 || fail "$name" "make uninstall failed: $(cat "$log")"
    printf -v left '%b' "$left"
    [[ $(tree) == "$left" ]] || fail "$name" "left behind:
$(diff <(echo "$left") <(tree))"
    [[ ! -e $record ]] || fail "$name" "the record is still there"
done <<'EOF_CASES'
a new prefix|:|p|:|
a new prefix two folders down|:|a/b/p|:|
an existing prefix with folders of its own|mkdir -p p/bin p/share/man/man1; echo mine >p/share/mine.txt|p|:|./p\n./p/bin\n./p/share\n./p/share/man\n./p/share/man/man1\n./p/share/mine.txt
a file put in a folder the install made|:|p|echo mine >p/share/icons/hicolor/16x16/apps/other.png|./p\n./p/share\n./p/share/icons\n./p/share/icons/hicolor\n./p/share/icons/hicolor/16x16\n./p/share/icons/hicolor/16x16/apps\n./p/share/icons/hicolor/16x16/apps/other.png
the same prefix installed twice|:|p p|:|
two prefixes under a folder the first made|:|new/a new/b|:|
an install recorded before folders were|:|p|sed -i -e '1s/ 2$/ 1/' -e '/^folder /d' "$record"|./p\n./p/bin\n./p/share\n./p/share/applications\n./p/share/doc\n./p/share/doc/verlet-toy\n./p/share/icons\n./p/share/icons/hicolor\n./p/share/icons/hicolor/128x128\n./p/share/icons/hicolor/128x128/apps\n./p/share/icons/hicolor/16x16\n./p/share/icons/hicolor/16x16/apps\n./p/share/icons/hicolor/24x24\n./p/share/icons/hicolor/24x24/apps\n./p/share/icons/hicolor/256x256\n./p/share/icons/hicolor/256x256/apps\n./p/share/icons/hicolor/32x32\n./p/share/icons/hicolor/32x32/apps\n./p/share/icons/hicolor/48x48\n./p/share/icons/hicolor/48x48/apps\n./p/share/icons/hicolor/64x64\n./p/share/icons/hicolor/64x64/apps\n./p/share/icons/hicolor/scalable\n./p/share/icons/hicolor/scalable/apps\n./p/share/man\n./p/share/man/man1\n./p/share/metainfo
EOF_CASES

# The folder that gained a file is named once, and no folder above it.
rm -rf "$scratch/t" "$record"
mkdir -p "$scratch/t"
name="the kept folder named"
if domake install PREFIX="$scratch/t/p" >"$log" 2>&1; then
    echo mine >"$scratch/t/p/share/man/other"
    domake uninstall >"$log" 2>&1 || fail "$name" "make uninstall failed: $(cat "$log")"
    [[ $(grep '^-- Kept: ' "$log") == "-- Kept: $scratch/t/p/share/man/, which is not empty" ]] ||
        fail "$name" "expected one line for share/man: $(grep '^-- Kept' "$log")"
else
    fail "$name" "make install failed: $(tail -5 "$log")"
fi

# A record naming a folder the install could not have made is refused whole: nothing removed.
rm -rf "$scratch/t" "$record"
mkdir -p "$scratch/t/empty"
name="a folder line out of the prefix"
if domake install PREFIX="$scratch/t/p" >"$log" 2>&1; then
    sed -i "2a folder $scratch/t/empty" "$record"
    installed=$(tree)
    domake uninstall >"$log" 2>&1 && fail "$name" "make uninstall succeeded"
    grep -q "^uninstall: refused, nothing removed: .* line 3: .*empty is not a folder" "$log" ||
        fail "$name" "no line names the folder: $(cat "$log")"
    [[ $(tree) == "$installed" ]] || fail "$name" "something was removed: $(diff <(echo "$installed") <(tree))"
else
    fail "$name" "make install failed: $(tail -5 "$log")"
fi

((failures == 0)) && echo "make uninstall and the folders: every check passed"
((failures == 0))
