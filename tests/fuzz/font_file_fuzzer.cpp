// Font files and font-list cache records, read by the font model from memory: every member of a collection, its
// character maps and glyph metrics, and the same bytes as a cache record.
#include <algorithm>
#include <sstream>
#include <string>

#include "font/sfnt/font_identifier.h"
#include "font/sfnt/memory_stream.h"
#include "font/sfnt/truetype_font.h"

namespace {

constexpr unsigned kMembersTried = 4;

void Use(const velmora::font::TrueTypeFont& font) {
  font.getGlyphIndexByUnicode('A');
  font.getUnicodeByGlyphIndex(1);
  font.isExtensionFont();
  velmora::font::GlyphBoundingBox box;
  double advance = 0;
  for (unsigned glyph : {0u, 1u, font.getGlyphNumber() / 2, font.getGlyphNumber() - 1}) {
    font.getGlyphExtents(glyph, box, advance);
    font.getGlyphVerticalExtents(glyph, box, advance);
  }
  std::vector<unsigned short> widths(62, 500);
  font.getSubstitutionFontWidthRatioMean(1000, widths);
  std::ostringstream cache;
  font.writeCache(cache);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  velmora::rdp::basic_imemorystream<char> stream(bytes, bytes + size);
  velmora::font::identifyFontFile(stream, 0);
  const size_t members = velmora::font::countTTCFonts(stream);
  for (unsigned index : {velmora::font::kPlainFontIndex, 0u, 1u, 2u, 3u}) {
    if (index != velmora::font::kPlainFontIndex && index >= std::min<size_t>(members, kMembersTried)) break;
    try {
      stream.clear();
      const velmora::font::TrueTypeFont font("fuzzed.ttf", index, stream, true);
      Use(font);
    } catch (const std::exception&) {
    }
  }
  try {
    stream.clear();
    stream.seekg(0);
    velmora::font::TrueTypeFont cached;
    cached.readCache(stream);
  } catch (const std::exception&) {
  }
  return 0;
}
