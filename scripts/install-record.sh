# The record of a make install that was not staged, shared by scripts/install and
# scripts/uninstall; sourced, not run. A record reads
#   verlet-toy install record 2
#   prefix /the/prefix/resolved
#   folder /the/prefix/resolved/share/path
#   SHA256  /the/prefix/resolved/share/path/under/it
# with a prefix line before the folders the install made and the files it put under that
# prefix; a later install under another prefix adds its own. Uninstall removes a file only when
# its path is one this project installs, it still lies under the recorded prefix with no
# symbolic link on the way, and its bytes are the ones installed; then each folder the install
# made, when it is empty. It reads a record only when no other user could have written it.
# Records of the first kind, from before folders were listed, are read as well.

record_header="verlet-toy install record 2"
old_record_header="verlet-toy install record 1"

# Every file make install puts under its prefix, by its path under the prefix.
install_set="bin/verlet-toy
bin/verlet-toy-record
share/applications/verlet-toy.desktop
share/doc/verlet-toy/changelog.gz
share/doc/verlet-toy/copyright
share/icons/hicolor/128x128/apps/verlet-toy.png
share/icons/hicolor/16x16/apps/verlet-toy.png
share/icons/hicolor/24x24/apps/verlet-toy.png
share/icons/hicolor/256x256/apps/verlet-toy.png
share/icons/hicolor/32x32/apps/verlet-toy.png
share/icons/hicolor/48x48/apps/verlet-toy.png
share/icons/hicolor/64x64/apps/verlet-toy.png
share/icons/hicolor/scalable/apps/verlet-toy.svg
share/man/man1/verlet-toy-record.1.gz
share/man/man1/verlet-toy.1.gz
share/metainfo/io.github.verlet_toy.verlet_toy.metainfo.xml"

# Every folder on the way to those files, by its path under the prefix, parents first.
install_folders=$(while IFS= read -r path; do
    while [[ $path == */* ]]; do
        path=${path%/*}
        echo "$path"
    done
done <<<"$install_set" | LC_ALL=C sort -u)

# Whether PATH (under a prefix) is one this project installs.
installs() { grep -q -x -F -e "$1" <<<"$install_set"; }

# Whether FOLDER is one an install under PREFIX may have made: the prefix itself, a folder above
# it, or one on the way to the project's files under it.
madefolder() {
    local prefix=${1%/} folder=$2
    [[ $folder == "$prefix" || $prefix == "${folder%/}"/* ]] && return 0
    [[ $folder == "$prefix"/* ]] && grep -q -x -F -e "${folder#"$prefix"/}" <<<"$install_folders"
}

# Whether the record at FILE can be trusted: a regular file, not a link, owned by the user who
# reads it, and neither it nor its folder writable by anyone else, who could otherwise have put
# any path in it. Otherwise `why` says what is wrong.
trusted() {
    local file=$1 owner mode folder
    why=
    if [[ -L $file || ! -f $file ]]; then
        why="$file is not a regular file"
        return 1
    fi
    read -r owner mode < <(stat -c '%u %a' -- "$file")
    if [[ $owner != "$(id -u)" ]]; then
        why="$file belongs to user $owner, not to you ($(id -u)), who could have written any path in it"
        return 1
    fi
    if ((8#$mode & 8#022)); then
        why="$file is writable by others (mode $mode), who could have written any path in it"
        return 1
    fi
    folder=$(dirname -- "$file")
    mode=$(stat -L -c '%a' -- "$folder")
    if ((8#$mode & 8#022)); then
        why="$folder is writable by others (mode $mode), who could have replaced $file"
        return 1
    fi
}

# Reads the record at FILE into `prefixes`, `entries` (each "PREFIX<TAB>SHA256<TAB>PATH") and
# `folders` (each "PREFIX<TAB>FOLDER"), checking every line before anything is done with any of
# them. Otherwise `why` says what is wrong, naming the line.
readrecord() {
    local file=$1 line number=0 prefix= sum path folder
    prefixes=() entries=() folders=() why=
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if ((number == 1)); then
            [[ $line == "$record_header" || $line == "$old_record_header" ]] && continue
            why="$file line 1: not a verlet-toy install record"
            return 1
        fi
        if [[ $line == "prefix "* ]]; then
            prefix=${line#prefix }
            # Only a whole, resolved path: no '..', no '.', no doubled or trailing slash.
            if [[ $prefix != /* || $prefix == *$'\t'* ||
                $(realpath -m -s -- "$prefix") != "$prefix" ]]; then
                why="$file line $number: prefix $(printf %q "$prefix") is not a resolved path"
                return 1
            fi
            prefixes+=("$prefix")
            continue
        fi
        if [[ $line == "folder "* ]]; then
            folder=${line#folder }
            if [[ -z $prefix || $folder != /* || $folder == *$'\t'* ||
                $(realpath -m -s -- "$folder") != "$folder" ]] || ! madefolder "$prefix" "$folder"; then
                why="$file line $number: $(printf %q "$folder") is not a folder an install under the prefix makes"
                return 1
            fi
            folders+=("$prefix"$'\t'"$folder")
            continue
        fi
        sum=${line%%  *} path=${line#*  }
        if [[ -z $prefix || ! $sum =~ ^[0-9a-f]{64}$ || $line != "$sum  $path" ||
            $path != "${prefix%/}"/* ]]; then
            why="$file line $number: expected SHA256 and a path under the prefix"
            return 1
        fi
        path=${path#"${prefix%/}"/}
        if ! installs "$path"; then
            why="$file line $number: $(printf %q "${prefix%/}/$path") is not a file this project installs"
            return 1
        fi
        entries+=("$prefix"$'\t'"$sum"$'\t'"$path")
    done <"$file"
}

# Whether PREFIX/PATH is still where the install put it: PREFIX resolves to itself and no
# folder from it down to the file is a symbolic link, so the path cannot lead elsewhere.
inplace() {
    local prefix=$1 path=$2 folder part
    [[ -d $prefix && $(realpath -e -- "$prefix") == "$prefix" ]] || return 1
    folder=${prefix%/}
    local IFS=/
    for part in $(dirname -- "$path"); do
        folder=$folder/$part
        [[ ! -L $folder && -d $folder ]] || return 1
    done
}
