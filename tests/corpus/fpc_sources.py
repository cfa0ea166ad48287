#!/usr/bin/env python3
"""Lists every Free Pascal source of Debian's fpc-source package (rtl and packages: .pp,
.pas and .inc) with options L and LMX, the shipped TAV.WDS and examples/TAV.PRN, and checks
each listing against its source:

- no character of the source is missing: the non-blank characters of the listing's text
  (printer codes, number columns and the include notes taken out) are exactly those of the
  source;
- no run stops early: exit code 0, the end-of-run codes last, every source line numbered,
  and with X the totals line counting every line;
- every row of the cross-reference parses as a name and blank-separated line numbers, none
  above the last line.

Each file is listed alone from an empty directory (through a link), so its include files are
not pulled in: every file is checked in its own right. Also prints the share of files whose
B/E count stays balanced (never below 0, ending at 0, or at 1 on a final "END.").

Usage: fpc_sources.py <tav> <source dir> [--every N] [--jobs N]
Exit code 77 (skipped) when the Free Pascal sources are not installed.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

FPC_ROOT = "/usr/share/fpcsrc/3.2.2"
SUFFIXES = (".pp", ".pas", ".inc")

# The codes of examples/TAV.PRN: underline on and off, pica, elite, before and after printing.
CODES = re.compile(rb"\x1b-\x01|\x1b-\x00|\x1bP|\x1bM|\x1b@")
BLANKS = bytes.maketrans(b"", b"")
BLANK_BYTES = b" \t\0\r\n\f"
NOT_FOUND_NOTE = re.compile(rb" *<=== Couldn't find it\.$")
NUMBERED = {"L": re.compile(rb"^ *(\d+)  "), "LMX": re.compile(rb"^ *(\d+) +(-?\d+)    ")}
CONTINUED = {"L": b" " * 7, "LMX": b" " * 12}
XREF_ROW = re.compile(rb"^ ([A-Za-z_][A-Za-z0-9_.]*)?( +\d+)+$")
TOTALS = re.compile(rb"^Lines: (\d+) +Identifiers: \d+ +Occurrences: \d+( +Procedures: \d+)?$")
LAST_END = re.compile(rb"(?i)\bend\b\s*(\.?)")


def non_blank(text):
    return text.translate(BLANKS, BLANK_BYTES)


def source_lines(data):
    """The lines as the lister reads them: ended by CR LF, CR or LF; Ctrl-Z ends the file."""
    data = data.split(b"\x1a", 1)[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def check_listing(options, listing, source, line_count, last_numbered):
    """Problems found in one listing (empty when it is right), and the B/E counts."""
    problems = []
    if not listing.endswith(b"\x1bP\x1b@"):
        problems.append("the listing does not end with the end-of-run codes")
    text = []
    counts = []
    last_number = 0
    report = []
    in_report = False
    for raw in CODES.sub(b"", listing).replace(b"\f", b"").split(b"\r\n"):
        if in_report:
            report.append(raw)
            continue
        if raw == b"Crosslisting of Identifiers:":
            in_report = True
            continue
        numbered = NUMBERED[options].match(raw)
        if numbered:
            last_number = int(numbered.group(1))
            if options == "LMX":
                counts.append(int(numbered.group(2)))
            body = raw[numbered.end():]
        elif raw.startswith(CONTINUED[options]):
            body = raw[len(CONTINUED[options]):]
        else:
            continue  # header and frame lines
        text.append(NOT_FOUND_NOTE.sub(b"", body))
    listed = non_blank(b"".join(text))
    expected = non_blank(source)
    if listed != expected:
        at = next((i for i, (a, b) in enumerate(zip(listed, expected)) if a != b), min(len(listed), len(expected)))
        problems.append(f"text differs at non-blank character {at}: listing {listed[at:at + 30]!r}, "
                        f"source {expected[at:at + 30]!r}")
    if last_number != last_numbered:
        problems.append(f"the last numbered line is {last_number}, not {last_numbered}")
    if options == "LMX":
        problems += check_report(report, line_count)
    return problems, counts


def check_report(rows, line_count):
    problems = []
    totals = None
    for row in rows:
        if not row or row == b"Procedures and Functions:" or row.startswith(b"File: "):
            continue
        match = TOTALS.match(row)
        if match:
            totals = int(match.group(1))
            continue
        if not XREF_ROW.match(row):
            problems.append(f"report row does not parse: {row[:60]!r}")
            continue
        numbers = [int(n) for n in row.split()[(0 if row[1:2] == b" " else 1):]]
        if any(n < 1 or n > max(line_count, 1) for n in numbers):
            problems.append(f"report row has a number outside 1..{line_count}: {row[:60]!r}")
    if totals is None:
        problems.append("no totals line: the report is missing or cut short")
    elif totals != line_count:
        problems.append(f"totals count {totals} lines of {line_count}")
    return problems[:5]


def balanced(counts, source):
    if not counts:
        return True  # nothing but empty lines
    if min(counts) < 0:
        return False
    if counts[-1] == 0:
        return True
    ends = LAST_END.findall(source)
    return counts[-1] == 1 and bool(ends) and ends[-1] == b"."


def list_file(tav, env, work, path, options):
    run_dir = tempfile.mkdtemp(dir=work)
    name = os.path.basename(path)
    os.symlink(path, os.path.join(run_dir, name))
    output = os.path.join(run_dir, "o.lst")
    try:
        done = subprocess.run([tav, name, options, '"o.lst"', "BAT"], cwd=run_dir, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=300)
        code = done.returncode
        with open(output, "rb") as listing_file:
            listing = listing_file.read()
    except subprocess.TimeoutExpired:
        code, listing = "timeout", b""
    except FileNotFoundError:
        listing = b""
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)
    return code, listing


def check_file(tav, env, work, path):
    with open(path, "rb") as source_file:
        data = source_file.read()
    source = data.split(b"\x1a", 1)[0]
    lines = source_lines(data)
    line_count = len(lines)
    # An empty line is printed without its number: the last number is that of the last line
    # that holds anything.
    last_numbered = max((i + 1 for i, line in enumerate(lines) if line), default=0)
    problems = []
    counts = []
    for options in ("L", "LMX"):
        code, listing = list_file(tav, env, work, path, options)
        if code != 0:
            problems.append(f"{options}: exit code {code}")
            continue
        found, option_counts = check_listing(options, listing, source, line_count, last_numbered)
        problems += [f"{options}: {p}" for p in found]
        if options == "LMX":
            counts = option_counts
    return path, problems, balanced(counts, source), counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tav")
    parser.add_argument("source_dir")
    parser.add_argument("--every", type=int, default=1, help="list every Nth file only")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    source_dir = os.path.realpath(args.source_dir)
    if not os.path.isdir(FPC_ROOT):
        print(f"{FPC_ROOT} is not installed (Debian package fpc-source-3.2.2): skipped")
        return 77

    files = []
    for part in ("rtl", "packages"):
        for directory, _, names in os.walk(os.path.join(FPC_ROOT, part)):
            files += [os.path.join(directory, n) for n in names if n.lower().endswith(SUFFIXES)]
    files = sorted(files)[::args.every]

    work = tempfile.mkdtemp(prefix="tav-corpus-")
    prn = os.path.join(work, "prn")
    os.mkdir(prn)
    shutil.copy(os.path.join(source_dir, "examples", "TAV.PRN"), prn)
    env = dict(os.environ, PATH=f"{prn}:/usr/bin:/bin", TAV_DATA_DIR=os.path.join(source_dir, "data"))
    env.pop("NO_COLOR", None)

    failed = []
    unbalanced = collections.Counter()
    balanced_files = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = [pool.submit(check_file, os.path.realpath(args.tav), env, work, f) for f in files]
            for job in concurrent.futures.as_completed(jobs):
                path, problems, is_balanced, counts = job.result()
                if problems:
                    failed.append((path, problems))
                if is_balanced:
                    balanced_files += 1
                elif counts:
                    reason = "went below 0" if min(counts) < 0 else f"ended at {counts[-1]}"
                    unbalanced[(reason, os.path.splitext(path)[1].lower())] += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for path, problems in sorted(failed)[:40]:
        print(os.path.relpath(path, FPC_ROOT))
        for p in problems[:4]:
            print("   ", p)
    share = 100.0 * balanced_files / max(len(files), 1)
    print(f"{len(files)} files listed with L and LMX; {len(failed)} with problems")
    print(f"B/E count balanced in {balanced_files} of {len(files)} files ({share:.1f} %)")
    for (reason, suffix), n in sorted(unbalanced.items(), key=lambda item: -item[1]):
        print(f"    {n:5d} {suffix} files: {reason}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
