#!/usr/bin/env bash
# Printing speed: one generated corpus (200,000 lines by default) listed with LMX by tav to
# the printer's byte stream and to a PDF (the printer emulation and cairo on top of the same
# listing), and by enscript's Pascal highlighting to PostScript, in one run. Prints seconds
# (best of three), lines per second, the output's size, and the ratios the PDF is measured by:
# its lines per second against enscript's, its size against the byte stream's.
# Usage: bench/print.sh [path to tav] [lines]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tav="${1:-$here/../build/tav}"
lines_wanted="${2:-200000}"
[ -x "$tav" ] || { echo "tav not found at $tav (build it, or pass its path)" >&2; exit 1; }
tav="$(cd "$(dirname "$tav")" && pwd)/$(basename "$tav")"
command -v enscript >/dev/null || { echo "enscript is missing: bench/peers.sh installs it" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C PAPERSIZE=a4
lines="$(python3 "$here/make_corpus.py" corpus.pas "$lines_wanted")"
echo "corpus: $lines lines, $(wc -c < corpus.pas) bytes"
cp "$here/../examples/TAV.PRN" .

cases=(
  "tav LMX, byte stream|lmx.lst|$tav corpus.pas lmx '\"LMX.LST\"' bat"
  "tav LMX, PDF|lmx.pdf|$tav corpus.pas lmx '\"LMX.PDF\"' bat"
  "enscript -E pascal|enscript.ps|enscript -q -E pascal -p enscript.ps corpus.pas"
)

printf '%-22s %9s %13s %12s\n' "case" "seconds" "lines/second" "bytes"
declare -A rate size
for entry in "${cases[@]}"; do
  IFS='|' read -r label left command <<< "$entry"
  best=""
  for run in 1 2 3; do
    read -r seconds _ code < <(python3 "$here/measure.py" /dev/null -- bash -c "exec $command 2>/dev/null")
    if [ "$code" != 0 ]; then echo "$label: exit code $code" >&2; fi
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best="$seconds"
    fi
  done
  [ -s "$left" ] || { echo "$label left no output in $left" >&2; exit 1; }
  rate[$label]="$(python3 -c "print(int($lines / $best))")"
  size[$label]="$(wc -c < "$left")"
  printf '%-22s %9s %13s %12s\n' "$label" "$best" "${rate[$label]}" "${size[$label]}"
done
python3 -c "print(f'PDF lines/second vs enscript: {${rate[tav LMX, PDF]} / ${rate[enscript -E pascal]}:.2f} (aim: 2 or more)')"
python3 -c "print(f'PDF size vs byte stream: {${size[tav LMX, PDF]} / ${size[tav LMX, byte stream]}:.2f} (aim: 2 or less)')"
echo "PDF pages: $(pdfinfo lmx.pdf 2>/dev/null | awk '/^Pages:/ {print $2}')"
