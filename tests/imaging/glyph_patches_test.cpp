// The glyph patch classifier: cutting and normalising against a naive resampler, the class and distance rules, and
// the trained patch bank judged on glyphs of a font that it never saw.
#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "imaging/patches/glyph_patches.h"
#include "imaging/patches/patch_bank.h"
#include "tests/support/glyph_samples.h"

namespace velmora::test {
namespace {

// A 1-bit picture for the PIXELS form, "#" black.
struct Plain {
  explicit Plain(std::initializer_list<std::string_view> rows)
      : width(static_cast<int>(rows.begin()->size())), height(static_cast<int>(rows.size())) {
    stride = (width + 7) / 8;
    bits.assign(static_cast<size_t>(stride) * height, 0);
    int y = 0;
    for (const std::string_view row : rows) {
      for (int x = 0; x < width; ++x) {
        if (row[x] == '#') bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      ++y;
    }
  }
  PIXELS View() const { return {width, height, bits.data(), stride}; }

  int width, height, stride;
  std::vector<uint8_t> bits;
};

TEST(GlyphNormalizing, RefusesRectanglesOutsideTheImageAndBlankOnes) {
  const Plain image({"........", "..####..", "..#..#..", "..####.."});
  const PIXELS view = image.View();
  NormalizedGlyph buffer;
  struct Case {
    unsigned short x, y, width, height;
    RECERR expected;
  };
  const Case cases[] = {
      {2, 1, 6, 3, REC_OK},            // ends exactly at the right and bottom edges
      {2, 1, 7, 3, API_INTERNAL_ERR},  // one column past the right edge
      {2, 1, 4, 4, API_INTERNAL_ERR},  // one row past the bottom
      {0, 0, 8, 1, API_INTERNAL_ERR},  // all white
      {3, 2, 0, 1, API_INTERNAL_ERR},  // empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_normalized_buffer(&view, c.x, c.y, c.width, c.height, buffer.data()), c.expected)
        << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
}

TEST(GlyphNormalizing, FollowsTheDensityThresholds) {
  struct Case {
    int density, small, large;
  };
  const Case cases[] = {{0, 25, 5},     {25, 137, 30},  {26, 142, 44},  {39, 200, 291}, {40, 360, 310},
                        {51, 459, 505}, {60, 590, 550}, {71, 834, 610}, {91, 914, 819}, {99, 946, 971}};
  for (const Case& c : cases) {
    EXPECT_EQ(SmallGlyphThreshold(c.density), c.small) << c.density;
    EXPECT_EQ(LargeGlyphThreshold(c.density), c.large) << c.density;
  }
}

// The same resampling in floating point, pixel by pixel: a cell is black when its ink reaches the threshold.
NormalizedGlyph NaiveNormalize(const std::vector<uint8_t>& pixels, int width, int height) {
  int ink = 0;
  for (const uint8_t pixel : pixels) ink += pixel;
  const int area = width * height;
  const int density = std::min(99, (area / 2 + 100 * ink) / area);
  const int per_mille = height < 50 ? SmallGlyphThreshold(density) : LargeGlyphThreshold(density);
  const double needed = std::floor((1.0 * area * per_mille + 500) / 1000);
  NormalizedGlyph cells{};
  for (int row = 0; row < kPatchCells; ++row) {
    for (int column = 0; column < kPatchCells; ++column) {
      double covered = 0;
      for (int y = 0; y < height; ++y) {
        const double dy = std::max(0.0, std::min((y + 1.0) / height, (row + 1.0) / kPatchCells) -
                                            std::max(1.0 * y / height, 1.0 * row / kPatchCells));
        for (int x = 0; x < width; ++x) {
          if (!pixels[y * width + x]) continue;
          covered += dy * std::max(0.0, std::min((x + 1.0) / width, (column + 1.0) / kPatchCells) -
                                            std::max(1.0 * x / width, 1.0 * column / kPatchCells));
        }
      }
      // The covered part of the cell, in units of the glyph's area, against the rounded threshold.
      const double fraction = covered * kPatchCells * kPatchCells;
      cells[row * kPatchCells + column] = fraction * area + 1e-6 >= needed ? 1 : 0;
    }
  }
  return cells;
}

TEST(GlyphNormalizing, MatchesANaiveAreaResampler) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    const int width = 3 + static_cast<int>(random() % 40), height = 3 + static_cast<int>(random() % 70);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    const int percent = 10 + static_cast<int>(random() % 80);
    for (uint8_t& pixel : pixels) pixel = static_cast<int>(random() % 100) < percent;
    pixels[0] = 1;
    NormalizedGlyph ours;
    ASSERT_TRUE(NormalizePixels(pixels.data(), width, width, height, ours.data()));
    EXPECT_EQ(ours, NaiveNormalize(pixels, width, height)) << width << "x" << height;
  }
}

TEST(GlyphPacking, PlacesCellsInBlocksAndWeighsNeighbouringMismatches) {
  NormalizedGlyph buffer{};
  buffer[0] = 1;                      // block 0, row 0, column 0: bit 7
  buffer[1 * kPatchCells + 3] = 1;    // block 0, row 1, column 3: bit 0
  buffer[6 * kPatchCells + 5] = 1;    // block 4, row 2, column 1: bit 14
  buffer[11 * kPatchCells + 11] = 1;  // block 8, row 3, column 3: bit 8
  const PIXELMAP map = pack_pixelmap(buffer.data(), 0);
  EXPECT_EQ(map.cells[0], 0x0081);
  EXPECT_EQ(map.cells[4], 0x4000);
  EXPECT_EQ(map.cells[8], 0x0100);
  // A full block: 16 cells, 12 pairs across, 12 down. Two cells side by side: 2 and 1 pair.
  EXPECT_EQ(BlockMismatchWeight(0xFFFF), 40);
  EXPECT_EQ(BlockMismatchWeight(0x00C0), 3);
  EXPECT_EQ(BlockMismatchWeight(0x0088), 3);  // one above the other
  EXPECT_EQ(BlockMismatchWeight(0x0081), 2);  // far apart
}

TEST(GlyphClasses, CompareAspectsWithinTheirTolerance) {
  EXPECT_EQ(AspectClass(10, 40), 2);
  EXPECT_EQ(AspectClass(40, 10), 15);
  EXPECT_TRUE(patch_class_fits(2, 5));  // an extreme map: base 3
  EXPECT_FALSE(patch_class_fits(2, 6));
  EXPECT_FALSE(patch_class_fits(8, 10 | kNarrowTolerance));                    // narrow: base 1
  EXPECT_TRUE(patch_class_fits(8, 10));                                        // wide: base 5
  EXPECT_TRUE(patch_class_fits(8, 13 | kNarrowTolerance | 5 << kExtraShift));  // the patch's own tolerance
}

PATCHSHAPE PatchOf(const PIXELMAP& map, uint32_t answer, uint8_t limit) {
  PATCHSHAPE patch{};
  std::ranges::copy(map.cells, patch.cells);
  patch.descriptor = map.descriptor;
  patch.answer = answer;
  patch.limit = limit;
  return patch;
}

TEST(GlyphClassifying, KeepsTheNearestThreeWithinTheirLimits) {
  PIXELMAP glyph;
  glyph.descriptor = 8;
  glyph.cells[0] = 0x00F0;
  PIXELMAP off_by_one = glyph, off_by_two = glyph;
  off_by_one.cells[1] = 0x0001;
  off_by_two.cells[1] = 0x0011;  // two cells one above the other: weight 3
  const PATCHSHAPE set[] = {
      PatchOf(off_by_two, 'a', 4), PatchOf(off_by_one, 'b', 1),  // 'b' lies exactly at its limit
      PatchOf(off_by_one, 'c', 9), PatchOf(off_by_one, 'd', 9),  // equal distances: the earlier keeps the slot
      PatchOf(glyph, 'e', 1),      {}};
  PATCHANSWER answer;
  ASSERT_EQ(classify_as_patch(glyph, set, answer), REC_OK);
  EXPECT_THAT(answer.code, ::testing::ElementsAre('e', 'c', 'd'));
  EXPECT_THAT(answer.distance, ::testing::ElementsAre(0, 1, 1));

  const PATCHSHAPE empty[] = {{}};
  classify_as_patch(glyph, empty, answer);
  EXPECT_THAT(answer.code, ::testing::Each(0u));
  EXPECT_THAT(answer.distance, ::testing::Each(kNoPatchDistance));
}

TEST(GlyphClassifying, NegatesTheDistanceOfIncompatibleClasses) {
  NormalizedGlyph a{}, b{};
  a[0] = 1;
  b[1] = 1;
  EXPECT_EQ(get_normalized_buffer_distance(12, 12, 0, a.data(), 12, 12, 0, b.data()), 3);
  EXPECT_EQ(get_normalized_buffer_distance(10, 40, 0, a.data(), 40, 10, 0, b.data()), -3);
}

const PATCHSHAPE* SetNamed(std::string_view name) {
  for (const NamedPatchSet& named : PatchSets()) {
    if (named.name == name) return named.set;
  }
  ADD_FAILURE() << "no set " << name;
  static const PATCHSHAPE empty[] = {{}};
  return empty;
}

// The drawings of a set's answers by Noto Naskh Arabic Bold and DejaVu Serif, which trained none of the patches (those
// that stand for "none of these" aside): every joining context of an Arabic answer, and each Latin one as it is.
std::vector<std::pair<uint32_t, PIXELMAP>> HeldOutGlyphs(const PATCHSHAPE* set) {
  const std::string arabic = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf";
  const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  std::vector<uint32_t> answers;
  for (const PATCHSHAPE* patch = set; patch->answer; ++patch) {
    if (patch->answer != ' ' && std::ranges::find(answers, patch->answer) == answers.end()) {
      answers.push_back(patch->answer);
    }
  }
  std::vector<std::pair<uint32_t, PIXELMAP>> glyphs;
  for (const uint32_t answer : answers) {
    std::u16string text(1, static_cast<char16_t>(answer & 0xFFFF));
    if (answer >> 16) text += static_cast<char16_t>(answer >> 16);
    const bool is_arabic = text[0] >= u'\u0600' && text[0] <= u'\u06FF';
    for (const int size : {38, 70}) {
      std::vector<GlyphSample> samples;
      if (is_arabic) {
        for (const ArabicContext context : kArabicContexts) {
          const std::u32string forms = ArabicForms(text, context);
          if (!forms.empty()) samples.push_back(DrawGlyphs(arabic, forms, size, true));
        }
      } else {
        samples.push_back(DrawGlyphs(latin, std::u32string(text.begin(), text.end()), size, false));
      }
      for (const GlyphSample& sample : samples) {
        NormalizedGlyph buffer;
        if (sample.Empty() ||
            !NormalizePixels(sample.pixels.data(), sample.width, sample.width, sample.height, buffer.data())) {
          continue;
        }
        glyphs.emplace_back(answer, pack_pixelmap(buffer.data(), ClassDescriptor(sample.width, sample.height, 0)));
      }
    }
  }
  return glyphs;
}

// The questions that the letter rules put to the classifier: which of these sets lies nearer. Every answer of the
// sets is drawn by fonts that trained none of them, at sizes that they were not trained at; it is right when it
// matches a set that holds its code more closely than it matches the others. A glyph that matches none gets no answer:
// the rules then change nothing. Of the answers given, at least 80 % are right.
TEST(GlyphPatchBank, AnswersTheRulesQuestionsForAFontItNeverSaw) {
  const std::vector<std::vector<std::string_view>> questions = {
      {"patches_lam", "patches_latin_j"},
      {"patches_digit_four", "patches_latin_l"},
      {"patches_digit_eight", "patches_latin_a_upper"},
      {"patches_digit_seven", "patches_latin_nuvy"},
      {"patches_digit_four", "patches_latin_cli"},
      {"patches_digit_six", "patches_latin_one"},
      {"patches_khah", "patches_ghain"},
      {"patches_yeh_hamza", "patches_theh"},
      {"patches_beh_qaf", "patches_yeh_qaf"},
      {"patches_teh_seen", "patches_noon_seen"},
      {"patches_tah", "patches_meem_lam"},
      {"patches_feh", "patches_noon", "patches_qaf"},
      {"patches_reh", "patches_reh_waw_b", "patches_dal"},
      {"patches_zain", "patches_reh", "patches_reh_waw_b"},
      {"patches_dad", "patches_tah"},
      {"patches_meem", "patches_latin_a_lower"},
      {"patches_lam_alef_maksura", "patches_lam_b"},
      {"patches_teh", "patches_qaf"},
  };
  EXPECT_EQ(PatchSets().size(), 74u);
  for (const NamedPatchSet& named : PatchSets()) EXPECT_NE(named.set[0].answer, 0u) << named.name;
  int right = 0, answered = 0, glyphs = 0;
  for (const auto& question : questions) {
    for (const std::string_view own : question) {
      for (const auto& [answer, map] : HeldOutGlyphs(SetNamed(own))) {
        int best = kNoPatchDistance;
        bool best_holds_it = false;
        for (const std::string_view name : question) {
          PATCHANSWER found;
          classify_as_patch(map, SetNamed(name), found);
          if (!found.Matched() || found.distance[0] >= best) continue;
          best = found.distance[0];
          best_holds_it = found.code[0] == answer;
        }
        ++glyphs;
        answered += best < kNoPatchDistance;
        right += best_holds_it;
      }
    }
  }
  RecordProperty("glyphs", glyphs);
  RecordProperty("answered", answered);
  RecordProperty("right", right);
  EXPECT_GT(glyphs, 150);
  EXPECT_GT(answered, 0);
  EXPECT_GE(right * 100, answered * 80) << right << " of " << answered << " answered, " << glyphs << " glyphs";
}

}  // namespace
}  // namespace velmora::test
