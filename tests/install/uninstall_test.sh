#!/usr/bin/env bash
# make uninstall after the record of installed files was tampered with, into scratch folders
# only, HOME among them: each way of tampering, and a failed install after a good one. In every
# case make uninstall removes nothing but the files the project installed, as they were
# installed, and a record that another user could have written removes nothing at all.
# Usage: uninstall_test.sh SOURCE BUILD
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
source_dir=$1 build=$(realpath "$2")
scratch=$(realpath "$(mktemp -d)")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
export HOME=$scratch/home
files=$installed_files
log=$scratch/make.log

# make as a user types it; the record lives in a folder of its own, as a build folder would.
domake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source_dir" -o build \
        BUILD="$build" INSTALL_RECORD="$scratch/records/record.txt" "$@"
}

# Each file under a folder, by its whole path, one a line, sorted.
listed() { find "$1" -type f 2>/dev/null | sort; }
# The files of one install under TOP, sorted.
want() { while IFS= read -r file; do printf '%s/%s\n' "$1" "$file"; done <<<"$files" | sort; }

# A fresh home holding a file of the user's own, a copy of the install's files under its own
# prefix-like folders, and a fresh install under the scratch prefix.
prefix=$scratch/pfx
setup() {
    rm -rf "$HOME" "$prefix" "$scratch/records"
    mkdir -p "$HOME" "$scratch/records"
    chmod 755 "$scratch/records"
    echo "the user's own" >"$HOME/other.txt"
    domake install PREFIX="$prefix" >"$log" 2>&1 || {
        fail "$1" "make install failed: $(tail -5 "$log")"
        return 1
    }
    # What a record could name outside the prefix: the same bytes as installed, in HOME.
    cp -a "$prefix/." "$HOME/"
}

record=$scratch/records/record.txt
sumof() { sha256sum <"$1" | cut -d' ' -f1; }

# name|how the record or the tree is tampered with|whether make uninstall may succeed|what must
# stay besides the home's files: "all" the install's files, "doc" those under share/doc, which
# leads outside, "changed" the changed file, "home" nothing more
while IFS='|' read -r name tamper succeeds stays; do
    setup "$name" || continue
    eval "$tamper"
    before_home=$(listed "$HOME")
    domake uninstall >"$log" 2>&1
    status=$?
    if [[ $succeeds == yes ]]; then
        ((status == 0)) || fail "$name" "make uninstall failed: $(cat "$log")"
    else
        ((status != 0)) || fail "$name" "make uninstall succeeded: $(cat "$log")"
        errors=$(grep -c '^uninstall: ' "$log")
        ((errors >= 1)) || fail "$name" "no line says why: $(cat "$log")"
    fi
    [[ $(listed "$HOME") == "$before_home" ]] ||
        fail "$name" "files outside the prefix removed: $(diff <(echo "$before_home") <(listed "$HOME"))"
    case $stays in
    all)
        [[ $(listed "$prefix") == "$(want "$prefix")" ]] ||
            fail "$name" "installed files removed though the record was refused: $(listed "$prefix")"
        [[ -e $record ]] || fail "$name" "the refused record was removed"
        ;;
    doc)
        [[ -z $(find "$prefix" -type f -not -path "$prefix/share/doc/*" 2>/dev/null) ]] ||
            fail "$name" "installed files left: $(listed "$prefix")"
        ;;
    changed)
        [[ $(listed "$prefix") == "$prefix/bin/verlet-toy" ]] ||
            fail "$name" "expected only the changed file left: $(listed "$prefix")"
        ;;
    home)
        [[ -z $(listed "$prefix") ]] || fail "$name" "installed files left: $(listed "$prefix")"
        ;;
    esac
done <<'EOF_CASES'
a path outside appended|echo "$HOME/other.txt" >>"$record"|no|all
a path outside with its checksum|echo "$(sumof "$HOME/other.txt")  $HOME/other.txt" >>"$record"|no|all
a listed path moved outside|sed -i "s#  $prefix/bin/verlet-toy\$#  $HOME/bin/verlet-toy#" "$record"|no|all
a prefix line climbing out|sed -i "s#^prefix .*#prefix $prefix/../home#" "$record"|no|all
a prefix line that is not whole|sed -i "s#^prefix .*#prefix pfx#" "$record"|no|all
a second prefix naming a file not installed|printf 'prefix %s\n%s  %s\n' "$HOME" "$(sumof "$HOME/other.txt")" "$HOME/other.txt" >>"$record"|no|all
the record writable by others|chmod 666 "$record"|no|all
the record's folder writable by others|chmod 777 "$scratch/records"|no|all
the record a symbolic link|mv "$record" "$record.real"; ln -s "$record.real" "$record"|no|all
a folder on the way a link out of the prefix|rm -rf "$prefix/share/doc"; ln -s "$HOME/share/doc" "$prefix/share/doc"|no|doc
an installed file changed since|echo changed >"$prefix/bin/verlet-toy"; echo changed >"$HOME/bin/verlet-toy"|no|changed
untouched|:|yes|home
EOF_CASES

# A record written by another user removes nothing, even when every line is sound.
if (($(id -u) == 0)); then
    name="the record another user's"
    if setup "$name"; then
        chown 65534 "$record"
        domake uninstall >"$log" 2>&1 && fail "$name" "make uninstall succeeded: $(cat "$log")"
        [[ $(listed "$prefix") == "$(want "$prefix")" ]] ||
            fail "$name" "installed files removed: $(listed "$prefix")"
        grep -q '^uninstall: .*belongs to user 65534' "$log" ||
            fail "$name" "no line names the owner: $(cat "$log")"
    fi
fi

# A failed install leaves the last good record as it was, names none of its own files, and make
# uninstall then removes the good install's files and nothing of the failed one's.
name="a failed install after a good one"
if setup "$name"; then
    cp "$record" "$scratch/record.before"
    broken=$scratch/broken
    mkdir -p "$broken/share"
    # A file where the programs' folder goes: CMake cannot put them there.
    echo "not a folder" >"$broken/bin"
    domake install PREFIX="$broken" >"$log" 2>&1 && fail "$name" "make install succeeded"
    cmp -s "$record" "$scratch/record.before" ||
        fail "$name" "the good install's record changed: $(diff "$scratch/record.before" "$record")"
    broken_before=$(listed "$broken")
    domake uninstall >"$log" 2>&1 || fail "$name" "make uninstall failed: $(cat "$log")"
    [[ -z $(listed "$prefix") ]] || fail "$name" "the good install's files left: $(listed "$prefix")"
    [[ $(listed "$broken") == "$broken_before" ]] ||
        fail "$name" "the failed install's folder changed: $(listed "$broken")"
fi

# Two good installs under two prefixes: the record lists both, and uninstall removes both.
name="installs under two prefixes"
if setup "$name"; then
    second=$scratch/second
    rm -rf "$second"
    domake install PREFIX="$second" >"$log" 2>&1 || fail "$name" "make install failed: $(tail -5 "$log")"
    domake uninstall >"$log" 2>&1 || fail "$name" "make uninstall failed: $(cat "$log")"
    [[ -z $(listed "$prefix") && -z $(listed "$second") ]] ||
        fail "$name" "files left: $(listed "$prefix") $(listed "$second")"
fi

((failures == 0)) && echo "uninstall after a tampered record: every check passed"
((failures == 0))
