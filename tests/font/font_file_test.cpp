// The font object over font files built for each case, and over installed fonts where they show a behaviour.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "font/sfnt/font_identifier.h"
#include "font/sfnt/glyph_outline.h"
#include "font/sfnt/glyph_substitution.h"
#include "font/sfnt/glyph_table.h"
#include "font/sfnt/memory_stream.h"
#include "font/sfnt/offset_table.h"
#include "font/sfnt/table_loader.h"
#include "font/sfnt/truetype_font.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "tests/font/sfnt_builder.h"
#include "tests/support/mutations.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using font::GlyphBoundingBox;
using font::kPlainFontIndex;
using font::TrueTypeFont;
using test::BigEndian;
using test::BuildFont;
using Tables = std::map<std::string, std::string>;

// Opens fonts assembled in memory from single tables and checks the metrics, names, outlines,
// glyph maps and cache records read from them. Most tests start from MinimalTables, add, cut or
// damage one table, join the result with BuildFont and open it through FromBytes. Outline tests
// skip the font and pass raw glyph strings to the outline reader through OutlineOf. A few tests
// need installed fonts and are skipped without them. The cache tests share the counter deletions
// and the process-wide cache deleter, so they reset the one and restore the other.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kSmallFont = "/usr/share/fonts/truetype/sjfonts/Delphine.ttf";
constexpr const char* kCollection = "/usr/share/fonts/truetype/arphic/uming.ttc";

bool Installed(const char* path) { return std::filesystem::exists(path); }

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper or lambda it would leave just that and the test would go on.
#define SKIP_WITHOUT(path) \
  if (!Installed(path)) GTEST_SKIP() << path << " is not installed"

// The three tables without which a font does not open. The 600 is the maximum advance, which also
// serves glyphs when there is no hmtx table.
Tables MinimalTables(uint16_t glyphs = 3) {
  return {{"head", test::HeadTable(1000, false)}, {"hhea", test::HheaTable(600, 1)}, {"maxp", test::MaxpTable(glyphs)}};
}

// The stream ends with this function, yet tests ask the font for glyphs afterwards, so it has to
// keep its own table sources. The font is returned as it is constructed, without a copy; a copy
// would take those sources away from the object copied.
TrueTypeFont FromBytes(const std::string& bytes, unsigned index = kPlainFontIndex, bool full = false) {
  std::istringstream stream(bytes);
  return TrueTypeFont("built.ttf", index, stream, full);
}

// An OS/2 table of the given version and length, with fsSelection, code pages and Windows metrics.
std::string Os2Table(uint16_t version, size_t length, uint32_t codePages1 = 0, uint16_t winAscent = 900) {
  BigEndian os2;
  // Version and average width fill bytes 0 to 3, and the zeros reach to byte 31. The ten bytes
  // after them are the PANOSE numbers; their first two, 2 and 11, describe a Latin text face
  // without serifs.
  os2.U16(version).U16(500).Zeros(28).U8(2).U8(11).U8(6).U8(4).U8(2).U8(2).U8(2).U8(2).U8(2).U8(4);
  // The four Unicode range words take bytes 42 to 57. After the vendor, selection and character
  // limits come the typographic ascender, descender and line gap from byte 68 on.
  os2.U32(1).U32(2).U32(3).U32(4).Zeros(4).U16(0x0040).Zeros(4).U16(800).U16(static_cast<uint16_t>(-200)).U16(90);
  // The Windows metrics end at byte 77 and the two code page words at byte 85. A table therefore
  // needs 78 bytes for its basic fields and 86 for the code pages, which are the lengths the tests
  // cut around.
  os2.U16(winAscent).U16(250).U32(codePages1).U32(0).Zeros(10);
  // The full table has 96 bytes; a greater length does not make it longer.
  return os2.Bytes().substr(0, length);
}

TEST(TrueTypeFont, AMinimalFontHasItsDefaults) {
  const TrueTypeFont font = FromBytes(BuildFont(MinimalTables()));
  EXPECT_EQ(font.getFontUnit(), 1000);
  // The box is written left, top, right, bottom, with y growing upwards.
  EXPECT_EQ(font.getMaxBoundingBox(), (GlyphBoundingBox{-100, 800, 900, -200}));
  EXPECT_EQ(font.getAppleTypographicalDescender(), -200);
  EXPECT_EQ(font.getMaxVerticalAdvance(), 0);
  EXPECT_EQ(font.getNumberOfFontsInTTC(), 0u);
  EXPECT_EQ(font.getPanose(), font::Panose());
  EXPECT_EQ(font.getWindowsTypographicalAscender(), 0);
  EXPECT_EQ(font.getCharSet(), 0u);
  EXPECT_EQ(font.getGlyphIndexByUnicode('A'), font::kNoGlyph);
  // The three glyphs are numbered 0 to 2, so 3 is the first one outside and answers with 0 instead
  // of an exception.
  EXPECT_EQ(font.getUnicodeByGlyphIndex(3), 0u);
  unsigned short platform = 0, encoding = 0;
  font.getDefaultEncodingID(platform, encoding);
  // Without a character map both halves of the default identifier are 0xFFFF. They start as 0
  // here, so the call must have written them.
  EXPECT_EQ(platform, 0xFFFF);
  EXPECT_EQ(encoding, 0xFFFF);
  EXPECT_FALSE(font.hasCharmap());
  EXPECT_THROW(font.getSymbolicEncodingHighByte(), font::InvalidEncodingIndexException);
  // Box and advance start with other values than zero to show that the call clears them for a
  // glyph that does not exist.
  GlyphBoundingBox box{1, 1, 1, 1};
  double advance = 1;
  font.getGlyphExtents(3, box, advance);
  EXPECT_EQ(box, GlyphBoundingBox());
  EXPECT_EQ(advance, 0.0);
  EXPECT_EQ(font.getGlyphAdvanceSize(2), 600.0) << "no hmtx: the maximum advance";
}

TEST(TrueTypeFont, ShortRequiredTablesFailAndShortOptionalOnesCountAsAbsent) {
  const struct {
    const char* tag;
    size_t length;
    bool fails;
  } cases[] = {
      {"head", 51, true},  {"hhea", 35, true},  {"maxp", 5, true},  {"head", 0, true},
      {"vhea", 35, false}, {"OS/2", 77, false}, {"name", 5, false}, {"GSUB", 3, false},
  };
  for (const auto& test : cases) {
    Tables tables = MinimalTables();
    // The optional tables are put in at full length first, so the cut below is the one difference
    // between a case and a complete font.
    tables["vhea"] = test::HheaTable(700, 1);
    tables["OS/2"] = Os2Table(1, 96);
    tables["name"] = test::NameTable({{3, 1, 1033, 4, test::Utf16("Full")}});
    tables["GSUB"] = std::string(12, '\0');
    // The lengths are mostly one byte below what the table's fixed part needs, such as 35 of 36
    // for hhea and 77 of 78 for OS/2.
    tables[test.tag] = tables[test.tag].substr(0, test.length);
    if (test.fails) {
      EXPECT_THROW(FromBytes(BuildFont(tables)), font::TrueTypeFontInitializationFailedException) << test.tag;
      continue;
    }
    // For GSUB there is no value to compare below: the case passes because the font opens at all.
    const TrueTypeFont font = FromBytes(BuildFont(tables));
    const std::string tag = test.tag;
    if (tag == "vhea") {
      EXPECT_EQ(font.getMaxVerticalAdvance(), 0);
    } else if (tag == "OS/2") {
      EXPECT_EQ(font.getAverageCharacterWidth(), 0);
    } else if (tag == "name") {
      EXPECT_EQ(font.getFullName(), "");
    }
  }
  EXPECT_THROW(TrueTypeFont("/nonexistent/font.ttf", kPlainFontIndex, false),
               font::TrueTypeFontInitializationFailedException);
}

TEST(TrueTypeFont, Os2RangesNeedAVersionAndTheirBytes) {
  for (const auto& [version, length, ranges] : {std::tuple{uint16_t{1}, size_t{86}, true},
                                                {uint16_t{0}, size_t{96}, false},
                                                {uint16_t{1}, size_t{85}, false}}) {
    Tables tables = MinimalTables();
    tables["OS/2"] = Os2Table(version, length, 1u << 19, 0xFFFF);
    const TrueTypeFont font = FromBytes(BuildFont(tables));
    // With 85 bytes the Unicode ranges are complete, since they end at byte 57, and yet they read
    // as 0. They are taken together with the code pages or not at all.
    EXPECT_EQ(font.getUnicodeRanges().getRange(0), ranges ? 1u : 0u);
    // Bit 19 of the first code page word is the Korean one.
    EXPECT_EQ(font.getCodePageRanges().hasKoreanCodePage(), ranges);
    EXPECT_EQ(font.getCharSet(), ranges ? font::kCharSetKorean : 0u) << "the code pages give the CJK bits";
    EXPECT_EQ(font.getWindowsTypographicalAscender(), 65535) << "unsigned";
    EXPECT_EQ(font.getTypographicalDescender(), -200);
    EXPECT_TRUE(font.getPanose().isSansSerif());
    EXPECT_TRUE(font.getWesternStyle().isNotBold());
  }
}

TEST(TrueTypeFont, NamesComeFromUsableWindowsRecords) {
  const auto names_of = [](const std::vector<test::NameEntry>& entries, uint32_t code_pages = 0) {
    Tables tables = MinimalTables();
    tables["name"] = test::NameTable(entries);
    if (code_pages) tables["OS/2"] = Os2Table(1, 96, code_pages);
    return FromBytes(BuildFont(tables));
  };
  // Macintosh records alone give neither a family nor a character set.
  const TrueTypeFont mac = names_of({{1, 0, 0, 1, "Mac"}, {1, 0, 0, 4, "Mac Full"}});
  EXPECT_EQ(mac.getFamily(), "");
  EXPECT_EQ(mac.getCharSet(), 0u);

  const TrueTypeFont two = names_of({{3, 1, 1033, 4, ""},
                                     {3, 1, 1033, 4, test::Utf16("First")},
                                     {3, 1, 1033, 4, test::Utf16("Second")},
                                     {3, 1, 1066, 4, test::Utf16("Viet")},
                                     {3, 1, 1033, 6, test::Utf16("PS-Name")},
                                     {3, 1, 1041, 1, test::Utf16("Nihon")}},
                                    1u << 19);
  // The empty record is passed over, and of the two filled ones with the same language and name
  // number the first is kept.
  EXPECT_EQ(two.getFullName(), "First");
  EXPECT_EQ(two.getPostScriptName(), "PS-Name");
  // Language 1033 gives the Western bit and 1066 the Vietnamese one. The Japanese family under
  // 1041 adds no bit, because the Korean bit here comes from bit 19 of the code pages and nothing
  // sets a Japanese one there.
  EXPECT_EQ(two.getCharSet(), font::kCharSetWestern | font::kCharSetVietnamese | font::kCharSetKorean);
  EXPECT_EQ(two.getAsianFamily(font::AsianFontNameLanguage::kJapanese), "Nihon");

  // The text of a record must lie inside the table.
  const TrueTypeFont outside = names_of({{3, 1, 1033, 1, test::Utf16("Family")}});
  EXPECT_EQ(outside.getFamily(), "Family");
  Tables tables = MinimalTables();
  std::string name = test::NameTable({{3, 1, 1033, 1, test::Utf16("Family")}});
  // The text is the last thing in the table, so one byte less lets the record point past the end,
  // and the whole name is dropped rather than shortened.
  tables["name"] = name.substr(0, name.size() - 1);
  EXPECT_EQ(FromBytes(BuildFont(tables)).getFamily(), "");
  // 6 header bytes and one 12-byte record, with no byte of text behind them.
  tables["name"] = name.substr(0, 6 + 12);
  EXPECT_EQ(FromBytes(BuildFont(tables)).getFamily(), "") << "a table exactly as long as its records names nothing";
}

// Glyph data: a simple glyph from its points, or a composite of (glyph, flags, arguments...) components.
std::string SimpleGlyph(const std::vector<std::pair<int, int>>& points, int16_t header_box = 0) {
  BigEndian glyph;
  // The header box is mostly zeros whatever the points are. A test that expects the true extent
  // therefore shows that it was computed from the points.
  glyph.U16(1).U16(static_cast<uint16_t>(header_box)).U16(static_cast<uint16_t>(header_box)).U16(0).U16(0);
  // The glyph has one contour, named by the index of its last point, and no instructions. At least
  // one point is needed, or the index would wrap.
  glyph.U16(static_cast<uint16_t>(points.size() - 1)).U16(0);
  // Flag 0x01 marks a point on the curve and neither of the short forms, so the coordinates below
  // are 16-bit differences from the point before.
  for (size_t i = 0; i < points.size(); ++i) glyph.U8(0x01);
  int x = 0, y = 0;
  // The difference is written before x moves on to the current point; the other order would write
  // zeros.
  for (const auto& point : points) glyph.U16(static_cast<uint16_t>(point.first - x)), x = point.first;
  for (const auto& point : points) glyph.U16(static_cast<uint16_t>(point.second - y)), y = point.second;
  return glyph.Bytes();
}

// The arguments are raw words because the flags decide how they are read: without kWords the word
// 0xFF02 is the two signed bytes -1 and 2, with it a single value.
struct Component {
  uint16_t glyph;
  uint16_t flags;
  std::vector<uint16_t> words;  // arguments and scales as the flags ask
  bool bytes = false;           // arguments as two bytes in the first word
};

std::string CompositeGlyph(const std::vector<Component>& components, int16_t header_box = 7) {
  BigEndian glyph;
  // A contour count of -1, written 0xFFFF, marks a composite.
  glyph.U16(0xFFFF).U16(static_cast<uint16_t>(header_box)).U16(static_cast<uint16_t>(header_box)).U16(0).U16(0);
  for (size_t i = 0; i < components.size(); ++i) {
    // The flag 0x0020 announces a further component and is set on all but the last. A test that
    // wants a false announcement puts it into the last component's own flags.
    const uint16_t more = i + 1 < components.size() ? 0x0020 : 0;
    glyph.U16(components[i].flags | more).U16(components[i].glyph);
    for (const uint16_t word : components[i].words) glyph.U16(word);
  }
  return glyph.Bytes();
}

// In this order: arguments are words rather than bytes, arguments are offsets rather than point
// numbers, and one scale follows for both axes.
constexpr uint16_t kWords = 0x0001, kOffsets = 0x0002, kOneScale = 0x0008;

// A glyph's number is its position in the vector, and the components of a composite name their
// glyphs by the same numbers.
font::GlyphOutline OutlineOf(const std::vector<std::string>& glyphs, size_t glyph) {
  const font::GlyphLocations locations(glyphs);
  font::OutlineInitializer reader(locations);
  font::GlyphOutline outline;
  reader.getOutline(glyph, outline);
  return outline;
}

TEST(GlyphOutline, SimpleAndCompositeGlyphs) {
  const std::string triangle = SimpleGlyph({{0, 0}, {100, 0}, {50, 80}});
  const font::GlyphOutline simple = OutlineOf({triangle}, 0);
  ASSERT_EQ(simple.size(), 3u);
  EXPECT_EQ(simple.contourEnds(), std::vector<uint16_t>{2});
  EXPECT_EQ(simple.maxX(), 100);
  EXPECT_EQ(simple.maxY(), 80);

  const font::GlyphOutline moved = OutlineOf({triangle, CompositeGlyph({{0, kOffsets, {0xFF02}}})}, 1);
  // The offset (-1, 2) comes from the two bytes of 0xFF02 and moves the triangle's lower left
  // corner from (0, 0).
  EXPECT_EQ(moved.minX(), -1);
  EXPECT_EQ(moved.minY(), 2);

  const font::GlyphOutline halved =
      OutlineOf({triangle, CompositeGlyph({{0, kOffsets | kWords | kOneScale, {10, 0, 0x2000}}})}, 1);
  // The scale 0x2000 has 14 fraction bits and is 0.5. The right edge is 100 * 0.5 + 10 = 60;
  // scaling after the offset would give 55.
  EXPECT_EQ(halved.maxX(), 60) << "the offset is added after the scale";
  EXPECT_EQ(halved.maxY(), 40);

  // A component placed by matched points: its point 0 lands on the accumulated outline's point 1.
  const font::GlyphOutline matched =
      OutlineOf({triangle, CompositeGlyph({{0, kOffsets, {0x0000}}, {0, 0, {0x0100}}})}, 1);
  // The word 0x0100 holds the bytes 1 and 0: point 1 of what is placed so far, (100, 0), and point
  // 0 of the new component, (0, 0). The second triangle moves by their difference, and its first
  // point is number 3 of the whole.
  ASSERT_EQ(matched.size(), 6u);
  EXPECT_EQ(matched.point(3), (font::OutlinePoint{100, 0}));

  // Point numbers outside either outline, a negative one among them, leave the component where it is.
  const font::GlyphOutline unmatched =
      OutlineOf({triangle, CompositeGlyph({{0, kOffsets, {0x0000}}, {0, kWords, {0xFFFF, 0}}})}, 1);
  EXPECT_EQ(unmatched.point(3), (font::OutlinePoint{0, 0}));

  const std::string claims_more = CompositeGlyph({{0, kOffsets | 0x0020, {0}}});
  // The last component announces another one, but the data ends. The result is empty, not the part
  // that was read before.
  EXPECT_TRUE(OutlineOf({triangle, claims_more}, 1).isEmpty());
  // Nine bytes are one less than the glyph header.
  EXPECT_TRUE(OutlineOf({std::string(9, '\1')}, 0).isEmpty());
}

TEST(GlyphOutline, RepeatedFlagsMayNotPassThePointCount) {
  BigEndian glyph;
  // The last point index 1 means two points, while flag 0x09 repeated twice more stands for three.
  // The 12 bytes behind it would hold the coordinates of three points, so the outline is empty
  // because of the flags and not for want of data.
  glyph.U16(1).Zeros(8).U16(1).U16(0).U8(0x09).U8(2).Zeros(12);
  EXPECT_TRUE(OutlineOf({glyph.Bytes()}, 0).isEmpty());
}

TEST(GlyphOutline, NestingAndBranchingStayBounded) {
  const std::string triangle = SimpleGlyph({{0, 0}, {100, 0}, {50, 80}});
  // A glyph that contains itself ends, keeping the nested copies that the nesting rule lets through.
  const font::GlyphOutline self = OutlineOf({triangle, CompositeGlyph({{0, kOffsets, {0}}, {1, kOffsets, {0}}})}, 1);
  EXPECT_FALSE(self.isEmpty());
  // Twelve points are four copies of the triangle.
  EXPECT_LE(self.size(), 12u);

  // A chain of composites deeper than the limit gives an empty outline.
  std::vector<std::string> chain = {triangle};
  // Glyph i contains glyph i - 1 alone, so its number is also the number of composites to go
  // through before the triangle is reached.
  for (uint16_t i = 1; i < 200; ++i) chain.push_back(CompositeGlyph({{static_cast<uint16_t>(i - 1), kOffsets, {0}}}));
  EXPECT_FALSE(OutlineOf(chain, font::kMostCompositeDepth - 1).isEmpty());
  EXPECT_TRUE(OutlineOf(chain, 199).isEmpty());

  // Each glyph twice the one before: 2^40 points unless the walk is bounded.
  std::vector<std::string> branching = {triangle};
  for (uint16_t i = 1; i <= 40; ++i) {
    const auto below = static_cast<uint16_t>(i - 1);
    branching.push_back(CompositeGlyph({{below, kOffsets, {0}}, {below, kOffsets, {0}}}));
  }
  EXPECT_TRUE(OutlineOf(branching, 40).isEmpty());
  // Glyph 10 has 3 * 2^10 = 3072 points, which stays within the bound; an ordinary font must not
  // lose such an outline.
  EXPECT_FALSE(OutlineOf(branching, 10).isEmpty());
}

// The glyphs are joined without padding, and loca is passed separately so that a test can let it
// disagree with them. A well-formed one has one more entry than there are glyphs, the last being
// the end of the data.
Tables GlyphFont(const std::vector<std::string>& glyphs, std::vector<uint32_t> loca, const std::string& hmtx) {
  Tables tables = MinimalTables(static_cast<uint16_t>(glyphs.size()));
  // The offsets below are written as 32-bit numbers, so the head table has to announce the long
  // form.
  tables["head"] = test::HeadTable(1000, true);
  std::string glyf;
  for (const std::string& glyph : glyphs) glyf += glyph;
  BigEndian offsets;
  for (const uint32_t offset : loca) offsets.U32(offset);
  tables["glyf"] = glyf;
  tables["loca"] = offsets.Bytes();
  tables["hmtx"] = hmtx;
  return tables;
}

TEST(GlyphTable, BoxesAdvancesAndSynthesizedVerticalMetrics) {
  const std::string box = SimpleGlyph({{0, 0}, {500, 0}, {500, 700}, {0, 700}});
  const auto size = static_cast<uint32_t>(box.size());
  // One metric for two glyphs, which makes glyph 1 depend on the last advance that is there.
  Tables tables = GlyphFont({box, box}, {0, size, 2 * size}, BigEndian().U16(600).U16(0).Bytes());
  const TrueTypeFont font = FromBytes(BuildFont(tables));
  GlyphBoundingBox extent;
  double advance = 0;
  font.getGlyphExtents(1, extent, advance);
  EXPECT_EQ(extent, (GlyphBoundingBox{0, 700, 500, 0}));
  EXPECT_EQ(advance, 600) << "glyphs past the last metric take its advance";
  EXPECT_EQ(font.getGlyphTopSideBearing(1), 50);
  // There are no vertical metric tables, so the values are derived from the box: a height of 700
  // with 50 above and 50 below gives 800.
  EXPECT_EQ(font.getGlyphVerticalAdvanceSize(1), 800);
  font.getGlyphVerticalExtents(1, extent, advance);
  // The vertical origin lies above the middle of the glyph: half of the width 500 goes to either
  // side, the top is 50 below the origin, and the bottom is another 700 down.
  EXPECT_EQ(extent, (GlyphBoundingBox{-250, -50, 250, -750}));
}

TEST(GlyphTable, AnUpsideDownHeaderBoxGivesNoNegativeAdvance) {
  BigEndian empty;
  // No contours, and a top of -3000 under a bottom of 3000. The height would be -6000, and the
  // advance must come out as 0.
  empty.U16(0).U16(0).U16(3000).U16(100).U16(static_cast<uint16_t>(-3000));
  const TrueTypeFont font =
      FromBytes(BuildFont(GlyphFont({empty.Bytes()}, {0, 10}, BigEndian().U16(600).U16(0).Bytes())));
  EXPECT_EQ(font.getGlyphVerticalAdvanceSize(0), 0.0);
}

TEST(GlyphTable, DamagedLocationsEmptyTheirGlyphs) {
  const std::string glyph = SimpleGlyph({{0, 0}, {10, 0}, {10, 10}}, 3);
  const auto size = static_cast<uint32_t>(glyph.size());
  const std::string hmtx = BigEndian().U16(600).U16(0).Bytes();
  const struct {
    std::vector<uint32_t> loca;
    // Tells for each glyph whether it keeps its outline. In the third case glyph 1 runs backwards
    // and is empty, while glyphs 0 and 2 have rising ends and keep theirs, so one bad entry does
    // not cost its neighbours.
    std::vector<bool> boxed;
  } cases[] = {
      {{0, size, 2 * size, 3 * size}, {true, true, true}},
      // The last glyph's end lies below its start: its length must not wrap.
      {{0, size, 2 * size, size}, {true, true, false}},
      {{0, 2 * size, size, 3 * size}, {true, false, true}},
      {{0, size}, {true, false, false}},
      // The second glyph runs past the end, so it and every later one are empty.
      {{0, size, 5 * size, 3 * size}, {true, false, false}},
  };
  for (const auto& test : cases) {
    const TrueTypeFont font = FromBytes(BuildFont(GlyphFont({glyph, glyph, glyph}, test.loca, hmtx)));
    for (unsigned i = 0; i < 3; ++i) {
      GlyphBoundingBox box;
      double advance = 0;
      font.getGlyphExtents(i, box, advance);
      // The 10 can come from the points alone, as the header box gives 0 for the right edge; an
      // emptied glyph has a box of zeros.
      EXPECT_EQ(box.right == 10, test.boxed[i]) << "glyph " << i << " of loca " << test.loca[2];
    }
  }
}

TEST(TrueTypeFont, CollectionsChooseTheirMember) {
  // The glyph counts 5, 6 and 7 tell which member was opened.
  Tables first = MinimalTables(5), second = MinimalTables(6), third = MinimalTables(7);
  const std::string collection = test::BuildCollection({BuildFont(first), BuildFont(second), BuildFont(third)});
  // Without a member index a collection opens its first font.
  EXPECT_EQ(FromBytes(collection).getGlyphNumber(), 5u);
  const TrueTypeFont last = FromBytes(collection, 2);
  EXPECT_EQ(last.getGlyphNumber(), 7u);
  EXPECT_EQ(last.getNumberOfFontsInTTC(), 3u);
  EXPECT_EQ(last.getFontIndexInTTC(), 2u);
  EXPECT_THROW(FromBytes(collection, 3), font::TrueTypeFontInitializationFailedException);
  // A file that is no collection must be opened with kPlainFontIndex; even member 0 is refused.
  EXPECT_THROW(FromBytes(BuildFont(first), 0), font::TrueTypeFontInitializationFailedException);

  std::string too_many = collection;
  // Byte 11 is the low byte of the collection's font count. It now claims 101 fonts, and member 0
  // is refused too although its data is unchanged.
  too_many[11] = 101;
  EXPECT_THROW(FromBytes(too_many, 0), font::TrueTypeFontInitializationFailedException);
}

TEST(GlyphSubstitution, SharedCoveragesAreReadOnlyUntilABound) {
  // One lookup of 30000 subtables that all name one subtable: 2^31 pairs unless bounded. The coverage either names
  // every glyph, or names one glyph at its last index, which leaves 65535 entries of glyph 0 before it.
  constexpr uint16_t kSubtables = 30000;
  const struct {
    uint16_t start, end, coverageIndex;
    std::map<uint16_t, uint16_t> firstPairs;
    // Pairs left after all repeats fall on the same keys. In the first case each of the 65536
    // glyphs maps to the next one, with 65535 + 1 wrapping to 0. In the second the filler entries
    // all give 0 to 1, and glyph 7 gives 8.
    size_t pairs;
  } cases[] = {
      {0, 0xFFFF, 0, {{0, 1}, {65535, 0}}, 65536},
      {7, 7, 0xFFFF, {{0, 1}, {7, 8}}, 2},
  };
  for (const auto& test : cases) {
    BigEndian gsub;
    // Empty script and feature lists at 10 and 12, then the lookup list at 14 with one lookup 4
    // bytes further on, at 18.
    gsub.U32(0x00010000).U16(10).U16(12).U16(14).U16(0).U16(0).U16(1).U16(4);
    // Subtable offsets count from the start of the lookup: 6 bytes of its header and 2 for each
    // offset give 60006, which still fits in 16 bits.
    const uint32_t lookup_start = 18, shared = 6 + 2 * kSubtables;
    gsub.U16(1).U16(0).U16(kSubtables);
    for (uint16_t i = 0; i < kSubtables; ++i) gsub.U16(shared);
    gsub.U16(1).U16(6).U16(1);                                                 // format 1, coverage at 6, delta 1
    gsub.U16(2).U16(1).U16(test.start).U16(test.end).U16(test.coverageIndex);  // coverage format 2, one range
    // The shared subtable has 6 bytes and its coverage 10. If this sum is off, the offsets above
    // no longer point where they should.
    ASSERT_EQ(gsub.Size(), lookup_start + shared + 16);
    font::TableLoader loader;
    loader.load(gsub.Bytes().data(), static_cast<uint32_t>(gsub.Size()));
    font::GlyphSubstitution substitution;
    substitution.init(loader);
    std::map<uint16_t, uint16_t> pairs;
    substitution.getLookup(0, pairs);
    EXPECT_EQ(pairs.size(), test.pairs) << test.coverageIndex;
    // Looking up a glyph with brackets adds it when it is absent, which is why the number of pairs
    // is compared first.
    for (const auto& [glyph, substitute] : test.firstPairs) EXPECT_EQ(pairs[glyph], substitute) << glyph;
  }
}

TEST(OffsetTable, KeepsTheRecordsReadBeforeACut) {
  const std::string font = BuildFont(MinimalTables());
  // The 12-byte header, two whole 16-byte records and half of the third.
  std::istringstream cut(font.substr(0, 12 + 16 * 2 + 8));
  font::OffsetTable directory;
  EXPECT_FALSE(directory.read(cut, -1));
  EXPECT_EQ(directory.getTableCount(), 2u);
  // A search that finds nothing answers with a record whose tag is empty.
  EXPECT_EQ(directory.findTable("glyf").tag, "");
  std::string none = font;
  // Byte 5 is the low byte of the table count, and three tables leave the high byte 0, so the
  // directory now claims no tables and is refused.
  none[5] = 0;
  std::istringstream empty(none);
  EXPECT_FALSE(directory.read(empty, -1));
}

TEST(TrueTypeFont, CacheRecordReadsBackEqual) {
  SKIP_WITHOUT(kDejaVuSans);
  const TrueTypeFont original(kDejaVuSans, kPlainFontIndex, false);
  std::stringstream cache;
  original.writeCache(cache);
  TrueTypeFont restored;
  restored.readCache(cache);
  EXPECT_TRUE(restored.compareFontInfo(original));
  EXPECT_EQ(restored.getGlyphIndexByUnicode('A'), original.getGlyphIndexByUnicode('A'));
  EXPECT_TRUE(restored.isValid());

  const std::string record = cache.str();
  std::istringstream cut(record.substr(0, record.size() - 40));
  cut.seekg(0);
  TrueTypeFont unchanged;
  // A record that ends too soon must leave no trace: the stream goes back to where reading began,
  // and the font keeps the state it was constructed with.
  EXPECT_THROW(unchanged.readCache(cut), font::DeserializationException);
  EXPECT_EQ(cut.tellg(), 0);
  EXPECT_EQ(unchanged.getFamily(), "");
}

TEST(TrueTypeFont, OpensAFontInsideAnArchive) {
  SKIP_WITHOUT(kSmallFont);
  const test::TempFolder folder;
  const std::string archive = folder.Path("fonts.duz");
  ASSERT_TRUE(test::RunProgram("/usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('" + archive + "', 'w').write('" +
                               kSmallFont + "', 'hand.ttf')\"")
                  .Succeeded());
  // The path is made of the prefix "zip:", the path of the archive, and the member's name after a
  // slash.
  const TrueTypeFont zipped("zip:" + archive + "/hand.ttf", kPlainFontIndex, true);
  const TrueTypeFont plain(kSmallFont, kPlainFontIndex, true);
  EXPECT_EQ(zipped.getFullName(), plain.getFullName());
  EXPECT_EQ(zipped.getGlyphIndexByUnicode('a'), plain.getGlyphIndexByUnicode('a'));
}

TEST(TrueTypeFont, ACopyTakesTheTablesThatAreNotReadYet) {
  const std::string box = SimpleGlyph({{0, 0}, {500, 0}, {500, 700}});
  const auto size = static_cast<uint32_t>(box.size());
  TrueTypeFont original = FromBytes(BuildFont(GlyphFont({box}, {0, size}, BigEndian().U16(600).U16(0).Bytes())));
  const TrueTypeFont copy(original);
  // The advance needs hmtx, which has not been read before the copy, so the copy answers from the
  // sources it took over.
  EXPECT_EQ(copy.getGlyphAdvanceSize(0), 600);
  EXPECT_FALSE(original.isValid()) << "its table sources went to the copy";
  const TrueTypeFont moved(std::move(original));
  // Values read at opening stay in the original after its sources are gone, and so they can still
  // be moved on.
  EXPECT_EQ(moved.getFontUnit(), 1000);
}

// The deleter is a plain function without state of its own, so it counts in a global. Each test
// that installs it sets the counter to 0 first.
int deletions = 0;
void CountDeletion() { ++deletions; }

TEST(TrueTypeFont, ACachedFontChecksItselfAgainstItsFile) {
  SKIP_WITHOUT(kDejaVuSerif);
  const test::TempFolder folder;
  const std::string path = folder.Path("font.ttf");
  std::filesystem::copy_file(kDejaVuSans, path);
  std::stringstream cache;
  TrueTypeFont(path, kPlainFontIndex, false).writeCache(cache);
  deletions = 0;
  // The setter returns the deleter that was in force. The scope guard puts it back even when the
  // test ends early, so that later tests do not count here.
  const font::FontCacheDeleter before = font::SetFontCacheDeleter(CountDeletion);
  const ScopeExit restore([before] { font::SetFontCacheDeleter(before); });

  // The path stays the same and the font under it changes, so the cache record now describes
  // another font.
  std::filesystem::copy_file(kDejaVuSerif, path, std::filesystem::copy_options::overwrite_existing);
  TrueTypeFont replaced;
  cache.seekg(0);
  // Reading the record does not look at the file. The first glyph lookup does, finds the
  // difference, has the cache deleted and leaves the font invalid.
  replaced.readCache(cache);
  EXPECT_THROW(replaced.getGlyphIndexByUnicode('A'), font::TrueTypeFontInconsistencyException);
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(replaced.isValid());

  // With no file at the path the same lookup fails with a different exception, one for a file that
  // cannot be opened.
  std::filesystem::remove(path);
  TrueTypeFont deleted;
  cache.seekg(0);
  deleted.readCache(cache);
  EXPECT_THROW(deleted.getGlyphIndexByUnicode('A'), font::CantOpenFontFileException);
  EXPECT_FALSE(deleted.isValid());
  EXPECT_EQ(deletions, 2) << "isValid repeated the failed check once";
}

TEST(TrueTypeFont, ACachedFontWhoseTablesMovedInItsFileFailsItsCheck) {
  // The same font rewritten with one more table in front: every name and metric agrees with the cache record, but the
  // character map no longer lies where the record says.
  Tables tables = MinimalTables(2);
  BigEndian cmap;
  // One Macintosh map at byte 12 in format 0: 65 zeros, glyph 1 for code 65, which is A, and 190
  // more zeros make up its 256 entries.
  cmap.U16(0).U16(1).U16(1).U16(0).U32(12).U16(0).U16(262).U16(0).Zeros('A').U8(1).Zeros(255 - 'A');
  tables["cmap"] = cmap.Bytes();
  const test::TempFolder folder;
  const std::string path = folder.Path("font.ttf");
  // The temporary stream closes at the end of the statement, so the whole font is on disk before
  // anything opens the path.
  const auto write = [&](const Tables& written) { std::ofstream(path, std::ios::binary) << BuildFont(written); };
  write(tables);
  std::stringstream cache;
  TrueTypeFont(path, kPlainFontIndex, false).writeCache(cache);
  deletions = 0;
  const font::FontCacheDeleter before = font::SetFontCacheDeleter(CountDeletion);
  const ScopeExit restore([before] { font::SetFontCacheDeleter(before); });

  TrueTypeFont unchanged;
  unchanged.readCache(cache);
  // The control case: with the file untouched, the cached font passes its check and finds the
  // glyph.
  EXPECT_EQ(unchanged.getGlyphIndexByUnicode('A'), 1u);

  // The tag sorts before cmap, and the directory grows by a record as well, so the tables after it
  // move while their contents stay as they were.
  tables["BASE"] = std::string(64, '\x7F');
  write(tables);
  TrueTypeFont moved;
  cache.seekg(0);
  moved.readCache(cache);
  EXPECT_THROW(moved.getGlyphIndexByUnicode('A'), font::TrueTypeFontInconsistencyException);
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(moved.isValid());
}

TEST(TrueTypeFont, ATableCutShortByTheEndOfTheFileKeepsItsBytes) {
  Tables tables = MinimalTables(2);
  // A Windows Symbol map whose post table names glyph 1 "Euro"; the post table comes last in the file.
  tables["cmap"] = BigEndian().U16(0).U16(1).U16(3).U16(0).U32(12).U16(0).U16(262).U16(0).Zeros(256).Bytes();
  // The table is 32 + 2 + 4 bytes, then 5 for "Euro" and 1 for an empty name: 44, a multiple of
  // four. The byte cut from the file below is therefore the table's own last byte and not padding,
  // and the name is still complete.
  tables["post"] = BigEndian().U32(0x00020000).Zeros(28).U16(2).U16(0).U16(258).U8(4).Text("Euro").U8(0).Bytes();
  const std::string whole = BuildFont(tables);
  const std::string cut = whole.substr(0, whole.size() - 1);
  const test::TempFolder folder;
  const std::string path = folder.Write("cut.ttf", cut);
  EXPECT_EQ(FromBytes(cut).getGlyphIndexByUnicode(0x20AC), 1u) << "from memory";
  // Opening by path must give the same result as opening from a stream; a short last table may not
  // be dropped in one of them.
  EXPECT_EQ(TrueTypeFont(path, kPlainFontIndex, false).getGlyphIndexByUnicode(0x20AC), 1u) << "from the file";
}

TEST(TrueTypeFont, DamagedFontsEndInAnError) {
  SKIP_WITHOUT(kSmallFont);
  std::ifstream file(kSmallFont, std::ios::binary);
  const std::string intact((std::istreambuf_iterator<char>(file)), {});
  size_t read = 0;
  test::ForEachDamagedCopy(intact, 150, [&](const std::string& damaged) {
    // A damaged copy may open or fail with a standard exception. Anything else thrown leaves the
    // lambda and fails the test.
    try {
      const TrueTypeFont font = FromBytes(damaged, kPlainFontIndex, true);
      font.getGlyphIndexByUnicode('A');
      GlyphBoundingBox box;
      double advance = 0;
      font.getGlyphExtents(font.getGlyphNumber() / 2, box, advance);
      // Counts the copies that came through every call. The check at the end keeps the test from
      // passing when all copies were refused at once.
      ++read;
    } catch (const std::exception&) {
    }
  });
  EXPECT_GT(read, 0u);
}

TEST(FontIdentifier, InstalledFiles) {
  SKIP_WITHOUT(kCollection);
  EXPECT_EQ(font::countTTCFonts(kCollection), 4u);
  EXPECT_EQ(font::identifyFontFile(kCollection, 3), font::FontFileKind::kTrueType);
  // The four members are numbered 0 to 3, so 4 names none.
  EXPECT_EQ(font::identifyFontFile(kCollection, 4), font::FontFileKind::kUnknown);
  EXPECT_EQ(font::countTTCFonts(kDejaVuSans), 0u);
  // For a plain font the index is ignored here, unlike in the constructor of TrueTypeFont, which
  // refuses one.
  EXPECT_EQ(font::identifyFontFile(kDejaVuSans, 7), font::FontFileKind::kTrueType);
  const char* open_type = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";
  if (Installed(open_type)) {
    EXPECT_EQ(font::identifyFontFile(open_type, 0), font::FontFileKind::kOpenTypeCFF);
  }
}

// A bare CFF font whose Name INDEX holds the given names.
std::string Cff(const std::vector<std::string>& names) {
  BigEndian cff;
  // A 4-byte header, then the index of names: their number, an offset size of one byte, and the
  // first offset, which is 1 by the format's rule.
  cff.U8(1).U8(0).U8(4).U8(1).U16(static_cast<uint16_t>(names.size())).U8(1).U8(1);
  size_t offset = 1;
  // Each offset is the end of a name and the start of the next: "Name" and "CIDFontName" give 5
  // and 16 after the first 1. One byte holds them, so the names together must stay below 255
  // bytes.
  for (const std::string& name : names) cff.U8(static_cast<uint8_t>(offset += name.size()));
  for (const std::string& name : names) cff.Text(name);
  return cff.Bytes();
}

TEST(FontIdentifier, KindsByTheirTags) {
  const std::string open_type_cff = BuildFont({{"CFF ", Cff({"CIDFontName"})}, {"head", "x"}}, 0x4F54544F);
  // Some cases differ in one point. An OpenType file without its CFF table is unknown, as is a
  // name of 128 bytes. In the last hand-built font the offsets 1, 12 and 30 claim 29 bytes of
  // names where 12 follow. A Type 1 font is known on its own but not as a member of a collection.
  const struct {
    std::string bytes;
    unsigned long index;
    font::FontFileKind kind;
  } cases[] = {
      {"abc", 0, font::FontFileKind::kUnknown},
      {std::string("\0\1\0\0", 4) + std::string(8, '\0'), 0, font::FontFileKind::kTrueType},
      {"true" + std::string(8, '\0'), 9, font::FontFileKind::kTrueType},
      {BuildFont({{"head", "x"}}, 0x4F54544F), 0, font::FontFileKind::kUnknown},
      {open_type_cff, 0, font::FontFileKind::kOpenTypeCIDCFF},
      {Cff({"Name", "CIDFontName"}), 0, font::FontFileKind::kCIDCFF},
      {Cff({"Times"}), 0, font::FontFileKind::kCFF},
      {Cff({std::string(128, 'n')}), 0, font::FontFileKind::kUnknown},
      // Names are placed relative to the first offset, and all of their bytes must be there.
      {BigEndian().U8(1).U8(0).U8(4).U8(1).U16(1).U8(1).U8(5).U8(16).Text("CIDFontName").Bytes(), 0,
       font::FontFileKind::kCIDCFF},
      {BigEndian().U8(1).U8(0).U8(4).U8(1).U16(2).U8(1).U8(1).U8(12).U8(30).Text("CIDFontNamex").Bytes(), 0,
       font::FontFileKind::kUnknown},
      {"%!PS-AdobeFont", 0, font::FontFileKind::kType1},
      {test::BuildCollection({std::string("\0\1\0\0", 4) + std::string(8, '\0'), "%!PS-AdobeFont-1.0"}), 1,
       font::FontFileKind::kUnknown},
  };
  for (const auto& test : cases) {
    rdp::basic_imemorystream<char> bytes(test.bytes.data(), test.bytes.data() + test.bytes.size());
    EXPECT_EQ(font::identifyFontFile(bytes, test.index), test.kind) << test.bytes.substr(0, 4);
    // Identifying a font must not use up the stream: for unknown and too short data as well, the
    // caller gets it back at the start and without an error state.
    EXPECT_EQ(bytes.tellg(), 0);
    EXPECT_TRUE(bytes.good());
  }
}

// The trace shows a tag as text, ending at its first NUL as a C string does.
TEST(FontIdentifier, TheTraceShowsTagsAsText) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  const std::string true_type = std::string("\0\1\0\0", 4) + std::string(8, '\0');
  rdp::basic_imemorystream<char> bytes(true_type.data(), true_type.data() + true_type.size());
  EXPECT_EQ(font::identifyFontFile(bytes, 0), font::FontFileKind::kTrueType);
  SetLogFile("");
  const std::string log = folder.Read("log");
  // The first byte of a TrueType tag is 0, so no text stands between the equals sign and the line
  // end; the four raw bytes would have put NULs into the log.
  EXPECT_THAT(log, testing::HasSubstr("At 0: tag=\n"));
  EXPECT_EQ(log.find('\0'), std::string::npos);
}

TEST(StreamSources, MemoryStreamsStayInsideTheirBytes) {
  const std::string bytes = "0123456789";
  rdp::basic_imemorystream<char> stream(bytes.data(), bytes.data() + bytes.size());
  stream.seekg(-4, std::ios::end);
  EXPECT_EQ(stream.get(), '6');
  // Position 10 is the end of the ten bytes and may be reached, though nothing can be read there.
  // Position 11 is refused, and the stream stays at 10.
  stream.seekg(10);
  EXPECT_EQ(stream.peek(), EOF);
  stream.clear();
  stream.seekg(11);
  EXPECT_TRUE(stream.fail());
  stream.clear();
  EXPECT_EQ(stream.tellg(), 10);

  font::TableMemoryInputStreamSource tables;
  std::istringstream font_stream(bytes);
  // Two tables share a tag on purpose: lookups take the first one added, and removing it brings
  // the second to light, as the length 2 below shows.
  tables.addTable(font_stream, {"glyf", 2, 3});
  tables.addTable(font_stream, {"glyf", 5, 2});
  tables.addTable(font_stream, {"loca", 8, 0x7FFFFFFF});
  // A table that runs past the stream keeps its length and only the bytes that are there.
  EXPECT_EQ(tables.getTableLength("loca"), 0x7FFFFFFFu);
  const std::unique_ptr<std::istream> loca = tables.createTableStream("loca");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*loca), {}), bytes.substr(8));
  // Tags are compared with their case, and an unknown one has length 0.
  EXPECT_EQ(tables.getTableLength("GLYF"), 0u);
  EXPECT_EQ(tables.createTableStream("glyf")->get(), '2');
  tables.removeTable("glyf");
  EXPECT_EQ(tables.getTableLength("glyf"), 2u);
  tables.removeTable("glyf");
  EXPECT_EQ(tables.createTableStream("glyf"), nullptr);
}

}  // namespace
}  // namespace velmora
