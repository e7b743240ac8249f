"""Measures which horizontal bands of a text line the glyphs of a TrueType font cover."""

import struct

LOWER_DESCENDER, UPPER_DESCENDER, X_BAND, ASCENDER, ACCENT = 1, 2, 4, 8, 16


class Font:
    def __init__(self, path):
        self.data = path.read_bytes()
        entries = (self.read(">4s4xI", 12 + 16 * i) for i in range(self.read(">H", 4)[0]))
        self.tables = {tag.decode(): offset for tag, offset in entries}
        self.glyphs = self.read_character_map()
        top, x_line, descender = self.extent("H")[1], self.extent("x")[1], self.extent("p")[0]
        self.edges = {
            LOWER_DESCENDER: (descender, descender / 2),
            UPPER_DESCENDER: (descender / 2, 0),
            X_BAND: (0, x_line),
            ASCENDER: (x_line, top),
            ACCENT: (top + (top - x_line) / 4, top + (top - x_line)),  # ascenders reach a little above the capitals
        }

    def read(self, layout, offset):
        return struct.unpack_from(layout, self.data, offset)

    def read_character_map(self):
        cmap = self.tables["cmap"]
        records = (self.read(">HHI", cmap + 4 + 8 * i) for i in range(self.read(">H", cmap + 2)[0]))
        table = cmap + next(offset for platform, encoding, offset in records if (platform, encoding) == (3, 1))
        stride = self.read(">H", table + 6)[0]
        glyphs = {}
        for segment in range(table + 14, table + 14 + stride, 2):
            last = self.read(">H", segment)[0]
            first, delta, list_offset = (self.read(">H", segment + 2 + n * stride)[0] for n in (1, 2, 3))
            for code in range(first, min(last, 0xFFFE) + 1):
                place = segment + 2 + 3 * stride + list_offset + 2 * (code - first)
                glyph = self.read(">H", place)[0] if list_offset else code
                if glyph:
                    glyphs[chr(code)] = (glyph + delta) & 0xFFFF
        return glyphs

    def extent(self, character):
        """(bottom, top) in font units, or None for a character without ink."""
        if character not in self.glyphs:
            return None
        glyph, loca = self.glyphs[character], self.tables["loca"]
        if self.read(">H", self.tables["head"] + 50)[0]:
            start, end = self.read(">II", loca + 4 * glyph)
        else:
            start, end = (2 * offset for offset in self.read(">HH", loca + 2 * glyph))
        return self.read(">4xh2xh", self.tables["glyf"] + start) if start < end else None

    def bands(self, character):
        """The bands of which the glyph covers a good part; for a small glyph, the one that holds most of it."""
        extent = self.extent(character)
        if not extent:
            return 0
        overlap = {band: min(extent[1], top) - max(extent[0], bottom) for band, (bottom, top) in self.edges.items()}
        covered = sum(band for band, (bottom, top) in self.edges.items() if overlap[band] > 0.45 * (top - bottom))
        return covered or max(overlap, key=overlap.get)
