/*
 * Checks how font attributes are told from letter boxes and from font names. Prose painted in
 * known fonts becomes rows of boxes, from which the pitch is estimated. The name checks run
 * through tables that put each input beside its expected answer, so a new rule needs a new row.
 * The last test pins the sizes of two character tables and two constants.
 */
#include "recognition/pdfmerge/font_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/pdfmerge/merge_tunables.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

// The letters of a line of prose as a PDF places them: each glyph's box spans its advance.
std::vector<std::vector<SpacedLetter>> LaidOut(const std::string& font, const std::string& text) {
  const test::PagePainter painter(4000, 200, 300);
  const test::TextStyle style{.font = font, .points = 11};
  std::vector<SpacedLetter> line;
  for (size_t k = 0; k < text.size(); ++k) {
    // The left edge is the width of the whole text before the letter, not a running sum of letter
    // widths, so rounding in single widths does not build up along the line.
    const int left = 20 + painter.TextWidth(text.substr(0, k), style);
    const int width = painter.TextWidth(text.substr(k, 1), style);
    const bool space = text[k] == ' ';
    line.push_back({.left = left,
                    .width = width,
                    .baseline = 100,
                    .separator = space,
                    .wordEnd = k + 1 < text.size() && text[k + 1] == ' '});
  }
  return {line};
}

TEST(FontAttributes, SpacingTellsFixedFromProportionalPitch) {
  const std::string prose = test::Prose(14, 3);
  // Integer steps from left to right: 11 * 300 / 72 gives 45 pixels for the type size, and seven
  // tenths of that gives 31. The 11 and 300 must match the size and the painter in LaidOut.
  const int capitals = 11 * 300 / 72 * 7 / 10;
  EXPECT_EQ(EstimatePitch(LaidOut("LiberationMono-Regular", prose), capitals), kFixedPitch);
  EXPECT_EQ(EstimatePitch(LaidOut("LiberationSans-Regular", prose), capitals), kProportional);
  EXPECT_EQ(EstimatePitch(LaidOut("LiberationSerif-Regular", prose), capitals), kProportional);
  // Nine measurable pairs are too few.
  EXPECT_EQ(EstimatePitch(LaidOut("LiberationMono-Regular", "abcdefghij"), capitals), 0u);
}

TEST(FontAttributes, NamesThatDifferOnlyByStyleWords) {
  struct Case {
    std::string_view a, b;
    bool match, aBold, bBold, aItalic, bItalic;
  };
  const Case cases[] = {
      {"Arimo", "Arimo,Bold", true, false, true, false, false},
      {"Arimo", "Arimo-BoldItalic", true, false, true, false, true},
      {"Tinos-Italic", "Tinos", true, false, false, true, false},
      {"Tinos", "Cousine", false, false, false, false, false},
      // A separator without a style word after it ends the comparison.
      {"Tinos-Narrow", "TinosBold-Narrow", false, false, false, false, false},
      {"Tinos-Narrow", "Tinos Bold-Narrow", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    bool aBold, bBold, aItalic, bItalic;
    EXPECT_EQ(compare_font_style_names(&aBold, &bBold, &aItalic, &bItalic, c.a, c.b), c.match) << c.a << " " << c.b;
    // The flags start uninitialised and are read only after a match, so the false values in the
    // rows without a match are never compared.
    if (!c.match) continue;
    EXPECT_EQ(aBold, c.aBold) << c.a;
    EXPECT_EQ(bBold, c.bBold) << c.b;
    EXPECT_EQ(aItalic, c.aItalic) << c.a;
    EXPECT_EQ(bItalic, c.bItalic) << c.b;
  }
}

TEST(FontAttributes, WingdingsByTheFamilyOfItsName) {
  struct Case {
    std::string_view name;
    bool wingdings;
  };
  // What follows the family name decides: its end, a hyphen or a comma keeps the match, while a
  // digit or further letters make it another family. Text in front, such as "abcdef+" or "ms",
  // does no harm.
  const Case cases[] = {
      {"wingdings", true},
      {"wingdings-regular", true},
      {"abcdef+wingdings-regular", true},
      {"wingdings,bold", true},
      {"mswingdings", true},
      {"wingdings2", false},
      {"abcdef+wingdings3-regular", false},
      {"wingdingsextra-regular", false},
      {"symbol", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesWingdings(c.name), c.wingdings) << c.name;
}

TEST(FontAttributes, SymbolFontRepertoires) {
  EXPECT_EQ(SymbolFontCharacters().size(), 189u);
  EXPECT_EQ(WingdingsCharacters().size(), 142u);
  EXPECT_TRUE(HoldsCode(SymbolFontCharacters(), 0x03B1));  // alpha
  EXPECT_FALSE(HoldsCode(SymbolFontCharacters(), u'a'));
  EXPECT_EQ(PdfArabicKashida(), 2);
  EXPECT_EQ(PdfSignUseOnlyPdf(), 0);
}

}  // namespace
}  // namespace velmora
