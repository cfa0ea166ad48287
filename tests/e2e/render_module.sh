#!/usr/bin/env bash
# The rendering module: tav is linked against none of the rendering libraries and loads them
# (with tavrender.so) only for a .PDF output or a printer port that asks for a CUPS printer,
# never for a listing file or the console on a terminal. A tav without its module (a copy
# of the binary elsewhere, or a file there that is no module) ends a .PDF output with the DOS
# error of a missing font and says why on standard error; a printer port is "Printer's out";
# everything else lists as before.
# Usage: render_module.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
export TAV_DATA_DIR="$src/data" PAPERSIZE=a4 LC_ALL=C.UTF-8
unset PRINTER LPDEST
export CUPS_SERVER="$work/no-scheduler.sock" # never the machine's own printers


copy_examples "$work" demo.pas SCREEN.INC KEYS.INC TAV.PRN
cd "$work" || exit 1
rendering_libraries='libcairo|libfontconfig|libpaper|libcups'

needed=$(ldd "$tav")
echo "$needed" | grep -qE "$rendering_libraries|tavrender" &&
    fail "tav is linked against rendering libraries: $(echo "$needed" | grep -E "$rendering_libraries")"

# Runs a tav in batch mode and records what the dynamic loader loaded; sets rc and loaded.
run() { # tav arguments...
    local program=$1
    shift
    rm -f "$work"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$program" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt"
    rc=$?
    loaded=$(cat "$work"/ld.* 2>/dev/null | grep -oE 'file=[^ ]+' | sort -u)
}

run "$tav" demo lmx '"demo.lst"' bat
[ "$rc" -eq 0 ] || fail "a listing file: exit $rc"
echo "$loaded" | grep -qE "$rendering_libraries|tavrender" && fail "a listing file loaded: $(echo "$loaded" | grep -E "$rendering_libraries|tavrender")"

# The console on a terminal: rendered as text in process.
script -qec "LD_DEBUG=files LD_DEBUG_OUTPUT='$work/ld' '$tav' demo lmx '\"CON\"' bat </dev/null 2>/dev/null" /dev/null >"$work/con.txt"
rc=$?
loaded=$(cat "$work"/ld.* 2>/dev/null | grep -oE 'file=[^ ]+' | sort -u)
rm -f "$work"/ld.*
[ "$rc" -eq 0 ] || fail "CON on a terminal: exit $rc"
grep -q 'program' "$work/con.txt" || fail "CON on a terminal showed no listing"
LC_ALL=C grep -q $'\x1b-\x01' "$work/con.txt" && fail "CON on a terminal got the raw printer codes"
echo "$loaded" | grep -qE "$rendering_libraries|tavrender" && fail "CON on a terminal loaded: $(echo "$loaded" | grep -E "$rendering_libraries|tavrender")"

run "$tav" demo lmx '"demo.pdf"' bat
[ "$rc" -eq 0 ] || fail "a PDF: exit $rc: $(tail -3 err.txt)"
[ "$(head -c 5 demo.pdf 2>/dev/null)" = "%PDF-" ] || fail "a PDF: no PDF written"
echo "$loaded" | grep -q 'tavrender.so' || fail "a PDF did not load tavrender.so"
echo "$loaded" | grep -q 'libcairo' || fail "a PDF did not load cairo"

run "$tav" demo lm bat
[ "$rc" -eq 1 ] || fail "PRN with no scheduler: exit $rc"
grep -q "Printer's out" err.txt || fail "PRN with no scheduler is not \"Printer's out\""
echo "$loaded" | grep -q 'libcups' || fail "PRN without a port did not ask CUPS"

# A tav without its module: the binary alone in a directory of its own.
mkdir alone
cp "$tav" alone/tav
without_module() { # what is missing, as the note names it
    local missing=$1
    run alone/tav demo lmx '"nomod.pdf"' bat
    [ "$rc" -eq 2 ] || fail "$missing: a PDF: exit $rc"
    grep -q "I/O error 2: file not found" err.txt || fail "$missing: a PDF: $(tail -2 err.txt)"
    grep -q "^tav: no PDF or print job can be made: .*$missing" err.txt || fail "$missing: a PDF: no note: $(tail -2 err.txt)"
    [ -z "$(ls -A | grep -i nomod)" ] || fail "$missing: a PDF left a file: $(ls -A | grep -i nomod)"

    run alone/tav demo lm bat
    [ "$rc" -eq 1 ] || fail "$missing: PRN: exit $rc"
    grep -q "Printer's out" err.txt || fail "$missing: PRN is not \"Printer's out\""
    grep -q "^tav: no PDF or print job can be made: .*$missing" err.txt || fail "$missing: PRN: no note"

    run alone/tav demo lmx '"alone.lst"' bat
    [ "$rc" -eq 0 ] || fail "$missing: a listing file: exit $rc"
    cmp -s alone.lst demo.lst || fail "$missing: the listing file differs"
    grep -q "^tav:" err.txt && fail "$missing: a listing file got a note: $(grep '^tav:' err.txt)"
    rm -f alone.lst
}
without_module "tavrender.so is not installed (looked for .*/tav/tavrender.so and $work/alone/tavrender.so)"
echo "not a library" >alone/tavrender.so
without_module "$work/alone/tavrender.so"

finish
