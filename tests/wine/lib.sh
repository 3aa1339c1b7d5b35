# Shared by the Wine tests: the Wine environment and a private Xvfb that goes away at exit.
# Sourced by the scripts beside it; WINEPREFIX must be set first.

export WINEDEBUG=-all
# A fresh prefix must not stop to offer Mono or Gecko downloads, and Wine's menu builder, which
# makes menu and file-type folders in the home, has nothing to do here.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# The private Xvfb: start_xvfb and stop_xvfb.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# Names the check that failed and ends the test.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Ends every Wine process of the prefix (they hold our display), then the display.
finish() {
    timeout 60 wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
    stop_xvfb
}
