#!/usr/bin/env bash
# TAV.PRN replaced by a rename, over and over (as tavinst saves it, or converts an old file),
# while the lister starts a thousand times: every run reads one whole file, never a read
# error and never the codes of both.
# Usage: settings_swap.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
swapper=""
stop_swapper() { [ -n "$swapper" ] && kill "$swapper" 2>/dev/null; }
at_exit stop_swapper
run_in() {
    local dir=$1
    shift
    (cd "$dir" && TAV_DATA_DIR="$src/data" timeout 60 "$tav" "$@" </dev/null >stdout 2>stderr)
    rc=$?
}

# TAV.PRN replaced by a rename, over and over, while the lister starts again and again:
# each run reads one file or the other, never a read error and never codes of both.
dir="$work/swap"
mkdir -p "$dir"
printf 'program s;\nbegin\nend.\n' >"$dir/s.pas"
{ prn_code 27 45 1; prn_code 27 45 0; prn_code 18; prn_code 15; prn_code 27 64; prn_code 12; printf '\014\120\140'; } >"$dir/current.prn"
# The layout of versions 2.00 to 2.10: eight codes of seven slots (as in today's layout), two
# page-control pairs and four bytes the lister does not use.
{ prn_code 27 52; prn_code 27 53; prn_code 27 77; prn_code 27 80; prn_code; prn_code; prn_code 27 69; prn_code 27 70;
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
finish
