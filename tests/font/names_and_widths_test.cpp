// Name-record decoding by platform and encoding, and the width statistics that font substitution compares fonts by.
#include <gmock/gmock.h>

#include <sstream>

#include "font/sfnt/name_record.h"
#include "font/sfnt/truetype_font.h"
#include "support/text.h"
#include "tests/font/sfnt_builder.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using test::BigEndian;

// Wraps the bytes in a name table of one record and decodes that record, so each check below
// depends only on the platform, encoding and bytes it passes.
std::u16string Decoded(uint16_t platform, uint16_t encoding, const std::string& bytes) {
  const std::string table = test::NameTable({{platform, encoding, 0, 1, bytes}});
  font::TableLoader loader;
  loader.load(table.data(), static_cast<uint32_t>(table.size()));
  // The strings start behind the 6-byte header and the single 12-byte record, at 18; a second
  // record in the table above would move them to 30.
  const uint16_t string_offset = 6 + 12;
  return font::NameRecord(loader, 0, string_offset).toUtf16();
}

TEST(NameRecord, DecodesByPlatformAndEncoding) {
  const test::StartedLibrary library;  // the East Asian code pages
  // The explicit length keeps the embedded zero bytes. Five bytes make two UTF-16 units, and the
  // odd last byte is dropped; the lone byte of the next check makes no unit at all.
  EXPECT_EQ(Decoded(3, 1, std::string("\0A\0B\0", 5)), u"AB");
  EXPECT_EQ(Decoded(3, 1, "A"), u"");
  // Byte 0xDB is the euro sign in Mac Roman, hence U+20AC.
  EXPECT_EQ(Decoded(1, 0, "H\xDB"), u"H\u20AC");
  EXPECT_EQ(Decoded(3, 3, "\xCB\xCE\xCC\xE5"), u"\u5B8B\u4F53") << "GBK";
  EXPECT_EQ(Decoded(3, 2, "\x96\xBE\x92\xA9"), u"\u660E\u671D") << "Shift_JIS";
  EXPECT_EQ(Decoded(3, 5, "\xB9\xD9\xC5\xC1"), u"\uBC14\uD0D5") << "UHC";
  EXPECT_EQ(Decoded(3, 4, "\xB7\x73\xB2\xD3"), u"\u65B0\u7D30") << "Big5";
  // Pairs without a decoder give an empty string instead of the raw bytes.
  for (const auto& [platform, encoding] : {std::pair{3, 7}, {1, 4}, {0, 3}})
    EXPECT_EQ(Decoded(static_cast<uint16_t>(platform), static_cast<uint16_t>(encoding), "AB"), u"");
}

// A font whose glyph g (1 to 62) stands for "0"-"9", "A"-"Z", "a"-"z" in turn, with the given advances.
font::TrueTypeFont WidthFont(const std::vector<uint16_t>& advances, uint16_t unitsPerEm = 1000) {
  // One more than the advances, for glyph 0, which gets its own advance of 500 and has no
  // character mapped to it. The runs below reach glyph 62, so callers pass 62 advances.
  const auto glyphs = static_cast<uint16_t>(advances.size() + 1);
  BigEndian hmtx;
  hmtx.U16(500).U16(0);
  for (const uint16_t advance : advances) hmtx.U16(advance).U16(0);
  BigEndian cmap;
  const struct { uint32_t first, last, glyph; } runs[] = {{'0', '9', 1}, {'A', 'Z', 11}, {'a', 'z', 37}};
  cmap.U16(0).U16(1).U16(3).U16(10).U32(12);
  // A format 12 subtable: 16 bytes of header and three 12-byte groups, 52 in all. The groups must
  // ascend by character code, as digits, capitals and small letters do.
  cmap.U16(12).U16(0).U32(16 + 12 * 3).U32(0).U32(3);
  for (const auto& run : runs) cmap.U32(run.first).U32(run.last).U32(run.glyph);
  const std::string file = test::BuildFont({{"head", test::HeadTable(unitsPerEm, false)},
                                            {"hhea", test::HheaTable(600, glyphs)},
                                            {"maxp", test::MaxpTable(glyphs)},
                                            {"hmtx", hmtx.Bytes()},
                                            {"cmap", cmap.Bytes()}});
  // The stream ends with this function while the returned font lives on.
  std::istringstream stream(file);
  return font::TrueTypeFont("widths.ttf", font::kPlainFontIndex, stream, false);
}

// Widths by index: 0 to 9 are the digits, 10 to 35 the capitals, 36 to 61 the small letters, each
// one below its glyph number. An entry left at 0 asks for no width.
std::vector<unsigned short> Wanted(std::initializer_list<std::pair<int, unsigned short>> entries) {
  std::vector<unsigned short> widths(62, 0);
  for (const auto& [index, width] : entries) widths[index] = width;
  return widths;
}

TEST(WidthStatistics, MeanAndDeviationOfTheRatios) {
  const font::TrueTypeFont font = WidthFont(std::vector<uint16_t>(62, 500));
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioMean(1000, Wanted({})), 1.0);
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioAbsoluteMean(1000, Wanted({})), 0.0);
  // Wanted over actual width is 600 / 500 = 1.2 for both letters, yet the expected result is 1.1:
  // it is not their plain mean.
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioMean(1000, Wanted({{10, 600}, {11, 600}})), 1.1);
  // The ratios are 0.5 and 1.5; the 0.25 is their variance.
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioMean(1000, Wanted({{10, 250}, {11, 750}})), 1.0)
      << "a spread of 0.25 says the widths agree on no factor";
  // Ratios 0.9 and 1.1 each lie 0.1 from 1, while the expected figure is 0.15.
  EXPECT_NEAR(font.getSubstitutionFontWidthRatioAbsoluteMean(1000, Wanted({{10, 450}, {11, 550}})), 0.15, 1e-12);
  // The units of the wanted widths count: 2000 per em on a font of 1000 halves the ratios.
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioMean(2000, Wanted({{10, 1000}, {36, 1000}})), 1.0);
  std::vector<double> ratios;
  // With both flags off, the ratio 1.0 of "0" is left out and only "A" remains, 1000 / 500.
  font.calculateWidthStatisticArray(1000, Wanted({{0, 500}, {10, 1000}}), ratios, false, false);
  EXPECT_THAT(ratios, testing::ElementsAre(2.0)) << "the digits only when asked for";
}

TEST(WidthStatistics, MissingLettersCountAsWorstFits) {
  std::vector<uint16_t> advances(62, 500);
  const font::TrueTypeFont font = WidthFont(advances);
  std::vector<unsigned short> all(62, 500);
  EXPECT_DOUBLE_EQ(font.getSubstitutionFontWidthRatioAbsoluteMean(1000, all), 0.0);

  // Without a cmap no letter can be found: the mean stays at the neutral 1.0, and only the
  // absolute mean shows the bad fit.
  std::istringstream stream(test::BuildFont(
      {{"head", test::HeadTable(1000, false)}, {"hhea", test::HheaTable(600, 1)}, {"maxp", test::MaxpTable(1)}}));
  const font::TrueTypeFont no_map("none.ttf", font::kPlainFontIndex, stream, false);
  EXPECT_DOUBLE_EQ(no_map.getSubstitutionFontWidthRatioMean(1000, all), 1.0);
  EXPECT_DOUBLE_EQ(no_map.getSubstitutionFontWidthRatioAbsoluteMean(1000, all), 2.0);

  // Index 0 is the digit "0", so its ratio is 500 / 0, and the infinity must reach the mean.
  advances[0] = 0;
  const font::TrueTypeFont zero_advance = WidthFont(advances);
  EXPECT_TRUE(std::isinf(zero_advance.getSubstitutionFontWidthRatioMean(1000, Wanted({{0, 500}}))));
}

}  // namespace
}  // namespace velmora
