#!/usr/bin/python3
"""Prints what fontTools reads of one face, for the font reader's tests to compare with:
   N <nameID> <text>          the first non-empty Windows English name of IDs 1, 4 and 6
   C <code> <glyph>           the default character map (Windows UCS-4, else Windows Unicode, else Macintosh Roman)
   G <glyph> <advance> <xMin> <yMin> <xMax> <yMax>   per glyph; no box for an empty glyph
   S <tag>                    the GSUB script tags, in order
   F <tag> <lookup>...        the GSUB feature records, in order
   L <lookup> <in> <out>      the pairs of each single-substitution lookup, the first subtable winning
   K <kind>                   TrueType, OpenTypeCFF or OpenTypeCIDCFF: the sfnt version, and whether the CFF table's
                              Name INDEX holds "CIDFontName"
   M <field> <value>          head, hhea, vhea, maxp and OS/2 values, as a reader that needs the OS/2 fields up to
                              usWinDescent sees them (a shorter OS/2 counts as absent; the code-page and Unicode ranges
                              need a table of version 1 or later, 86 bytes long)
   V <glyph> <advance> <tsb>  the vertical metrics, when the face has vmtx
   P <unicode> <glyph>        the glyphs that the post table names (version 1, or 2 with at most 1000 glyphs) with a
                              name of the Adobe Glyph List that stands for one character
"""

import re
import sys

from fontTools import agl
from fontTools.ttLib import TTFont

path, index = sys.argv[1], int(sys.argv[2])
font = TTFont(path, fontNumber=index if index >= 0 else -1, lazy=False)
out = []
if font.sfntVersion == "OTTO" and "CFF " in font:
    out.append("K OpenTypeCIDCFF" if "CIDFontName" in font["CFF "].cff.fontNames else "K OpenTypeCFF")
elif font.sfntVersion in ("\0\1\0\0", "true"):
    out.append("K TrueType")
for name_id in (1, 4, 6):
    for record in font["name"].names:
        if record.platformID == 3 and record.langID == 0x409 and record.nameID == name_id:
            try:
                text = record.toUnicode().split("\0")[0]
            except UnicodeDecodeError:
                continue
            if text:
                out.append(f"N {name_id} {text.encode('utf-8').hex()}")
                break
order = font.getGlyphOrder()
ids = {name: i for i, name in enumerate(order)}
cmap = font["cmap"]
for platform, encoding in ((3, 10), (3, 1), (1, 0)):
    table = cmap.getcmap(platform, encoding)
    if table is not None:
        for code, name in sorted(table.cmap.items()):
            out.append(f"C {code} {ids[name]}")
        break
glyf = font["glyf"] if "glyf" in font else None
hmtx = font["hmtx"]
for i, name in enumerate(order):
    line = f"G {i} {hmtx[name][0]}"
    if glyf is not None:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        if glyph.numberOfContours != 0 and hasattr(glyph, "xMin"):
            line += f" {glyph.xMin} {glyph.yMin} {glyph.xMax} {glyph.yMax}"
    out.append(line)
if "GSUB" in font and font["GSUB"].table.ScriptList is not None:
    gsub = font["GSUB"].table
    for record in gsub.ScriptList.ScriptRecord:
        out.append(f"S {record.ScriptTag.encode().hex()}")
    # A table may leave its feature or lookup list out (a null offset): it then has none.
    features = gsub.FeatureList.FeatureRecord if gsub.FeatureList is not None else []
    lookups = gsub.LookupList.Lookup if gsub.LookupList is not None else []
    for record in features:
        out.append(" ".join(["F", record.FeatureTag.encode().hex()] + [str(i) for i in record.Feature.LookupListIndex]))
    for index, lookup in enumerate(lookups):
        if lookup.LookupType != 1:
            continue
        pairs = {}
        for subtable in lookup.SubTable:
            for source, target in subtable.mapping.items():
                pairs.setdefault(ids[source], ids[target])
        out += [f"L {index} {source} {target}" for source, target in sorted(pairs.items())]
head, hhea, maxp = font["head"], font["hhea"], font["maxp"]
metrics = {
    "unitsPerEm": head.unitsPerEm,
    "xMin": head.xMin,
    "yMin": head.yMin,
    "xMax": head.xMax,
    "yMax": head.yMax,
    "ascender": hhea.ascent,
    "descender": hhea.descent,
    "lineGap": hhea.lineGap,
    "advanceWidthMax": hhea.advanceWidthMax,
    "advanceHeightMax": font["vhea"].advanceHeightMax if "vhea" in font else 0,
    "numGlyphs": maxp.numGlyphs,
}
os2_size = len(font.reader["OS/2"]) if "OS/2" in font.reader else 0
if os2_size >= 78:
    os2 = font["OS/2"]
    panose = os2.panose
    metrics.update({
        "xAvgCharWidth": os2.xAvgCharWidth,
        "sTypoAscender": os2.sTypoAscender,
        "sTypoDescender": os2.sTypoDescender,
        "sTypoLineGap": os2.sTypoLineGap,
        "usWinAscent": os2.usWinAscent,
        "usWinDescent": os2.usWinDescent,
    })
    fields = ("bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast", "bStrokeVariation", "bArmStyle",
              "bLetterForm", "bMidline", "bXHeight")
    metrics.update({f"panose{i}": getattr(panose, field) for i, field in enumerate(fields)})
    if os2.version != 0 and os2_size >= 86:
        metrics.update({f"ulUnicodeRange{i}": getattr(os2, f"ulUnicodeRange{i}") for i in range(1, 5)})
        metrics.update({f"ulCodePageRange{i}": getattr(os2, f"ulCodePageRange{i}") for i in range(1, 3)})
out += [f"M {field} {value}" for field, value in metrics.items()]
if "vmtx" in font:
    vmtx = font["vmtx"]
    out += [f"V {i} {vmtx[name][0]} {vmtx[name][1]}" for i, name in enumerate(order)]
# The reader's glyph-name dictionary gives these two the Greek letters of the Mac OS Roman character set, where the
# glyph list gives the increment and ohm signs.
MAC_OS_ROMAN_READINGS = {"Delta": 0x0394, "Omega": 0x03A9}
post = font["post"]
if post.formatType == 1 or (post.formatType == 2 and len(order) <= 1000):
    for i, name in enumerate(order):
        # fontTools tells repeated names apart by a suffix of its own.
        name = re.sub(r"#\d+$", "", name)
        values = [MAC_OS_ROMAN_READINGS[name]] if name in MAC_OS_ROMAN_READINGS else agl.LEGACY_AGL2UV.get(name, [])
        if len(values) == 1:
            out.append(f"P {values[0]} {i}")
print("\n".join(out))
