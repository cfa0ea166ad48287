#!/usr/bin/env bash
# The installed programs: cmake --install into a temporary prefix, then runs from a directory
# far from the source tree with TAV_DATA_DIR unset, so the key words can only come from the
# installed share/tav and the rendering module from the installed lib/tav; and the manual
# pages render without a warning.
# Usage: install.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
build=$(dirname "$tav")
prefix="$work/prefix"
far="$work/far/away"
mkdir -p "$far"


if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi

for program in tav tavinst tavprint; do
    [ -x "$prefix/bin/$program" ] || fail "$program not installed in bin"
    [ -f "$prefix/share/man/man1/$program.1" ] || fail "$program.1 not installed in share/man/man1"
done
cmp -s "$src/data/TAV.WDS" "$prefix/share/tav/TAV.WDS" || fail "share/tav/TAV.WDS is not the shipped list"
cmp -s "$src/data/TAV.PRN" "$prefix/share/tav/TAV.PRN" || fail "share/tav/TAV.PRN is not the shipped settings"
# Anything else there would be found on every user's path (a TAV.HDR or TAV.ID would change
# every listing).
extra=$(cd "$prefix/share/tav" 2>/dev/null && ls -A | grep -vxE 'TAV.WDS|TAV.PRN')
[ -z "$extra" ] || fail "share/tav holds more than TAV.WDS and TAV.PRN: $extra"

# Runs an installed program in the far directory with a PATH that holds no data file; sets rc.
run() {
    local program=$1
    shift
    (cd "$far" && env -u TAV_DATA_DIR PATH=/usr/bin:/bin "$prefix/bin/$program" "$@" \
        </dev/null >"$work/stdout" 2>"$work/stderr")
    rc=$?
}

# --help, -h and --version: standard output, exit code 0, nothing on the terminal's screen.
for program in tav tavinst; do
    for option in --help -h; do
        run "$program" "$option"
        [ "$rc" -eq 0 ] || fail "$program $option returned $rc"
        grep -q "^Usage: $program" "$work/stdout" || fail "$program $option printed no usage"
        grep -qF "$prefix/share/tav" "$work/stdout" || fail "$program $option does not say where the data files are"
        [ -s "$work/stderr" ] && fail "$program $option wrote to standard error: $(head -c 200 "$work/stderr")"
        grep -q $'\e' "$work/stdout" && fail "$program $option drew on the screen"
    done
    run "$program" --version
    [ "$rc" -eq 0 ] || fail "$program --version returned $rc"
    grep -qx "$program [0-9.]*[a-z]*" "$work/stdout" || fail "$program --version printed: $(cat "$work/stdout")"
done
run tav -h
grep -qF '"OUTPUT"' "$work/stdout" && grep -qw BAT "$work/stdout" && grep -qF TAV.PRN "$work/stdout" ||
    fail "tav -h does not name the quoted output, BAT and the data files"

# The README's example right after the install: M and X use the shipped TAV.PRN.
printf 'program Prog;\nvar n: integer;\nbegin\n  n := 1;\n  writeln(n)\nend.\n' >"$far/prog.pas"
run tav prog lmx '"prog.lst"' bat
[ "$rc" -eq 0 ] || { fail "tav prog lmx with no TAV.PRN of its own returned $rc"; cat "$work/stderr" >&2; }
grep -qaF $'\e-\x01' "$far/prog.lst" 2>/dev/null || fail "the shipped underline codes are not in the listing"
grep -qiE "^ *n +2 +4 +5" "$far/prog.lst" 2>/dev/null || fail "no cross-reference with the shipped TAV.PRN"

# A PDF from the installed tav: it loads the rendering module from the installed library
# directory. Without the module the same run ends as for a missing font, and says why.
module=$(find "$prefix" -name tavrender.so)
[ -n "$module" ] || fail "tavrender.so not installed"
case "$module" in "$prefix"/lib*/tav/tavrender.so) ;; *) fail "tavrender.so installed as $module" ;; esac
run tav prog lmx '"prog.pdf"' bat
[ "$rc" -eq 0 ] || { fail "installed tav to a PDF returned $rc"; tail -3 "$work/stderr" >&2; }
[ "$(head -c 5 "$far/prog.pdf" 2>/dev/null)" = "%PDF-" ] || fail "the installed tav wrote no PDF"
if command -v pdftotext >/dev/null; then
    pdftotext -layout "$far/prog.pdf" - 2>/dev/null | grep -q "writeln(n)" || fail "the installed tav's PDF lacks the listing"
fi
grep -q "^tav:" "$work/stderr" && fail "the installed tav said: $(grep "^tav:" "$work/stderr")"
if [ -n "$module" ]; then
    looked_for=$(realpath "$module") # as the program sees its own path
    mv "$module" "$work/tavrender.so"
    run tav prog lmx '"gone.pdf"' bat
    [ "$rc" -eq 2 ] || fail "installed tav without its module returned $rc for a PDF"
    grep -qF "I/O error 2: file not found" "$work/stderr" || fail "no DOS error for a PDF without the module"
    grep -qF "tav: no PDF or print job can be made: tavrender.so is not installed (looked for $looked_for" "$work/stderr" ||
        fail "no note for a PDF without the module: $(tail -2 "$work/stderr")"
    [ -e "$far/gone.pdf" ] && fail "a PDF without the module left a file"
    mv "$work/tavrender.so" "$module"
fi
rm -f "$far/prog.pdf"

# tavinst finds the shipped file, keeps it, and saves the edited settings in the current
# directory (Enter keeps the first field, Esc leaves the form, y saves).
shipped_before=$(od -An -tx1 "$prefix/share/tav/TAV.PRN")
printf '\n\033y' >"$work/keys"
(cd "$far" && env -u TAV_DATA_DIR PATH=/usr/bin:/bin "$prefix/bin/tavinst" <"$work/keys" >"$work/stdout" 2>"$work/stderr")
rc=$?
[ "$rc" -eq 0 ] || fail "tavinst on the shipped file returned $rc"
grep -qE 'In C:\\.*\\TAV\.PRN:' "$work/stderr" || fail "tavinst did not show the shipped file"
grep -qF "The TAV.PRN found is the one shipped with TAV" "$work/stderr" || fail "tavinst did not say the shipped file is kept"
cmp -s "$far/tav.prn" "$src/data/TAV.PRN" || fail "tavinst did not save the settings in the current directory"
[ "$(od -An -tx1 "$prefix/share/tav/TAV.PRN")" = "$shipped_before" ] || fail "tavinst changed the shipped file"
rm -f "$far/tav.prn" "$far/prog.lst"

# Underlining as the printable codes [ and ], so marked words can be read in the listing;
# the other codes empty, form feed, 80 and 96 columns.
none='\000\377\377\377\377\377\377\377'
printf "\001[\377\377\377\377\377\377\001]\377\377\377\377\377\377$none$none$none$none\014\117\137" >"$far/TAV.PRN"
printf 'program Far;\nvar total: integer;\nbegin\n  total := 0;\n  if total = 0 then writeln(total)\nend.\n' >"$far/far.pas"

run tav far m '"far.lst"' bat
[ "$rc" -eq 0 ] || { fail "installed tav M returned $rc"; cat "$work/stderr" >&2; }
for marked in '[program]' '[begin]' '[if]' '[then]' '[end]'; do
    grep -qF "$marked" "$far/far.lst" 2>/dev/null || fail "key word $marked not marked"
done
grep -qF '[total]' "$far/far.lst" 2>/dev/null && fail "an identifier was marked as a key word"

# Without the installed list the same run must fail: nothing else supplied the key words.
rm -f "$prefix/share/tav/TAV.WDS"
rm -f "$far/far.lst"
run tav far m '"far.lst"' bat
[ "$rc" -eq 1 ] || fail "tav M without the installed TAV.WDS returned $rc"
grep -qF "Error reading TAV.WDS" "$work/stderr" || fail "no TAV.WDS message when the installed list is gone"

# The installed tavinst starts and, at the end of its input, leaves without saving.
rm -f "$far/TAV.PRN" "$prefix/share/tav/TAV.PRN"
run tavinst
[ "$rc" -eq 0 ] || fail "installed tavinst returned $rc"
grep -qF "Nothing changed; nothing saved." "$work/stderr" || fail "installed tavinst did not end its form"
ls "$far" | grep -qix tav.prn && fail "tavinst wrote TAV.PRN though it was not asked to"

# The manual pages: groff's warnings all on, then man -l as a reader would see it.
if command -v groff >/dev/null && command -v man >/dev/null; then
    for page in tav tavinst tavprint; do
        file="$prefix/share/man/man1/$page.1"
        warnings=$(groff -man -ww -z "$file" 2>&1)
        [ -z "$warnings" ] || fail "$page.1: groff warns: $warnings"
        rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$file" 2>"$work/man.err")
        [ -s "$work/man.err" ] && fail "$page.1: man -l says: $(cat "$work/man.err")"
        echo "$rendered" | grep -q "^NAME" || fail "$page.1 renders without a NAME section"
        echo "$rendered" | grep -qi "^ *$page - " || fail "$page.1 does not name $page"
    done
else
    echo "install: groff or man missing, manual pages not rendered"
fi

finish
