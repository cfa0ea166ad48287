#!/usr/bin/env bash
# tav against the tools a user might take instead, on one corpus: cat, pr -n, enscript's
# Pascal pretty-printing to PostScript, and a shell pipeline that builds an identifier
# cross-reference. Prints seconds (best of three), lines per second and the ratio to cat.
# enscript is installed with apt-get when it is missing and we are root; otherwise its row
# is left out.
# Usage: bench/peers.sh [path to tav] [lines] [generated|real]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tav="${1:-$here/../build/tav}"
lines_wanted="${2:-200000}"
corpus_kind="${3:-generated}"
[ -x "$tav" ] || { echo "tav not found at $tav (build it, or pass its path)" >&2; exit 1; }
tav="$(cd "$(dirname "$tav")" && pwd)/$(basename "$tav")"
words="$here/../data/TAV.WDS"

if ! command -v enscript >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "enscript is missing: installing it with apt-get" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q enscript >/dev/null 2>&1 ||
      { apt-get update -q >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q enscript >/dev/null 2>&1; } ||
      echo "enscript could not be installed: its row is left out" >&2
  else
    echo "enscript is missing and cannot be installed here: its row is left out" >&2
  fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C # the same byte-wise collation and matching for every tool
case $corpus_kind in
generated) lines="$(python3 "$here/make_corpus.py" corpus.pas "$lines_wanted")" ;;
real) lines="$(python3 "$here/make_real_corpus.py" corpus.pas "$lines_wanted")" ;;
*) echo "corpus is generated or real, not $corpus_kind" >&2; exit 1 ;;
esac
echo "$corpus_kind corpus: $lines lines, $(wc -c < corpus.pas) bytes"

# The pipeline's cross-reference: every identifier that is no key word, with the numbers of
# the lines it stands on, one row per identifier in alphabetical order.
cat > xref.sh <<EOF
grep -noE '[A-Za-z_][A-Za-z0-9_]*' corpus.pas |
  awk -F: 'NR == FNR { sub(/\r\$/, ""); key[toupper(\$0)]; next }
           !(toupper(\$2) in key) { print toupper(\$2), \$1 }' "$words" - |
  sort -k1,1 -k2,2n |
  awk '\$1 != id { if (id != "") print id ":" numbers; id = \$1; numbers = "" }
       { numbers = numbers " " \$2 }
       END { if (id != "") print id ":" numbers }'
EOF

# Underline codes, form feed, 80 and 96 columns: what M and X need.
printf '\003\033-1\0\0\0\0\003\033-0\0\0\0\0\002\033P\0\0\0\0\0\002\033M\0\0\0\0\0\002\033@\0\0\0\0\0\002\033@\0\0\0\0\0\014\120\140' > TAV.PRN

# Each case: a label, the file its standard output goes to, the file it leaves, the command.
# tav's screen goes to standard error without a terminal (dropped).
cases=(
  "cat|cat.out|cat.out|cat corpus.pas"
  "pr -n|pr.out|pr.out|pr -n corpus.pas"
)
if command -v enscript >/dev/null; then
  cases+=("enscript -E pascal|/dev/null|enscript.ps|enscript -q -E pascal -p enscript.ps corpus.pas")
fi
cases+=(
  "xref pipeline|pipeline.out|pipeline.out|bash xref.sh"
  "tav|/dev/null|plain.lst|$tav corpus.pas '\"PLAIN.LST\"' bat"
  "tav L|/dev/null|l.lst|$tav corpus.pas l '\"L.LST\"' bat"
  "tav LMX|/dev/null|lmx.lst|$tav corpus.pas lmx '\"LMX.LST\"' bat"
  "tav X|/dev/null|x.lst|$tav corpus.pas x '\"X.LST\"' bat"
)

printf '%-20s %10s %14s %9s\n' "case" "seconds" "lines/second" "vs cat"
cat_rate=""
for entry in "${cases[@]}"; do
  IFS='|' read -r label out left command <<< "$entry"
  best=""
  for run in 1 2 3; do
    read -r seconds _ code < <(python3 "$here/measure.py" "$out" -- bash -c "exec $command")
    if [ "$code" != 0 ]; then echo "$label: exit code $code" >&2; fi
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best="$seconds"
    fi
  done
  [ -s "$left" ] || echo "warning: $label left no output in $left" >&2
  rate="$(python3 -c "print(int($lines / $best))")"
  [ -n "$cat_rate" ] || cat_rate="$rate"
  ratio="$(python3 -c "print(f'{$rate / $cat_rate:.4f}')")"
  printf '%-20s %10s %14s %9s\n' "$label" "$best" "$rate" "$ratio"
done

# Both cross-references should know the same identifiers (the pipeline also takes words in
# comments and strings, so it may know more, never fewer).
tav_ids="$(grep -o 'Identifiers: *[0-9]*' x.lst | grep -o '[0-9]*$' || true)"
echo "identifiers: tav X $tav_ids, pipeline $(wc -l < pipeline.out)"
