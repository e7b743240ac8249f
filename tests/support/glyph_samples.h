// Single glyphs and short joined Arabic runs drawn with FreeType, cropped to their ink, one byte (0 or 1) per pixel:
// the samples of the glyph patches, and their judge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

struct GlyphSample {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // 1 is ink

  bool Empty() const { return width == 0 || height == 0; }
};

// How a run of Arabic letters joins to the letters around it.
enum class ArabicContext { kAlone, kAfterJoin, kBeforeJoin, kBetweenJoins };
inline constexpr ArabicContext kArabicContexts[] = {ArabicContext::kAlone, ArabicContext::kAfterJoin,
                                                    ArabicContext::kBeforeJoin, ArabicContext::kBetweenJoins};

// The presentation forms of a run in reading order, joined as Arabic joins, lam with alef as one ligature; characters
// without forms stay as they are. Empty when a context asks for a join that the run's end letters cannot make.
std::u32string ArabicForms(std::u16string_view text, ArabicContext context);

// Draws characters at `pixels_per_em`, right to left when `right_to_left`, and crops the ink (coverage of half or
// more). Empty when the font lacks a character or draws nothing.
GlyphSample DrawGlyphs(const std::string& font_file, std::u32string_view characters, int pixels_per_em,
                       bool right_to_left);

}  // namespace velmora::test
