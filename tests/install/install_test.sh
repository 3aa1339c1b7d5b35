#!/usr/bin/env bash
# make install, into scratch folders: what `cmake --install BUILD --prefix PREFIX` puts under
# DESTDIR, for the default prefix and another one, and whether the installed programs, desktop
# entry, icon and manual pages work. Usage: install_test.sh BUILD CMAKE BUILD_RECORDER
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
build=$1 cmake=$2 built=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

expected=$installed_files

for prefix in /usr/local /opt/verlet-toy; do
    stage=$scratch/stage${prefix//\//-}
    log=$scratch/install.log
    if ! DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" >"$log" 2>&1; then
        fail "install to $prefix" "cmake --install failed: $(tail -5 "$log")"
        continue
    fi
    # Every file went under DESTDIR and PREFIX, and nothing else was installed.
    outside=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$log" | grep -v -F "$stage$prefix/")
    [[ -z $outside ]] || fail "install to $prefix" "installed outside DESTDIR: $outside"
    found=$(cd "$stage" && find . -type f -printf '%P\n' | sort)
    want=$(sed "s|^|${prefix#/}/|" <<<"$expected" | sort)
    [[ $found == "$want" ]] || fail "install to $prefix" "files differ:
$(diff <(echo "$want") <(echo "$found"))"
    for program in verlet-toy verlet-toy-record; do
        [[ -x $stage$prefix/bin/$program ]] ||
            fail "install to $prefix" "$program is not executable"
    done
    check_tree "$stage" "$prefix" "$built" "$scratch"
done

((failures == 0)) && echo "install: every check passed"
((failures == 0))
