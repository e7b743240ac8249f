// The program of the text layer's font, for a file that must carry its fonts: a TrueType font of one empty glyph, as
// wide as every glyph of the layer, which the codes of every character map to. The layer is never drawn, so this is
// all that a reader needs, and the file grows by a few hundred bytes rather than by an installed font.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::karvo {

// The glyph that every code of the layer is drawn with.
constexpr uint16_t kLayerGlyph = 1;

// The font file, with `advance` and the reach above and below the base line in thousandths of an em.
std::string GlyphlessTrueType(int advance, int ascent, int descent);

// The map from codes to glyphs of a font of two-byte codes up to `last_code`: code 0 to the missing glyph, every other
// to kLayerGlyph.
std::string LayerGlyphMap(unsigned last_code);

}  // namespace velmora::karvo
