#include "imagefile/render/glyph_letters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/rect.h"
#include "page/letters/letter.h"

namespace velmora::test {
namespace {

constexpr int kDpi = 300;
constexpr double kEm = 40;  // pixels

// A glyph of one letter whose em has the axes (a, b) along its line and (c, d) up it, in pixels that grow down the
// page, drawn with its pen at (x, y) and its box as given.
VORN_CHAR Glyph(char16_t code, double a, double b, double c, double d, double x, double y, RECT box) {
  VORN_CHAR glyph{};
  glyph.a = a, glyph.b = b, glyph.c = c, glyph.d = d;
  glyph.originX = x, glyph.originY = y;
  glyph.left = box.left, glyph.top = box.top, glyph.right = box.right, glyph.bottom = box.bottom;
  glyph.count = 1;
  glyph.units[0] = code;
  return glyph;
}

// Upside down, a letter hangs from its base line and its pen moves to the left.
VORN_CHAR UpsideDown(char16_t code, double x, double y) {
  return Glyph(
      code, -kEm, 0, 0, kEm, x, y,
      RECT{static_cast<int>(x - kEm / 2), static_cast<int>(y - 8), static_cast<int>(x), static_cast<int>(y + 30)});
}

TEST(GlyphLetters, KeepGlyphsThatStandAlongAnAxisOfThePage) {
  const struct {
    const char* name;
    double a, b, c, d;
    bool readable, upright;
  } kGlyphs[] = {{"upright", kEm, 0, 0, -kEm, true, true},
                 {"upside down", -kEm, 0, 0, kEm, true, false},
                 {"mirrored left to right", -kEm, 0, 0, -kEm, false, false},
                 {"turned to read upward", 0, -kEm, -kEm, 0, true, false},
                 {"slanted", kEm * 0.7, kEm * 0.7, kEm * 0.7, -kEm * 0.7, false, false}};
  for (const auto& [name, a, b, c, d, readable, upright] : kGlyphs) {
    const VORN_CHAR glyph = Glyph(u'a', a, b, c, d, 100, 100, {90, 70, 110, 110});
    EXPECT_EQ(IsReadableGlyph(glyph), readable) << name;
    EXPECT_EQ(IsUprightGlyph(glyph), upright) << name;
  }
}

// A glyph mirrored left to right on an upright line, as a logo reverses one letter, reads as the upright glyph in the
// same box, its pen at the box's left; the others stay as they are.
TEST(GlyphLetters, TurnAGlyphMirroredLeftToRightBackIntoTheUprightOne) {
  const RECT box{90, 70, 110, 110};
  const VORN_CHAR mirrored = Glyph(u'E', -kEm, 0, 0, -kEm, 110, 100, box);
  const VORN_CHAR unmirrored = UnmirroredGlyph(mirrored);
  EXPECT_TRUE(IsUprightGlyph(unmirrored));
  EXPECT_EQ(unmirrored.originX, box.left);
  EXPECT_EQ(unmirrored.originY, mirrored.originY);
  EXPECT_EQ(GlyphBox(unmirrored).left, box.left);
  EXPECT_EQ(GlyphBox(unmirrored).right, box.right);
  for (const VORN_CHAR& other : {Glyph(u'E', kEm, 0, 0, -kEm, 90, 100, box), UpsideDown(u'E', 110, 100)}) {
    const VORN_CHAR kept = UnmirroredGlyph(other);
    EXPECT_EQ(kept.a, other.a);
    EXPECT_EQ(kept.originX, other.originX);
  }
}

// The invisible text over a skewed scan stands at the scan's slant: levelled, it stands along the axis near it, at its
// size and on its side, while text at a real slant and text mirrored left to right stay as they are.
TEST(GlyphLetters, LevelTheGlyphsOfASkewedScanOntoTheirAxis) {
  const struct {
    const char* name;
    double a, b, c, d, degrees;
    bool readable, upright;
  } kGlyphs[] = {{"upright, skewed up", kEm, 0, 0, -kEm, 2, true, true},
                 {"upright, skewed down", kEm, 0, 0, -kEm, -4.5, true, true},
                 {"turned to read upward, skewed", 0, -kEm, -kEm, 0, 3, true, false},
                 {"upright, slanted", kEm, 0, 0, -kEm, 30, false, false},
                 {"mirrored left to right, skewed", -kEm, 0, 0, -kEm, 1, false, false}};
  for (const auto& [name, a, b, c, d, degrees, readable, upright] : kGlyphs) {
    const double radians = degrees * std::numbers::pi / 180, cosine = std::cos(radians), sine = std::sin(radians);
    const VORN_CHAR skewed = Glyph(u'a', a * cosine - b * sine, a * sine + b * cosine, c * cosine - d * sine,
                                   c * sine + d * cosine, 100, 100, {90, 70, 110, 110});
    const VORN_CHAR levelled = LevelledScanGlyph(skewed);
    EXPECT_EQ(IsReadableGlyph(levelled), readable) << name;
    EXPECT_EQ(IsUprightGlyph(levelled), upright) << name;
    EXPECT_NEAR(GlyphSize(levelled), kEm, 1e-9) << name;
    EXPECT_EQ(GlyphBox(levelled).left, GlyphBox(skewed).left) << name;
  }
}

// A heading set at a tilt, up to a little more than a sixth of a quarter turn from its axis, is levelled onto that
// axis; text set further off stays as it is, and is dropped.
TEST(GlyphLetters, LevelTheGlyphsOfATiltedHeadingOntoTheirAxis) {
  const struct {
    double degrees;
    bool readable, upright;
  } kTilts[] = {{12, true, true}, {-18, true, true}, {75, true, false}, {30, false, false}, {-45, false, false}};
  for (const auto& [degrees, readable, upright] : kTilts) {
    const double radians = degrees * std::numbers::pi / 180, cosine = std::cos(radians), sine = std::sin(radians);
    const VORN_CHAR tilted =
        Glyph(u'a', kEm * cosine, kEm * sine, kEm * sine, -kEm * cosine, 100, 100, {90, 70, 110, 110});
    const VORN_CHAR levelled = LevelledTiltedGlyph(tilted);
    EXPECT_EQ(IsReadableGlyph(levelled), readable) << degrees;
    EXPECT_EQ(IsUprightGlyph(levelled), upright) << degrees;
    EXPECT_NEAR(GlyphSize(levelled), kEm, 1e-9) << degrees;
  }
}

// A line of text set upside down parts its words and lines as upright text does, in its own frame: it runs to the left,
// and its next line lies above it on the page.
TEST(GlyphLetters, UpsideDownTextPartsItsWordsAndLinesInItsOwnFrame) {
  const VORN_CHAR glyphs[] = {UpsideDown(u'a', 1000, 500), UpsideDown(u'b', 980, 500), UpsideDown(u'c', 940, 500),
                              UpsideDown(u'd', 1000, 452)};
  GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
  CLetterCont letters;
  for (const VORN_CHAR& glyph : glyphs) {
    builder.MarkEnds(glyph, letters);
    builder.Add(glyph, letters, {});
    builder.Remember(glyph);
  }
  ASSERT_EQ(letters.Count(), 4);
  EXPECT_FALSE(EndsWord(letters[0]));
  EXPECT_TRUE(EndsWord(letters[1]) && !EndsLine(letters[1]));
  EXPECT_TRUE(EndsLine(letters[2]));
  for (const LETTER& letter : letters) {
    EXPECT_TRUE(IsUpsideDown(letter)) << static_cast<char>(letter.code);
    EXPECT_FALSE(IsVertical(letter)) << static_cast<char>(letter.code);
  }
  EXPECT_EQ(letters[0].baseLine, 500);
  EXPECT_EQ(Box(letters[1]), (RECT{960, 492, 980, 530}));
}

// A file's matrices and widths may place a glyph anywhere or nowhere: its box and letter stay within the page's
// coordinates, and a glyph of an ordinary page keeps its own.
TEST(GlyphLetters, HoldGlyphsOfAbsurdPlaceAndSizeWithinThePage) {
  constexpr double kHuge = 1e300, kInfinity = std::numeric_limits<double>::infinity();
  const double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double em, left, top, right, bottom;
  } kGlyphs[] = {{"far to the left and above", kEm, -kHuge, -kHuge, -kHuge, -kHuge},
                 {"reaching across everything", kEm, -kHuge, -kHuge, kHuge, kHuge},
                 {"at infinity", kEm, -kInfinity, kInfinity, kInfinity, -kInfinity},
                 {"nowhere", kNotANumber, kNotANumber, kNotANumber, kNotANumber, kNotANumber},
                 {"of a huge em", 1e30, 10, 10, 20, 20}};
  GlyphLetterBuilder builder(kDpi, WordGaps::kTextLayer);
  for (const auto& [name, em, left, top, right, bottom] : kGlyphs) {
    VORN_CHAR glyph = Glyph(u'a', em, 0, 0, em, left, bottom, {});
    glyph.left = left, glyph.top = top, glyph.right = right, glyph.bottom = bottom;
    const RECT box = GlyphBox(glyph);
    // Its width and height are taken without overflow.
    EXPECT_LT(std::abs(int64_t{box.right} - box.left), std::numeric_limits<int32_t>::max()) << name;
    EXPECT_LT(std::abs(int64_t{box.bottom} - box.top), std::numeric_limits<int32_t>::max()) << name;
    CLetterCont letters;
    builder.Add(glyph, letters, {});
    EXPECT_EQ(letters.Count(), 1) << name;
  }
  EXPECT_EQ(GlyphBox(Glyph(u'a', kEm, 0, 0, kEm, 100, 100, {90, 70, 110, 110})), (RECT{90, 70, 110, 110}));
}

}  // namespace
}  // namespace velmora::test
