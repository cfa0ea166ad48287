#!/usr/bin/env bash
# Printing: the example listing through tavprint and tav's .PDF output, read back with
# poppler's tools (text in the same columns page for page, the font embedded, ink under an
# underlined key word and none under a plain word); tavprint's options and its bad input.
# Usage: printing.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
tavprint="$(dirname "$tav")/tavprint"
export PAPERSIZE=a4 LC_ALL=C.UTF-8
unset PRINTER LPDEST
export CUPS_SERVER="$work/no-scheduler.sock" # never the machine's own printers

for tool in pdftotext pdffonts pdftoppm pdfinfo; do
    command -v "$tool" >/dev/null || { echo "printing: $tool missing (poppler-utils)" >&2; exit 1; }
done

copy_examples "$work" demo.pas SCREEN.INC KEYS.INC TAV.PRN TAV.HDR TAV.ID
cd "$work" || exit 1
run_tav() { TAV_DATA_DIR="$src/data" "$tav" "$@" </dev/null >/dev/null 2>"$work/tav.err"; }
run_tav demo lmx '"demo.lst"' bat || fail "tav could not write the example listing"

# --- The text for the terminal: no control byte but SGR, pages split by the rule.
"$tavprint" -T demo.lst >term.txt 2>err.txt || fail "tavprint -T failed: $(cat err.txt)"
[ -s err.txt ] && fail "tavprint -T warned about the example listing: $(cat err.txt)"
sed 's/\x1b\[[0-9;]*m//g' term.txt >plain.txt
LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f]' plain.txt && fail "terminal text holds control bytes"
grep -q $'\x1b\\[0;4mprogram\x1b\\[0m Demo;' term.txt || fail "the key word program is not underlined"
pages=$(($(grep -c '─── page [0-9]* ───' plain.txt) + 1))
[ "$pages" -ge 2 ] || fail "the example listing has $pages pages"

# --- The PDF, by tavprint and by tav itself: the same document.
"$tavprint" demo.lst -o demo.pdf 2>err.txt || fail "tavprint -o failed: $(cat err.txt)"
run_tav demo lmx '"direct.PDF"' bat || fail "tav could not write direct.PDF: $(tail -3 tav.err)"
[ -s direct.pdf ] || fail "tav wrote no PDF for the name direct.PDF"
warnings=$(pdfinfo demo.pdf 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "pdfinfo finds fault with the PDF: $warnings"
[ "$(pdfinfo demo.pdf | awk '/^Pages:/ {print $2}')" = "$pages" ] || fail "the PDF does not have $pages pages"
pdfinfo demo.pdf | grep -q 'Page size: *595.* x 841.* (A4)' || fail "the PDF is not A4"
PAPERSIZE=letter "$tavprint" demo.lst -o letter.pdf && pdfinfo letter.pdf | grep -q 'Page size: *612 x 792' ||
    fail "PAPERSIZE=letter does not give Letter paper"
pdffonts demo.pdf | awk 'NR > 2 && /DejaVuSansMono/ && $(NF-4) == "yes" {found = 1} END {exit !found}' ||
    fail "DejaVu Sans Mono is not embedded: $(pdffonts demo.pdf)"
# The two listings were made by two runs: their print times may differ by a minute.
without_print_time() { pdftotext -fixed 6 "$1" - | sed -E 's/printed +[0-9]+\/[0-9]+\/[0-9]+, +[0-9]+:[0-9]+( +[ap]m)?//'; }
cmp -s <(without_print_time demo.pdf) <(without_print_time direct.pdf) ||
    fail "tav's PDF and tavprint's differ in their text"

# Page for page, every numbered listing line (elite) is in the PDF's text at the same
# columns: the same text once the page's left margin is taken off.
numbered='^ *[0-9]+ +[0-9]+ '
for ((p = 1; p <= pages; p++)); do
    awk -v p="$p" '/─── page [0-9]+ ───/ {n++; next} n + 1 == p' plain.txt | grep -E "$numbered" |
        sed 's/ *$//' >want.txt
    pdftotext -fixed 6 -f "$p" -l "$p" demo.pdf - | grep -E "$numbered" | sed 's/ *$//' >got.txt
    [ -s want.txt ] || continue
    shift_by=$(($(head -1 got.txt | sed -E 's/[0-9].*//' | wc -c) - $(head -1 want.txt | sed -E 's/[0-9].*//' | wc -c)))
    [ "$shift_by" -ge 0 ] || shift_by=0
    cut -c$((shift_by + 1))- got.txt >got-shifted.txt
    diff -q want.txt got-shifted.txt >/dev/null || {
        fail "page $p of the PDF does not give back the listing's lines"
        diff want.txt got-shifted.txt | head -5 >&2
    }
done

# Ink in a band just under the baseline of a word: the underline of a key word is there,
# a plain word without descenders has none.
ink_under() { # word
    local box x0 y0 x1 y1 dpi=150
    box=$(pdftotext -bbox -f 1 -l 1 demo.pdf - | grep -m1 ">$1<") || return 1
    read -r x0 y0 x1 y1 < <(echo "$box" | sed -E 's/.*xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)".*/\1 \2 \3 \4/')
    # The box runs from the ascent to the descent; the baseline is a fifth of it above the
    # bottom. The band: from just under the baseline to near the bottom.
    local top bottom left width height
    top=$(awk -v a="$y0" -v b="$y1" -v r=$dpi 'BEGIN {printf "%d", (b - (b - a) * 0.18) * r / 72}')
    bottom=$(awk -v a="$y0" -v b="$y1" -v r=$dpi 'BEGIN {printf "%d", (b - (b - a) * 0.04) * r / 72}')
    left=$(awk -v x="$x0" -v r=$dpi 'BEGIN {printf "%d", x * r / 72 + 1}')
    width=$(awk -v x="$x0" -v y="$x1" -v r=$dpi 'BEGIN {printf "%d", (y - x) * r / 72 - 2}')
    height=$((bottom - top))
    pdftoppm -f 1 -l 1 -r $dpi -gray -x "$left" -y "$top" -W "$width" -H "$height" demo.pdf >band.pgm
    tail -c $((width * height)) band.pgm | od -An -tu1 -v | tr -s ' ' '\n' | awk '$1 != "" && $1 < 128 {n++} END {print n + 0}'
}
under_const=$(ink_under const)
under_width=$(ink_under Width)
[ "${under_const:-0}" -gt 20 ] || fail "no ink under the underlined key word const ($under_const)"
[ "${under_width:-1}" -eq 0 ] || fail "ink under the plain word Width ($under_width)"

# --- tavprint's options.
"$tavprint" --help | grep -q '^Usage: tavprint' || fail "--help shows no usage"
"$tavprint" --version | grep -q '^tavprint [0-9]' || fail "--version shows no version"
expect_exit() { # code description command...
    local want=$1 what=$2
    shift 2
    "$@" >out.txt 2>err.txt
    local rc=$?
    [ "$rc" -eq "$want" ] || fail "$what: exit $rc, not $want"
    [ "$want" -eq 0 ] || grep -q '^tavprint: ' err.txt || fail "$what: no message on standard error"
}
expect_exit 2 "unknown option" "$tavprint" --bogus demo.lst
expect_exit 2 "two outputs" "$tavprint" -T -o x.pdf demo.lst
expect_exit 2 "two listings" "$tavprint" demo.lst demo.lst
expect_exit 2 "-o without a name" "$tavprint" demo.lst -o
expect_exit 1 "a missing listing" "$tavprint" nothing.lst -T
expect_exit 1 "a directory as the listing" "$tavprint" . -T
expect_exit 1 "a missing TAV.PRN named" "$tavprint" -s nothing.prn demo.lst

# Standard input, and TAV.PRN found on the PATH as tav finds it.
mkdir -p elsewhere/bin
cp TAV.PRN elsewhere/bin/tav.prn
(cd elsewhere && PATH="$work/elsewhere/bin:/usr/bin:/bin" "$tavprint" <../demo.lst >../stdin.txt 2>../err.txt) ||
    fail "listing from standard input failed"
cmp -s stdin.txt term.txt || fail "TAV.PRN on the PATH or standard input gives another text"

# --- Bad input: a clear message, no crash, nothing half-written.
mkdir -p locked && chmod 555 locked
if [ "$(id -u)" -ne 0 ]; then
    expect_exit 1 "an unwritable PDF path" "$tavprint" demo.lst -o locked/x.pdf
    [ -z "$(ls -A locked)" ] || fail "an unwritable PDF path left a file: $(ls -A locked)"
fi
expect_exit 1 "a PDF in a missing directory" "$tavprint" demo.lst -o missing/x.pdf
expect_exit 1 "a directory as the PDF" "$tavprint" demo.lst -o locked
grep -q 'Is a directory' err.txt || fail "a directory as the PDF: $(cat err.txt)"

# A missing font: fontconfig with no font directory at all.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fc-cache</cachedir></fontconfig>\n' "$work" >fonts.conf
FONTCONFIG_FILE="$work/fonts.conf" "$tavprint" demo.lst -o nofont.pdf 2>err.txt
rc=$?
[ "$rc" -eq 1 ] || fail "a missing font: exit $rc"
grep -q 'DejaVu Sans Mono is not installed' err.txt || fail "a missing font: $(cat err.txt)"
[ -z "$(ls -A | grep -i nofont)" ] || fail "a missing font left a file: $(ls -A | grep -i nofont)"

# A truncated stream: underline open, a code cut in the middle.
head -c 300 demo.lst >cut.lst
printf '\033-\001open\033-' >>cut.lst
expect_exit 0 "a truncated listing" "$tavprint" -o cut.pdf cut.lst
grep -q 'ends in the middle of a printer code' err.txt || fail "a cut code is not reported: $(cat err.txt)"
[ -s cut.pdf ] || fail "a truncated listing gave no PDF"
printf '\033-\001open' >open.lst
"$tavprint" open.lst 2>err.txt >/dev/null
grep -q 'ends with underlining still on' err.txt || fail "an open underline is not reported: $(cat err.txt)"

# Random bytes, and a listing written for another TAV.PRN (ESC E / ESC F for bold).
head -c 200000 /dev/urandom >random.lst
expect_exit 0 "random bytes" "$tavprint" -o random.pdf random.lst
grep -q 'control bytes that are no code of TAV.PRN' err.txt || fail "random bytes are not reported: $(cat err.txt)"
pdfinfo random.pdf >/dev/null 2>&1 || fail "random bytes gave no readable PDF"
printf '\033Eprogram\033F Demo;\r\n' >other.lst
"$tavprint" -T other.lst >other.txt 2>err.txt
grep -q 'written for another TAV.PRN' err.txt || fail "a listing for another TAV.PRN is not reported"
grep -q '^EprogramF Demo;$' other.txt || fail "another printer's codes do not show as their characters"

# A 3,000-page listing: memory stays flat (pages are written as they are finished), so it
# needs little more than a 100-page one. (Under the address sanitizer freed memory is not
# held back for this.) Every page is there, in its place. The peak, in KB, is left in peak_kb
# (not printed for a command substitution, whose subshell would lose the failures).
peak_kb() { # pages
    awk -v pages="$1" 'BEGIN { for (p = 1; p <= pages; p++) { for (l = 1; l <= 60; l++) printf "%5d  line %d of page %d\r\n", l, l, p; printf "\f" } }' >"long$1.lst"
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0" /usr/bin/env time -f '%M' -o mem.txt \
        "$tavprint" -o "long$1.pdf" -s TAV.PRN "long$1.lst" 2>err.txt || fail "a $1-page listing failed: $(cat err.txt)"
    [ "$(pdfinfo "long$1.pdf" | awk '/^Pages:/ {print $2}')" = "$1" ] || fail "the $1-page PDF has another number of pages"
    for page in 1 $(($1 / 2)) "$1"; do
        pdftotext -f "$page" -l "$page" "long$1.pdf" - | grep -qw "line 60 of page $page" ||
            fail "page $page of the $1-page PDF is not the listing's page $page"
    done
    peak_kb=$(tail -1 mem.txt)
}
peak_kb 100
short_kb=$peak_kb
peak_kb 3000
long_kb=$peak_kb
[ "${long_kb:-999999}" -lt $((${short_kb:-0} + 20000)) ] ||
    fail "a 3,000-page PDF took $long_kb KB, a 100-page one $short_kb KB"

finish
