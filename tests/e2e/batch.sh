#!/usr/bin/env bash
# Batch runs without a terminal: nothing is asked, the exit code tells the outcome and the
# last screen goes to standard error.
# Usage: batch.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"

# Runs tav in the work directory with standard input from /dev/null; sets rc.
run() {
    (cd "$work" && TAV_DATA_DIR="${data:-$src/data}" "$tav" "$@" </dev/null >"$work/stdout" 2>"$work/stderr")
    rc=$?
}

write_demo "$work"

# A plain batch listing.
run demo bat '"demo.lst"'
[ "$rc" -eq 0 ] || fail "plain batch run returned $rc"
grep -q "writeln(count)" "$work/demo.lst" 2>/dev/null || fail "plain batch run wrote no listing"
grep -qF "Done.  DEMO.PAS sent to DEMO.LST." "$work/stderr" || fail "no closing screen on standard error"

# The shipped TAV.PRN is found last on the path: key words and a cross-reference work at once.
run demo lmx bat '"shipped.lst"'
[ "$rc" -eq 0 ] || fail "LMX with the shipped TAV.PRN returned $rc"
grep -qaF $'\e-\x01' "$work/shipped.lst" 2>/dev/null || fail "no underlined key words with the shipped TAV.PRN"

# Key words and a cross-reference need TAV.PRN: with none at all the run fails with exit code 1.
words_only_data "$work/words-only"
data="$work/words-only" run demo lmx bat '"marked.lst"'
[ "$rc" -eq 1 ] || fail "LMX without TAV.PRN returned $rc"
grep -qF "Error reading TAV.PRN" "$work/stderr" || fail "no TAV.PRN message"
[ -e "$work/marked.lst" ] && fail "output opened although the run could not start"

# With a TAV.PRN (no codes, 66 lines a page) the same run completes.
{ head -c 48 /dev/zero; printf '\102\117\137'; } >"$work/TAV.PRN"
run demo lmx bat '"marked.lst"'
[ "$rc" -eq 0 ] || fail "LMX batch run returned $rc"
grep -qiE "count +2 +4 +5" "$work/marked.lst" 2>/dev/null || fail "no cross-reference (count on lines 2, 4, 5) in the listing"

# A file that cannot be found ends the run with 1 and asks nothing.
run nope bat '"nope.lst"'
[ "$rc" -eq 1 ] || fail "missing file returned $rc"
grep -qF "Can't find NOPE.PAS" "$work/stderr" || fail "no missing-file message"
grep -qF "What File" "$work/stderr" && fail "a batch run asked for the file"

finish
