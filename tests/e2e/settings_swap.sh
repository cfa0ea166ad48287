#!/usr/bin/env bash
# TAV.PRN replaced by a rename, over and over (as tavinst saves it, or converts an old file),
# while the lister starts a thousand times: every run reads one whole file, never a read
# error and never the codes of both.
# Usage: settings_swap.sh <tav> <tavinst> <source dir>
set -u
tav=$(realpath "$1")
src=$(realpath "$3")
work=$(mktemp -d)
swapper=""
cleanup() {
    [ -n "$swapper" ] && kill "$swapper" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
run_in() {
    local dir=$1
    shift
    (cd "$dir" && TAV_DATA_DIR="$src/data" timeout 60 "$tav" "$@" </dev/null >stdout 2>stderr)
    rc=$?
}
code() { # the bytes of one printer code: length, codes, free slots of 255
    local count=$# slot
    printf "\\$(printf '%03o' "$count")"
    for slot in "$@"; do printf "\\$(printf '%03o' "$slot")"; done
    for ((slot = count; slot < 7; slot++)); do printf '\377'; done
}

# TAV.PRN replaced by a rename, over and over, while the lister starts again and again:
# each run reads one file or the other, never a read error and never codes of both.
dir="$work/swap"
mkdir -p "$dir"
printf 'program s;\nbegin\nend.\n' >"$dir/s.pas"
{ code 27 45 1; code 27 45 0; code 18; code 15; code 27 64; code 12; printf '\014\120\140'; } >"$dir/current.prn"
# The layout of versions 2.00 to 2.10: eight codes of seven slots, two page-control pairs and
# four bytes the lister does not use.
old_code() { # codes, filled to 7 slots with 255
    local count=$# slot
    printf "\\$(printf '%03o' "$count")"
    for slot in "$@"; do printf "\\$(printf '%03o' "$slot")"; done
    for ((slot = count; slot < 7; slot++)); do printf '\377'; done
}
{ old_code 27 52; old_code 27 53; old_code 27 77; old_code 27 80; old_code; old_code; old_code 27 69; old_code 27 70;
  printf '\0\0\0\0\0\0\0\0'; } >"$dir/old.prn"
[ "$(wc -c <"$dir/current.prn")" -eq 51 ] && [ "$(wc -c <"$dir/old.prn")" -eq 72 ] || fail "TAV.PRN swap: bad fixtures"
# The listing each file gives, made before the swapping starts.
for layout in current old; do
    cp "$dir/$layout.prn" "$dir/TAV.PRN"
    run_in "$dir" s m '"s.lst"' bat
    mv "$dir/s.lst" "$dir/$layout.lst"
done
cmp -s "$dir/current.lst" "$dir/old.lst" && fail "TAV.PRN swap: both files give the same listing"
(
    while :; do
        cp "$dir/old.prn" "$dir/next.prn" && mv -f "$dir/next.prn" "$dir/TAV.PRN"
        cp "$dir/current.prn" "$dir/next.prn" && mv -f "$dir/next.prn" "$dir/TAV.PRN"
    done
) &
swapper=$!
bad=0
seen_current=0
seen_old=0
for ((i = 0; i < 1000; i++)); do
    (cd "$dir" && TAV_DATA_DIR="$src/data" "$tav" s m '"s.lst"' bat </dev/null >stdout 2>/dev/null)
    rc=$?
    if [ "$rc" -eq 0 ] && cmp -s "$dir/s.lst" "$dir/current.lst"; then
        seen_current=$((seen_current + 1))
    elif [ "$rc" -eq 0 ] && cmp -s "$dir/s.lst" "$dir/old.lst"; then
        seen_old=$((seen_old + 1))
    else
        bad=$((bad + 1))
        [ "$bad" -le 3 ] && fail "TAV.PRN swap, run $i: exit code $rc, $(cat "$dir/stdout")"
    fi
done
kill "$swapper"
wait "$swapper" 2>/dev/null
echo "TAV.PRN swapped during 1000 starts: the current file $seen_current times, the old one $seen_old times, $bad bad"
[ "$bad" -eq 0 ] || fail "TAV.PRN swap: $bad bad runs"

swapper=""
[ "$failures" -eq 0 ] && echo "settings swap: all passed"
exit $((failures > 0))
