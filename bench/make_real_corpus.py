#!/usr/bin/env python3
"""Writes a corpus of real Pascal code of at least the given number of lines: Free Pascal's
own parser (fcl-passrc/src/pparser.pp of Debian's fpc-source-3.2.2), its include lines left
out, repeated, with CR LF line ends. Its thousands of distinct identifiers and long lines
load the cross-reference as real code does, which the generated corpus does not.
Usage: make_real_corpus.py <output> <lines>; prints the number of lines written."""
import re
import sys

SOURCE = "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pparser.pp"


def main():
    output, wanted = sys.argv[1], int(sys.argv[2])
    try:
        with open(SOURCE, "rb") as source:
            text = source.read()
    except OSError as error:
        sys.exit(f"{SOURCE}: {error.strerror} (install the Debian package fpc-source-3.2.2)")
    include = re.compile(rb"^\{\$i(nclude)?\s", re.IGNORECASE)
    lines = [line for line in re.split(rb"\r\n|\r|\n", text) if not include.match(line)]
    copies = -(-wanted // len(lines))
    with open(output, "wb") as corpus:
        corpus.write(b"\r\n".join(lines * copies) + b"\r\n")
    print(len(lines) * copies)


if __name__ == "__main__":
    main()
