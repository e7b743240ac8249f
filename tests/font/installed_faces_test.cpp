// Every installed TrueType face, and every OpenType face with CFF outlines, read by the font reader and by fontTools,
// which must agree on names, the character map and the glyphs that the post table names, the fixed tables' metrics,
// PANOSE and ranges, horizontal and vertical advances and glyph extents (none for CFF outlines, which the reader does
// not decode), and the glyph substitutions.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "font/sfnt/font_identifier.h"
#include "font/sfnt/truetype_font.h"
#include "support/text.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using font::TrueTypeFont;

// The test parameter. kPlainFontIndex goes to TrueTypeFont as it is, but is turned into -1 for the
// Python script and into 0 for identifyFontFile.
struct Face {
  std::string path;
  unsigned index;  // font::kPlainFontIndex for a file that is no collection
};

void PrintTo(const Face& face, std::ostream* out) { *out << face.path << " #" << static_cast<int>(face.index); }

// Runs when the tests are registered, before the first of them starts. A missing font folder gives
// an empty list, which the GTEST_ALLOW macro at the end of the file accepts instead of reporting a
// failure.
std::vector<Face> InstalledFaces() {
  std::vector<Face> faces;
  std::error_code error;
  const std::filesystem::path root = "/usr/share/fonts";
  if (!std::filesystem::exists(root, error)) return faces;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".ttf" && extension != ".ttc" && extension != ".otf") continue;
    const std::string path = entry.path().string();
    if (extension != ".ttc") {
      faces.push_back({path, font::kPlainFontIndex});
      continue;
    }
    // A collection gives one entry per face: a count of 3 adds the indexes 0, 1 and 2, and a count
    // of 0 adds nothing.
    for (unsigned i = 0; i < font::countTTCFonts(path); ++i) faces.push_back({path, i});
  }
  std::ranges::sort(faces, {}, &Face::path);
  return faces;
}

// What fontTools reads of the face.
struct Judged {
  std::string kind;
  std::map<int, std::string> names;
  std::map<unsigned, unsigned> cmap;
  struct Glyph {
    double advance = 0;
    bool empty = true;
    font::GlyphBoundingBox box;
  };
  std::vector<Glyph> glyphs;
  std::vector<std::string> scripts;
  // The position in this list is the index that ExpectAgreement passes to getFeature, so the
  // script's order has to be kept.
  std::vector<std::pair<std::string, std::vector<unsigned>>> features;
  std::map<unsigned long, std::map<uint16_t, uint16_t>> singleLookups;
  std::map<std::string, long long> metrics;
  std::vector<std::pair<double, double>> vertical;     // advance and top side bearing per glyph
  std::map<unsigned, std::set<unsigned>> namedGlyphs;  // the glyphs whose post name stands for each character
};

// Two hex digits make one byte, so "4172" gives "Ar". In hex, a name with spaces stays a single
// token for the >> reads below.
std::string FromHex(const std::string& hex) {
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return text;
}

// Reads the script's output as records that begin with a letter. Each branch must consume exactly
// the fields of its record, because the next token is taken as a letter again. The path stands in
// single quotes for the shell, so it must not contain one.
Judged AskFontTools(const Face& face) {
  const int index = face.index == font::kPlainFontIndex ? -1 : static_cast<int>(face.index);
  const test::ProgramResult result =
      test::RunProgram("/usr/bin/python3 " + test::SourceFolder() + "tests/font/dump_font.py '" + face.path + "' " +
                       std::to_string(index));
  EXPECT_TRUE(result.Succeeded());
  Judged judged;
  std::istringstream lines(result.output);
  for (std::string kind; lines >> kind;) {
    if (kind == "K") {
      lines >> judged.kind;
    } else if (kind == "N") {
      int id = 0;
      std::string hex;
      lines >> id >> hex;
      judged.names[id] = FromHex(hex);
    } else if (kind == "C") {
      unsigned code = 0, glyph = 0;
      lines >> code >> glyph;
      judged.cmap[code] = glyph;
    } else if (kind == "G") {
      size_t glyph = 0;
      Judged::Glyph values;
      lines >> glyph >> values.advance;
      std::string rest;
      // The box is optional, so the rest of the line is parsed on its own. Reading four numbers
      // straight from the main stream would run into the next record, fail there and end the outer
      // loop early.
      std::getline(lines, rest);
      std::istringstream box(rest);
      double x_min, y_min, x_max, y_max;
      // The script prints x_min y_min x_max y_max, while the box is filled as left, top, right,
      // bottom: 0 -10 500 700 becomes {0, 700, 500, -10}.
      if (box >> x_min >> y_min >> x_max >> y_max) values.empty = false, values.box = {x_min, y_max, x_max, y_min};
      // Growing to the largest index seen lets glyphs arrive in any order. An index that is passed
      // over keeps the defaults, advance 0 and no box.
      judged.glyphs.resize(std::max(judged.glyphs.size(), glyph + 1));
      judged.glyphs[glyph] = values;
    } else if (kind == "S") {
      std::string hex;
      lines >> hex;
      judged.scripts.push_back(FromHex(hex));
    } else if (kind == "F") {
      std::string rest, hex;
      // The number of lookups varies, so the end of this line has to end the inner loop without
      // putting the main stream into a failed state.
      std::getline(lines, rest);
      std::istringstream fields(rest);
      fields >> hex;
      std::vector<unsigned> lookups;
      for (unsigned lookup; fields >> lookup;) lookups.push_back(lookup);
      judged.features.emplace_back(FromHex(hex), lookups);
    } else if (kind == "L") {
      unsigned long lookup = 0;
      unsigned source = 0, target = 0;
      lines >> lookup >> source >> target;
      judged.singleLookups[lookup][static_cast<uint16_t>(source)] = static_cast<uint16_t>(target);
    } else if (kind == "M") {
      std::string field;
      long long value = 0;
      lines >> field >> value;
      judged.metrics[field] = value;
    } else if (kind == "V") {
      size_t glyph = 0;
      double advance = 0, bearing = 0;
      lines >> glyph >> advance >> bearing;
      judged.vertical.resize(std::max(judged.vertical.size(), glyph + 1));
      judged.vertical[glyph] = {advance, bearing};
    } else if (kind == "P") {
      unsigned unicode = 0, glyph = 0;
      lines >> unicode >> glyph;
      judged.namedGlyphs[unicode].insert(glyph);
    }
  }
  return judged;
}

// Compares the reader with fontTools part by part. An ASSERT that fails returns from this function
// alone, so the calling test goes on, while a failed EXPECT still lets the later parts be
// compared.
void ExpectAgreement(const Face& face) {
  const Judged judged = AskFontTools(face);
  const TrueTypeFont font(face.path, face.index, false);

  const std::map<std::string, font::FontFileKind> kinds = {{"TrueType", font::FontFileKind::kTrueType},
                                                           {"OpenTypeCFF", font::FontFileKind::kOpenTypeCFF},
                                                           {"OpenTypeCIDCFF", font::FontFileKind::kOpenTypeCIDCFF}};
  // Guards the kinds.at call below, which would throw for an unknown kind. An empty kind, left
  // when the script printed none, stops here too.
  ASSERT_TRUE(kinds.contains(judged.kind)) << judged.kind;
  EXPECT_EQ(font::identifyFontFile(face.path, face.index == font::kPlainFontIndex ? 0 : face.index),
            kinds.at(judged.kind));

  // 1, 4 and 6 are the name table's IDs for the family, full and PostScript names. A name that
  // fontTools did not report must read as empty.
  EXPECT_EQ(font.getFamily(), judged.names.contains(1) ? judged.names.at(1) : "");
  EXPECT_EQ(font.getFullName(), judged.names.contains(4) ? judged.names.at(4) : "");
  EXPECT_EQ(font.getPostScriptName(), judged.names.contains(6) ? judged.names.at(6) : "");

  size_t cmap_misses = 0;
  // The glyphs are compared first, so the count rises on a mismatch alone. With 12 wrong
  // characters, five are printed and the check after the loop reports 12. The later loops count in
  // the same way.
  for (const auto& [code, glyph] : judged.cmap)
    if (font.getGlyphIndexByUnicode(code) != glyph && cmap_misses++ < 5)
      ADD_FAILURE() << "U+" << std::hex << code << std::dec << ": " << font.getGlyphIndexByUnicode(code)
                    << " instead of glyph " << glyph;
  EXPECT_EQ(cmap_misses, 0u);

  ASSERT_EQ(font.getGlyphNumber(), judged.glyphs.size());
  size_t metric_misses = 0;
  for (unsigned glyph = 0; glyph < judged.glyphs.size(); ++glyph) {
    font::GlyphBoundingBox box;
    double advance = 0;
    font.getGlyphExtents(glyph, box, advance);
    const Judged::Glyph& wanted = judged.glyphs[glyph];
    const font::GlyphBoundingBox wanted_box = wanted.empty ? font::GlyphBoundingBox() : wanted.box;
    // Box edges may differ by one unit, but the advance must match exactly. A glyph without a box
    // is held to a default GlyphBoundingBox, within the same unit.
    const bool near = std::abs(box.left - wanted_box.left) <= 1 && std::abs(box.right - wanted_box.right) <= 1 &&
                      std::abs(box.top - wanted_box.top) <= 1 && std::abs(box.bottom - wanted_box.bottom) <= 1;
    if ((advance != wanted.advance || !near) && metric_misses++ < 5)
      ADD_FAILURE() << "glyph " << glyph << ": advance " << advance << " box " << box.left << ' ' << box.bottom << ' '
                    << box.right << ' ' << box.top << ", fontTools " << wanted.advance << ' ' << wanted_box.left << ' '
                    << wanted_box.bottom << ' ' << wanted_box.right << ' ' << wanted_box.top;
  }
  EXPECT_EQ(metric_misses, 0u);

  // What the face's fixed tables say; a field of a table that the face lacks reads 0.
  const font::GlyphBoundingBox max_box = font.getMaxBoundingBox();
  const font::Panose& panose = font.getPanose();
  // The keys must be spelled as in the script's M records, since the values are matched by name
  // below. The box edges are doubles and are rounded to whole units first.
  std::map<std::string, long long> read = {
      {"unitsPerEm", font.getFontUnit()},
      {"xMin", std::llround(max_box.left)},
      {"yMin", std::llround(max_box.bottom)},
      {"xMax", std::llround(max_box.right)},
      {"yMax", std::llround(max_box.top)},
      {"ascender", font.getAppleTypographicalAscender()},
      {"descender", font.getAppleTypographicalDescender()},
      {"lineGap", font.getAppleTypographicalLineGap()},
      {"advanceWidthMax", font.getMaxHorizontalAdvance()},
      {"advanceHeightMax", font.getMaxVerticalAdvance()},
      {"numGlyphs", font.getGlyphNumber()},
      {"xAvgCharWidth", font.getAverageCharacterWidth()},
      {"sTypoAscender", font.getTypographicalAscender()},
      {"sTypoDescender", font.getTypographicalDescender()},
      {"sTypoLineGap", font.getTypographicalLineGap()},
      {"usWinAscent", font.getWindowsTypographicalAscender()},
      {"usWinDescent", font.getWindowsTypographicalDescender()},
  };
  for (size_t i = 0; i < font::Panose::kSize; ++i) read["panose" + std::to_string(i)] = panose.get(i);
  // The reader counts ranges from 0 and the field names count from 1, so getRange(0) is compared
  // with ulUnicodeRange1.
  for (unsigned long i = 0; i < 4; ++i)
    read["ulUnicodeRange" + std::to_string(i + 1)] = font.getUnicodeRanges().getRange(i);
  for (size_t i = 0; i < 2; ++i) read["ulCodePageRange" + std::to_string(i + 1)] = font.getCodePageRanges().getRange(i);
  for (const auto& [field, value] : read) {
    const auto wanted = judged.metrics.find(field);
    EXPECT_EQ(value, wanted == judged.metrics.end() ? 0 : wanted->second) << field;
  }

  size_t vertical_misses = 0;
  for (unsigned glyph = 0; glyph < judged.vertical.size(); ++glyph) {
    const double advance = font.getGlyphVerticalAdvanceSize(glyph), bearing = font.getGlyphTopSideBearing(glyph);
    if ((advance != judged.vertical[glyph].first || bearing != judged.vertical[glyph].second) && vertical_misses++ < 5)
      ADD_FAILURE() << "glyph " << glyph << ": vertical advance " << advance << " top side bearing " << bearing
                    << ", fontTools " << judged.vertical[glyph].first << ' ' << judged.vertical[glyph].second;
  }
  EXPECT_EQ(vertical_misses, 0u);

  // A character that the cmap leaves out is found through the glyph names of the post table.
  size_t name_misses = 0;
  // Characters in the cmap were compared above and are passed over. For the others, several glyphs
  // may bear a fitting name, and whichever of them the reader picks is accepted.
  for (const auto& [unicode, glyphs] : judged.namedGlyphs) {
    if (judged.cmap.contains(unicode)) continue;
    const unsigned glyph = font.getGlyphIndexByUnicode(unicode);
    if (!glyphs.contains(glyph) && name_misses++ < 5)
      ADD_FAILURE() << "U+" << std::hex << unicode << std::dec << ": glyph " << glyph << " instead of one named for it";
  }
  EXPECT_EQ(name_misses, 0u);

  const font::GlyphSubstitution& substitution = font.getGlyphSubsititution();
  std::vector<std::string> scripts;
  substitution.getScriptNames(scripts);
  EXPECT_EQ(scripts, judged.scripts);
  for (unsigned long i = 0; i < judged.features.size(); ++i) {
    std::vector<unsigned> lookups;
    substitution.getFeature(i, lookups);
    EXPECT_EQ(lookups, judged.features[i].second) << "feature " << judged.features[i].first;
  }
  // Whole maps are compared, so a substitution too many fails just as a missing one does.
  for (const auto& [lookup, pairs] : judged.singleLookups) {
    std::map<uint16_t, uint16_t> read;
    substitution.getLookup(lookup, read);
    EXPECT_EQ(read, pairs) << "lookup " << lookup;
  }
}

class InstalledFace : public testing::TestWithParam<Face> {};

TEST_P(InstalledFace, AgreesWithFontTools) { ExpectAgreement(GetParam()); }

// No installed face has a Windows Symbol map, so fontTools makes two: their characters lie at 0xF020 and up, and the
// post table names the glyphs, or (version 3.0) does not.
TEST(SymbolFace, AgreesWithFontTools) {
  const test::TempFolder folder;
  // The value goes to the script as the post table's version and also into the file name, so the
  // second font does not overwrite the first.
  for (const char* version : {"2", "3"}) {
    const std::string path = folder.Path(std::string("symbol") + version + ".ttf");
    ASSERT_TRUE(test::RunProgram("/usr/bin/python3 " + test::SourceFolder() + "tests/font/make_symbol_font.py '" +
                                 path + "' " + version)
                    .Succeeded());
    ExpectAgreement({path, font::kPlainFontIndex});
    const TrueTypeFont font(path, font::kPlainFontIndex, false);
    const bool named = version == std::string("2");
    // With glyph names the font is read through them alone, as a Unicode map; without, its symbol map stays.
    EXPECT_EQ(font.isCharmapAvailable(3, 1), named);
    EXPECT_EQ(font.isCharmapAvailable(3, 0), !named);
    // 0xF0 is the high byte of 0xF020, where the symbol characters begin. 0xFF is expected when
    // the symbol map is not in use.
    EXPECT_EQ(font.getSymbolicEncodingHighByte(), named ? 0xFFu : 0xF0u);
    // U+2192 lies outside the symbol map's range, so it takes the glyph name to lead to glyph 4.
    // Without names there is no way to it.
    EXPECT_EQ(font.getGlyphIndexByUnicode(0x2192), named ? 4u : font::kNoGlyph) << "arrowright";
    EXPECT_EQ(font.getGlyphIndexByUnicode(0x2665), font::kNoGlyph) << "a uni name is no name of the glyph list";
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, InstalledFace, testing::ValuesIn(InstalledFaces()),
                         [](const testing::TestParamInfo<Face>& info) {
                           // googletest needs unique names made of letters, digits and
                           // underscores. Face 1 of truetype/Foo-Bar.ttc becomes
                           // truetype_Foo_Bar_1, and the folder part helps to keep files with the
                           // same stem apart.
                           const std::filesystem::path path(info.param.path);
                           std::string name = path.parent_path().filename().string() + "_" + path.stem().string();
                           if (info.param.index != font::kPlainFontIndex)
                             name += "_" + std::to_string(info.param.index);
                           // A face may be installed both as TrueType and as OpenType with CFF outlines.
                           if (path.extension() == ".otf") name += "_otf";
                           // The cast matters because isalnum is undefined for a negative char,
                           // which a byte above 0x7F can be.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InstalledFace);

}  // namespace
}  // namespace velmora
