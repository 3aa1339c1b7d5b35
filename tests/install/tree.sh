# Checks of an installed tree, shared by the install and package tests; sourced, not run.
# Each check names its case when it fails; `failures` counts them.

failures=0

# Every file an install puts under its prefix, sorted; the package holds the same under /usr.
installed_files="bin/verlet-toy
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

fail() {
    echo "FAIL $1: $2" >&2
    failures=$((failures + 1))
}

# check_tree ROOT PREFIX BUILD_RECORDER SCRATCH: the programs, desktop entry, icon and manual
# pages installed under ROOT/PREFIX, as `make install` with DESTDIR=ROOT puts them, or as the
# package unpacks with PREFIX /usr.
check_tree() {
    local root=$1 prefix=$2 built=$3 scratch=$4
    local top=$root$prefix
    local where="$prefix in $(basename "$root")"

    # The installed recorder gives the same bytes as the one in the build tree.
    local run=$scratch/run
    mkdir -p "$run/installed" "$run/built"
    printf '# pointer in the middle, then the top left corner\n0 400 300\n12 0 0\n' \
        >"$run/pointer.txt"
    local side status
    for side in installed built; do
        local program=$top/bin/verlet-toy-record
        [[ $side == built ]] && program=$built
        (cd "$run/$side" && "$program" --frames 30 --pointer ../pointer.txt --gif run.gif \
            --png run.png --trace run.csv)
        status=$?
        ((status == 0)) || fail "recorder ($side, $where)" "exit status $status, expected 0"
    done
    local out
    for out in run.gif run.png run.csv; do
        cmp -s "$run/installed/$out" "$run/built/$out" ||
            fail "recorder output $out ($where)" "differs from the build tree's recorder"
    done
    file -b "$run/installed/run.png" | grep -q 'PNG image data, 800 x 600' ||
        fail "recorder PNG ($where)" "not an 800x600 PNG: $(file -b "$run/installed/run.png")"
    file -b "$run/installed/run.gif" | grep -q 'GIF image data, version 89a, 800 x 600' ||
        fail "recorder GIF ($where)" "not an 800x600 GIF: $(file -b "$run/installed/run.gif")"
    local lines
    lines=$(wc -l <"$run/installed/run.csv")
    ((lines == 1 + 30 * 20)) || fail "recorder trace ($where)" "$lines lines, expected 601"
    rm -rf "$run"

    # Without a display the installed toy says why and ends with status 1.
    local err=$scratch/toy.err
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$top/bin/verlet-toy" 2>"$err"
    status=$?
    ((status == 1)) || fail "toy without a display ($where)" "exit status $status, expected 1"
    grep -q '^Error: ' "$err" ||
        fail "toy without a display ($where)" "no 'Error: ' line: $(head -c 300 "$err")"

    # The desktop entry validates, starts an installed program and names the installed icon.
    local desktop=$top/share/applications/verlet-toy.desktop
    # Hints count too: a clean entry draws no remark at all.
    local remarks
    remarks=$(desktop-file-validate "$desktop" 2>&1)
    status=$?
    ((status == 0)) && [[ -z $remarks ]] ||
        fail "desktop entry ($where)" "desktop-file-validate: $remarks"
    local exec icon
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ -n $exec && -x $top/bin/$exec ]] ||
        fail "desktop entry Exec ($where)" "'$exec' is not a program in $prefix/bin"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -n $icon && -f $top/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
        fail "desktop entry Icon ($where)" "no scalable icon for '$icon'"

    # The icon at every size the theme lists, each a PNG of its folder's size.
    local size png
    for size in 16 24 32 48 64 128 256; do
        png=$top/share/icons/hicolor/${size}x$size/apps/$icon.png
        file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size" ||
            fail "icon ${size}x$size ($where)" "not a $size x $size PNG: $png"
    done

    # The software-centre listing validates and names the desktop entry it describes.
    local metainfo=$top/share/metainfo/io.github.verlet_toy.verlet_toy.metainfo.xml
    remarks=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
    status=$?
    ((status == 0)) && ! grep -q -E '^[EWIP]: ' <<<"$remarks" ||
        fail "metainfo ($where)" "appstreamcli validate: $remarks"
    grep -q '<launchable type="desktop-id">verlet-toy.desktop</launchable>' "$metainfo" ||
        fail "metainfo ($where)" "no launchable naming verlet-toy.desktop"

    # The licence goes with the programs, in Debian's machine-readable form.
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$top/share/doc/verlet-toy/copyright" ||
        fail "copyright ($where)" "not in the machine-readable format"

    # The manual pages lint clean. Cross references to each other are found only once the pages
    # are in /usr/share/man, where mandoc looks, so those notes are let through; and so is the
    # note on .Os naming the package, which mandoc would leave to a system's own pages.
    local page lint text
    for page in verlet-toy verlet-toy-record; do
        local path=$top/share/man/man1/$page.1.gz
        if [[ ! -f $path ]]; then
            fail "manual page $page ($where)" "not installed"
            continue
        fi
        lint=$(mandoc -T lint "$path" 2>&1 |
            grep -v -E 'STYLE: (referenced manual not found: Xr verlet-toy(-record)? 1|operating system explicitly specified: Os verlet-toy)')
        [[ -z $lint ]] || fail "manual page $page ($where)" "mandoc -T lint: $lint"
    done

    # The toy's EXIT STATUS names each way it ends, as the window tests see it: 0 closed, 1 no
    # window or a lost display, and 128+N for SIGHUP, SIGINT and SIGTERM.
    local section code
    section=$(mandoc -T ascii "$top/share/man/man1/verlet-toy.1.gz" | sed 's/.\x08//g' |
        sed -n '/^EXIT STATUS/,/^[A-Z]/p')
    for code in 0 1 129 130 143; do
        grep -q -E "^ +([0-9]+, )*$code(,|\$| )" <<<"$section" ||
            fail "manual page verlet-toy ($where)" "EXIT STATUS leaves out $code"
    done
    for word in lost SIGHUP; do
        grep -q -w -e "$word" <<<"$section" ||
            fail "manual page verlet-toy ($where)" "EXIT STATUS does not say '$word'"
    done

    # Every option each program's --help names is in its manual page.
    local option
    for page in verlet-toy verlet-toy-record; do
        text=$(mandoc -T ascii "$top/share/man/man1/$page.1.gz" | sed 's/.\x08//g')
        for option in $("$top/bin/$page" --help | grep -o -E -- '--[a-z][a-z-]*' | sort -u); do
            grep -q -F -e "$option" <<<"$text" ||
                fail "manual page $page ($where)" "option $option is missing"
        done
    done
}
