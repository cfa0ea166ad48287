#!/usr/bin/env python3
"""Writes TAV.PRN for a common 9-pin dot-matrix printer: 51 bytes, six codes of a length byte
and seven code slots each, then the page control and the pica and elite columns."""
import pathlib

ESC = 27
UNUSED = 255  # slots past a code's length

codes = [
    ("underline on", [ESC, ord("-"), 1]),
    ("underline off", [ESC, ord("-"), 0]),
    ("pica", [ESC, ord("P")]),
    ("elite", [ESC, ord("M")]),
    ("before printing: reset", [ESC, ord("@")]),
    ("after printing: reset", [ESC, ord("@")]),
]
FORM_FEED = 12     # page control: 12 ends pages with a form feed (66-line pages)
PICA_COLUMNS = 79  # 80 columns, one less
ELITE_COLUMNS = 95 # 96 columns, one less

record = bytearray()
for _, code in codes:
    record.append(len(code))
    record.extend(code + [UNUSED] * (7 - len(code)))
record.extend([FORM_FEED, PICA_COLUMNS, ELITE_COLUMNS])
assert len(record) == 51

pathlib.Path(__file__).with_name("TAV.PRN").write_bytes(bytes(record))
