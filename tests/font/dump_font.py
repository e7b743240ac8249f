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
"""

import sys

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
print("\n".join(out))
