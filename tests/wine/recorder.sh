#!/usr/bin/env bash
# The Windows recorder under Wine: recorder.sh PREFIX VERLET_TOY_RECORD.exe
# Its traces; images.sh beside it checks its GIF and PNG.
set -euo pipefail
export WINEPREFIX=$1
recorder=$2
. "$(dirname "$0")/lib.sh"
trap 'finish; rm -rf "$work"' EXIT
work=$(mktemp -d)
unset DISPLAY

status=0
timeout 300 wine "$recorder" --frames 20 --trace "$work/run.txt" || status=$?
[[ "$status" == 0 ]] || fail "--trace: exit status $status"
# A header and one line per circle and frame.
lines=$(wc -l <"$work/run.txt")
[[ "$lines" == 401 ]] || fail "--trace wrote $lines lines, want 401"
echo "ok: --trace wrote 20 frames of 20 circles"
# Again onto the existing file: Windows renames do not replace files unless asked to.
timeout 300 wine "$recorder" --frames 5 --trace "$work/run.txt" || fail "--trace over a file"
lines=$(wc -l <"$work/run.txt")
[[ "$lines" == 101 ]] || fail "--trace over an existing file left $lines lines, want 101"
echo "ok: --trace replaces an existing file"

# Names Windows cannot make are refused before the first frame, with status 2 and nothing left:
# a colon inside a name, a drive that does not exist, a name of 256 characters.
for name in "$work/x:y.csv" "x:y.csv" "$work/$(printf 'n%.0s' {1..256})"; do
    status=0
    (cd "$work" && timeout 300 wine "$recorder" --frames 5 --trace "$name" 2>/dev/null) || status=$?
    [[ "$status" == 2 ]] || fail "--trace ${name#"$work/"}: exit status $status, want 2"
done
echo "ok: names Windows cannot make are refused"

# Device names are written straight (in any folder), and - is standard output, byte for byte (no CR added).
timeout 300 wine "$recorder" --frames 5 --trace "$work/NUL" || fail "--trace NUL"
[[ -z "$(ls -A "$work" | grep -iv '^run.txt$')" ]] || fail "--trace NUL left $(ls -A "$work")"
timeout 300 wine "$recorder" --frames 5 --trace - >"$work/piped.txt" || fail "--trace -"
cmp -s "$work/run.txt" "$work/piped.txt" || fail "--trace - differs from --trace FILE"
rm "$work/piped.txt"
echo "ok: --trace NUL writes to the device and --trace - to standard output"

