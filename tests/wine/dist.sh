#!/usr/bin/env bash
# make windows-dist's zip: exactly its files, both programs stripped with their icon and version
# resources, and the programs from the zip run under Wine.
# dist.sh PREFIX SOURCE_DIR WINBUILD
set -euo pipefail
export WINEPREFIX=$1
source_dir=$2 winbuild=$3
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'finish; rm -rf "$work"' EXIT
unset DISPLAY

version=$(sed -n '1s/^verlet-toy (\([^)]*\)).*/\1/p' "$source_dir/packaging/debian/changelog")
name=verlet-toy-$version-windows-x86_64
zip=$("$source_dir/scripts/windows-dist" "$winbuild") || fail "scripts/windows-dist failed"
[[ $zip == "$(cd "$winbuild" && pwd)/$name.zip" && -f $zip ]] || fail "zip at '$zip', want $name.zip"

found=$(unzip -Z1 "$zip" | sort)
want=$(printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" \
    "$name/verlet-toy-record.exe" "$name/verlet-toy.exe" | sort)
[[ $found == "$want" ]] || fail "zip contents differ: $(diff <(echo "$want") <(echo "$found"))"
unzip -q "$zip" -d "$work"
dist=$work/$name
grep -q 'MIT License' "$dist/LICENSE.txt" || fail "LICENSE.txt is not the licence"
[[ $(head -c 200 "$dist/README.txt") == *$'\r\n'* ]] || fail "README.txt has no Windows line ends"
# What a Windows user needs first: the warning an unsigned program gets, and the options.
for part in "Windows protected your PC" "Run anyway" "--record" "--replay" "Ctrl-C"; do
    grep -q -F -e "$part" "$dist/README.txt" || fail "README.txt does not say '$part'"
done
echo "ok: $name.zip holds the two programs, LICENSE.txt and README.txt"

for program in verlet-toy verlet-toy-record; do
    exe=$dist/$program.exe
    headers=$(x86_64-w64-mingw32-objdump -h "$exe")
    ! grep -q -E '\.debug_|\.stab' <<<"$headers" || fail "$program.exe is not stripped"
    # The resource directory's types, as objdump numbers them: 3 the icon's images, 14 the icon
    # group that names them, 16 the version.
    types=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/The .rsrc Resource Directory/,$p' |
        grep -E '^[0-9a-f]+   Entry: ID:' | awk '{print $4}')
    while IFS='|' read -r id what; do
        grep -q -x -F "$id," <<<"$types" || fail "$program.exe has no $what resource"
    done <<'EOF_TYPES'
0x000003|icon image
0x00000e|icon group
0x000010|version
EOF_TYPES
    # Version strings are UTF-16 in the file.
    strings -e l "$exe" | grep -q -x -F "$version" || fail "$program.exe names no version $version"
    strings -e l "$exe" | grep -q -x -F "$program.exe" || fail "$program.exe names no file name"
    echo "ok: $program.exe is stripped, with icon and version $version"
done

said=$(timeout 300 wine "$dist/verlet-toy-record.exe" --version | tr -d '\r')
[[ $said == "verlet-toy-record $version" ]] || fail "recorder --version said '$said'"
(cd "$work" && timeout 300 wine "$dist/verlet-toy-record.exe" --frames 5 --png out.png) ||
    fail "the zip's recorder could not record"
file -b "$work/out.png" | grep -q 'PNG image data, 800 x 600' || fail "no 800x600 PNG recorded"
status=0
timeout 300 wine "$dist/verlet-toy.exe" >/dev/null 2>&1 || status=$?
[[ $status == 1 ]] || fail "the zip's toy without a display: status $status, want 1"
echo "ok: the zip's recorder records and the toy runs under Wine"
