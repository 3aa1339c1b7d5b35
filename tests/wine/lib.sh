# Shared by the Wine tests: the Wine environment and a private Xvfb that goes away at exit.
# Sourced by the scripts beside it; WINEPREFIX must be set first.

export WINEDEBUG=-all
# A fresh prefix must not stop to offer Mono or Gecko downloads.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
xvfb_dir=

# Starts Xvfb on a display number derived from our PID, trying further numbers if taken,
# and exports DISPLAY once the server accepts connections.
start_xvfb() {
    xvfb_dir=$(mktemp -d)
    local try n i
    for ((try = 0; try < 20; try++)); do
        n=$((400 + ($$ + try * 37) % 4000))
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        : >"$xvfb_dir/ready"
        # -displayfd: the server writes its number there when it is ready.
        Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 -displayfd 3 \
            3>"$xvfb_dir/ready" 2>"$xvfb_dir/log" &
        xvfb_pid=$!
        for ((i = 0; i < 600; i++)); do
            if [[ -s "$xvfb_dir/ready" ]]; then
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
    echo "could not start Xvfb:" >&2
    cat "$xvfb_dir/log" >&2
    return 1
}

# Ends every Wine process of the prefix (they hold our display), then the display.
finish() {
    timeout 60 wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    [[ -n "$xvfb_dir" ]] && rm -rf "$xvfb_dir"
    return 0
}
