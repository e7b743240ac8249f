#!/usr/bin/python3
"""For each line "<path> <index>" of standard input (index -1 for a file that is no collection), prints what
fontTools reads of the face's OS/2 table: "<code page bits 0-31> <unicode range bits 32-63>", or "- -" without one."""

import sys

from fontTools.ttLib import TTFont

for line in sys.stdin:
    path, index = line.rsplit(" ", 1)
    index = int(index)
    try:
        font = TTFont(path, fontNumber=index if index >= 0 else -1, lazy=True)
        os2 = font["OS/2"]
        print(getattr(os2, "ulCodePageRange1", 0), os2.ulUnicodeRange2)
    except Exception:  # a face that fontTools cannot read has no ranges to judge
        print("- -")
