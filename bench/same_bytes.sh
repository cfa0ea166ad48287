#!/usr/bin/env bash
# Whether two builds of tav list exactly the same bytes: the listing, the screen text written
# to standard error and the exit code of every case must be equal.
# Cases: the generated corpus and the real-code corpus (LINES lines each) with the options
# l, lmx, x, m, mx and none, under a TAV.PRN with underline codes and with no TAV.PRN at all
# (no underline codes: the overstrike line); and a few Free Pascal sources with those two
# settings and with narrow ones (a few columns, so lines are cut and carried over with codes
# in them).
# Usage: bench/same_bytes.sh OLD_TAV NEW_TAV [LINES]   (LINES defaults to 1000000)
# Exit code 0 when every case is the same, 1 when any differs (each one named).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
old="${1:?usage: same_bytes.sh OLD_TAV NEW_TAV [LINES]}"
new="${2:?usage: same_bytes.sh OLD_TAV NEW_TAV [LINES]}"
lines_wanted="${3:-1000000}"
for tav in "$old" "$new"; do [ -x "$tav" ] || { echo "not an executable: $tav" >&2; exit 2; }; done
old="$(cd "$(dirname "$old")" && pwd)/$(basename "$old")"
new="$(cd "$(dirname "$new")" && pwd)/$(basename "$new")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_corpus.py" "$work/generated.pas" "$lines_wanted" >/dev/null
python3 "$here/make_real_corpus.py" "$work/real.pas" "$lines_wanted" >/dev/null

# A few real sources: long lines, tabs, nested comments and strings, classes and records.
fpc=/usr/share/fpcsrc/3.2.2
sources=()
for f in packages/fcl-passrc/src/pparser.pp packages/fcl-passrc/src/pastree.pp rtl/objpas/classes/classesh.inc \
  rtl/inc/system.inc packages/fcl-base/src/inifiles.pp rtl/unix/sysutils.pp packages/fcl-json/src/fpjson.pp \
  rtl/objpas/sysutils/sysstrh.inc; do
  [ -f "$fpc/$f" ] && sources+=("$fpc/$f")
done
[ ${#sources[@]} -gt 0 ] || echo "Free Pascal sources not found: only the corpora are compared" >&2

# TAV.PRN: six codes of a length byte and seven bytes, the page control and the pica and elite
# columns.
under_codes='\003\033-1\0\0\0\0\003\033-0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0'
plain_codes='\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0'
make_settings() { # directory, kind
  case $2 in
  under) printf "$under_codes"'\014\120\140' > "$1/TAV.PRN" ;;
  none) ;;
  under-narrow) printf "$under_codes"'\014\006\017' > "$1/TAV.PRN" ;;
  plain-narrow) printf "$plain_codes"'\014\005\016' > "$1/TAV.PRN" ;;
  plain-wide) printf "$plain_codes"'\014\200\240' > "$1/TAV.PRN" ;;
  esac
}

# One case a line: source, settings, options ("-" for none).
cases="$work/cases"
: > "$cases"
for corpus in generated real; do
  for settings in under none; do
    for options in l lmx x m mx -; do echo "$work/$corpus.pas $settings $options" >> "$cases"; done
  done
done
for source in "${sources[@]}"; do
  for settings in under none under-narrow plain-narrow plain-wide; do
    for options in l lmx x m mx lm -; do echo "$source $settings $options" >> "$cases"; done
  done
done

run_case() { # source settings options -> "same" or "DIFFERS ..."
  local source="$1" settings="$2" options="$3"
  local dir
  dir="$(mktemp -d "$work/case.XXXXXX")"
  for side in old new; do
    mkdir "$dir/$side"
    make_settings "$dir/$side" "$settings"
    ln -s "$source" "$dir/$side/source.pas"
    local tav="$old"
    [ $side = new ] && tav="$new"
    local opt=()
    [ "$options" = - ] || opt=("$options")
    (cd "$dir/$side" && "$tav" source.pas "${opt[@]}" '"OUT.LST"' bat < /dev/null > stdout 2> stderr; echo $? > code) || true
  done
  local what="$(basename "$source") settings=$settings options=$options"
  for file in out.lst stdout stderr code; do
    if ! cmp -s "$dir/old/$file" "$dir/new/$file"; then
      echo "DIFFERS in $file: $what"
      rm -rf "$dir"
      return
    fi
  done
  echo "same: $what"
  rm -rf "$dir"
}
export -f run_case make_settings
export old new work under_codes plain_codes

results="$work/results"
xargs -P "${JOBS:-4}" -L 1 bash -c 'run_case "$@"' _ < "$cases" > "$results"
total="$(wc -l < "$results")"
differing="$(grep -c '^DIFFERS' "$results" || true)"
grep '^DIFFERS' "$results" || true
echo "$((total - differing)) of $total cases the same ($lines_wanted-line corpora, ${#sources[@]} Free Pascal sources)"
[ "$differing" -eq 0 ]
