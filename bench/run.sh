#!/usr/bin/env bash
# Listing speed: cat and pr -n against tav, to a file in batch mode, with and without a
# pseudo-terminal. Prints lines per second, the ratio to cat and the peak memory of each.
# Usage: bench/run.sh [path to tav] [lines] [generated|real]
# The generated corpus (make_corpus.py) is one small program copied over and over; the real
# one (make_real_corpus.py) is Free Pascal's own parser repeated, with its many identifiers.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tav="${1:-$here/../build/tav}"
lines_wanted="${2:-200000}"
corpus_kind="${3:-generated}"
[ -x "$tav" ] || { echo "tav not found at $tav (build it, or pass its path)" >&2; exit 1; }
tav="$(cd "$(dirname "$tav")" && pwd)/$(basename "$tav")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
case $corpus_kind in
generated) lines="$(python3 "$here/make_corpus.py" corpus.pas "$lines_wanted")" ;;
real) lines="$(python3 "$here/make_real_corpus.py" corpus.pas "$lines_wanted")" ;;
*) echo "corpus is generated or real, not $corpus_kind" >&2; exit 1 ;;
esac
echo "$corpus_kind corpus: $lines lines, $(wc -c < corpus.pas) bytes, in $work"

# Each case: a label, --pty or nothing, the file its standard output goes to, the command.
# tav writes its listing to the file named in quotes; its screen goes to the terminal or,
# without one, to standard error (dropped).
cases=(
  "cat||cat.out|cat corpus.pas"
  "pr -n||pr.out|pr -n corpus.pas"
  "tav L, batch||/dev/null|$tav corpus.pas l '\"L.LST\"' bat"
  "tav, batch||/dev/null|$tav corpus.pas '\"PLAIN.LST\"' bat"
  "tav L, pty|--pty|/dev/null|$tav corpus.pas l '\"LPTY.LST\"' bat"
  "tav, pty|--pty|/dev/null|$tav corpus.pas '\"PLPTY.LST\"' bat"
)
# The cross-reference: numbered, marked and cross-referenced, and the report alone. They need
# a TAV.PRN (underline codes, form feed, 80 and 96 columns) in the working directory.
printf '\003\033-1\0\0\0\0\003\033-0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0\014\120\140' > TAV.PRN
cases+=(
  "tav LMX, batch||/dev/null|$tav corpus.pas lmx '\"LMX.LST\"' bat"
  "tav X, batch||/dev/null|$tav corpus.pas x '\"X.LST\"' bat"
)

printf '%-16s %10s %14s %9s %12s\n' "case" "seconds" "lines/second" "vs cat" "peak KiB"
cat_rate=""
for entry in "${cases[@]}"; do
  IFS='|' read -r label pty out command <<< "$entry"
  best=""
  for run in 1 2 3; do
    # shellcheck disable=SC2086
    read -r seconds peak code < <(python3 "$here/measure.py" $pty "$out" -- bash -c "exec $command")
    if [ "$code" != 0 ]; then echo "$label: exit code $code" >&2; fi
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best="$seconds"; best_peak="$peak"
    fi
  done
  rate="$(python3 -c "print(int($lines / $best))")"
  [ -n "$cat_rate" ] || cat_rate="$rate"
  ratio="$(python3 -c "print(f'{$rate / $cat_rate:.3f}')")"
  printf '%-16s %10s %14s %9s %12s\n' "$label" "$best" "$rate" "$ratio" "$best_peak"
done
for listing in L.LST PLAIN.LST; do
  [ -s "$work/$(echo "$listing" | tr 'A-Z' 'a-z')" ] || echo "warning: $listing is empty" >&2
done
for listing in LMX.LST X.LST; do
  grep -q "Identifiers: " "$work/$(echo "$listing" | tr 'A-Z' 'a-z')" || echo "warning: $listing has no cross-reference" >&2
done

# Start-up: a two-line file with LMX against /bin/true, with PATH=/usr/bin:/bin.
python3 "$here/startup.py" "$tav"
