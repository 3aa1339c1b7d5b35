#!/usr/bin/env bash
# make package, into scratch folders: CPack's .deb is read with dpkg-deb (control fields,
# dependencies, contents), unpacked and run, and installed and removed again in a scratch root
# with a database of its own. Nothing is ever installed on this machine.
# Usage: package_test.sh BUILD CPACK BUILD_RECORDER
set -uo pipefail
here=$(dirname "$0")
source "$here/tree.sh"
build=$1 cpack=$2 built=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# dpkg-deb leaves folders of its own in the temporary folder; they go with the scratch one.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"

log=$scratch/cpack.log
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$log" 2>&1; then
    echo "FAIL cpack: $(tail -20 "$log")" >&2
    exit 1
fi
debs=("$scratch"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FAIL cpack: expected one .deb, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}

# The control fields, each against what it must hold.
field() { dpkg-deb -f "$deb" "$1"; }
while IFS='|' read -r name pattern; do
    value=$(field "$name" | head -1)
    [[ $value =~ ^($pattern)$ ]] || fail "control field $name" "'$value' does not match $pattern"
done <<EOF_FIELDS
Package|verlet-toy
Version|[0-9][0-9a-z.+~-]*
Architecture|$(dpkg --print-architecture)
Section|science
Priority|optional
Maintainer|[^<>]+ <[^<>@ ]+@[^<>@ ]+>
Description|[a-z].{10,70}
EOF_FIELDS
[[ $deb == */verlet-toy_$(field Version)_$(field Architecture).deb ]] ||
    fail "package file name" "$(basename "$deb") is not NAME_VERSION_ARCH.deb"
long=$(field Description | tail -n +2 | awk 'length > 80')
[[ -z $long ]] || fail "control field Description" "lines over 80 columns: $long"
[[ $(field Description | tail -n +2 | wc -l) -ge 3 ]] ||
    fail "control field Description" "no long description"

# The dependencies dpkg-shlibdeps read from the programs: SDL for the window, giflib and libpng
# for the recorder's images, the C and C++ run-time libraries.
depends=$(field Depends)
for library in 'libsdl2-2\.0-0' 'libgif[0-9]+' 'libpng16-16(t64)?' 'libc6' 'libstdc\+\+6'; do
    grep -q -E "(^|, )$library( |,|$)" <<<"$depends" ||
        fail "dependency $library" "not in Depends: $depends"
done

# The contents: exactly the installed files under /usr, owned by root, with the usual modes.
listing=$(dpkg-deb -c "$deb")
found=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
want=$(sed 's|^|./usr/|' <<<"$installed_files" | sort)
[[ $found == "$want" ]] || fail "package contents" "files differ:
$(diff <(echo "$want") <(echo "$found"))"
while read -r mode owner _ _ _ path _; do
    expected=-rw-r--r--
    [[ $path == ./usr/bin/?* ]] && expected=-rwxr-xr-x
    [[ $mode == d* ]] && expected=drwxr-xr-x
    [[ $mode == "$expected" ]] || fail "package contents $path" "mode $mode, expected $expected"
    [[ $owner == root/root ]] || fail "package contents $path" "owner $owner, expected root/root"
done <<<"$listing"

# Unpacked into a scratch folder, the package is a working tree; its programs carry no
# debugging symbols.
root=$scratch/unpacked
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x" "unpacking failed"
check_tree "$root" /usr "$built" "$scratch"
for program in verlet-toy verlet-toy-record; do
    file -b "$root/usr/bin/$program" | grep -q ', stripped' ||
        fail "package $program" "not stripped: $(file -b "$root/usr/bin/$program")"
done

# A recorder that answers --version gives the package's version.
recorder=$root/usr/bin/verlet-toy-record
if "$recorder" --help | grep -q -e '--version'; then
    said=$("$recorder" --version)
    [[ $said == "verlet-toy-record $(field Version)" ]] ||
        fail "recorder --version" "'$said', but the package is $(field Version)"
fi

# Installed and removed with dpkg in a scratch root that has a database of its own (never this
# machine's): it unpacks, configures, and removal leaves no file behind. The root's database
# knows no other package, so dependencies are not checked there.
sysroot=$scratch/sysroot
admin=$sysroot/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status"
if [[ $sysroot == "$scratch"/* && $sysroot != / && -f $admin/status ]]; then
    # Anybody may install into a root of their own: the files are theirs instead of root's.
    notroot=()
    [[ $(id -u) -eq 0 ]] || notroot=(--force-not-root)
    # dpkg wants ldconfig and start-stop-daemon on PATH, which a normal user's PATH leaves out.
    dpkgroot() {
        PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" \
            dpkg "${notroot[@]}" --root="$sysroot" --log="$scratch/dpkg.log" "$@" \
            >>"$scratch/dpkg.out" 2>&1
    }
    dpkgroot --force-depends --install "$deb" || fail "dpkg --install" "$(cat "$scratch/dpkg.out")"
    status=$(dpkg-query --admindir="$admin" -W -f='${Status}' verlet-toy 2>&1)
    [[ $status == "install ok installed" ]] || fail "dpkg --install" "status '$status'"
    [[ -x $sysroot/usr/bin/verlet-toy-record ]] || fail "dpkg --install" "no recorder in /usr/bin"
    dpkgroot --purge verlet-toy || fail "dpkg --purge" "$(cat "$scratch/dpkg.out")"
    left=$(cd "$sysroot" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
        -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
    [[ -z $left ]] || fail "dpkg --purge" "left behind: $left"
fi

((failures == 0)) && echo "package $(basename "$deb"): every check passed"
((failures == 0))
