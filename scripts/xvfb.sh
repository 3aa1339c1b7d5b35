# The scripts' one way to a private X display, sourced by with-xvfb and the Wine tests: Xvfb at
# 1024x768 (unless asked otherwise) and 24 bits on a display number Xvfb picks itself
# (-displayfd), so runs side by side never race for a number. It listens on Linux's abstract local socket only, with no socket file
# in /tmp/.X11-unix and no lock file in /tmp, so a server killed outright leaves nothing behind;
# a number another server holds is still refused. The tests' XServer does the same.
#   start_xvfb [WIDTHxHEIGHT]   starts it, its screen of that size where given, and exports
#                               DISPLAY once it accepts connections
#   stop_xvfb                   stops it

xvfb_pid=
xvfb_dir=

start_xvfb() {
    local size=${1:-1024x768}
    xvfb_dir=$(mktemp -d)
    : >"$xvfb_dir/number"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -nolisten unix -nolock -noreset \
        3>"$xvfb_dir/number" 2>"$xvfb_dir/log" &
    xvfb_pid=$!
    local i number
    for ((i = 0; i < 600; i++)); do
        # Xvfb writes the number, ending the line, once it listens.
        number=$(<"$xvfb_dir/number")
        if [[ $number =~ ^[0-9]+$ ]]; then
            export DISPLAY=":$number"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$xvfb_dir/log" >&2
    stop_xvfb
    return 1
}

stop_xvfb() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
    if [[ -n $xvfb_dir ]]; then
        rm -rf "$xvfb_dir"
        xvfb_dir=
    fi
    return 0
}
