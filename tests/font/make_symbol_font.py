#!/usr/bin/python3
"""Writes a small TrueType symbol font for the font reader's tests: a Windows Symbol character map that puts its glyphs
at 0xF020 and up, and a post table of version 2.0, which names the glyphs, or 3.0, which does not.
   make_symbol_font.py PATH VERSION
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


path, post_format = sys.argv[1], float(sys.argv[2])
names = [".notdef", "space", "A", "Euro", "arrowright", "uni2665"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({})
fb.setupGlyf({name: box(600) for name in names})
fb.setupHorizontalMetrics({name: (600, 50) for name in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Judged Symbol", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost(keepGlyphNames=post_format == 2)
symbol = cmap_format_4(4)
symbol.platformID, symbol.platEncID, symbol.language = 3, 0, 0
symbol.cmap = {0xF020 + i: name for i, name in enumerate(names[1:])}
fb.font["cmap"].tables = [symbol]
fb.font["post"].formatType = post_format
fb.save(path)
