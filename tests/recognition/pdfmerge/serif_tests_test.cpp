/*
 * Checks serif detection in two ways: on glyphs rendered in a font whose answer is known, and on
 * small shapes drawn by hand. Both routes build the same one-bit PDF_IMAGE. Rendered letters go
 * through the lookup by character and then Run, and their outcomes are tallied per font and held
 * to minimum shares. Drawn shapes call single tests directly and expect exact answers.
 */
#include "recognition/pdfmerge/serif_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/page_painter.h"

namespace velmora {
namespace {

// Every character that a test knows.
constexpr std::string_view kTested = "1lA4TfhimnrpqJUVvWwbdjuIXxBDEFHKLMNPRk";

// The baseline comes in picture coordinates and is stored relative to the box: a box top of 180
// and a baseline of 200 give row 20. It must not lie above the box, or the unsigned cast would
// wrap.
PDF_IMAGE Cut(const test::Picture& picture, const RECT& box, int baseline) {
  PDF_IMAGE image;
  image.width = box.right - box.left;
  image.height = box.bottom - box.top;
  image.bytesPerRow = LetterImageRowBytes(image.width);
  // The buffer must start at zero, because the loop only ever sets bits for dark pixels.
  image.bits.assign(static_cast<size_t>(image.bytesPerRow) * image.height, 0);
  image.samples = 1;
  image.level = 50;
  image.baselineRow = static_cast<uint16_t>(baseline - box.top);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (picture.At(box.left + x, box.top + y) < 128) {
        // The leftmost pixel takes the highest bit: x = 10 lands in byte 1 with mask 0x20.
        image.bits[static_cast<size_t>(y) * image.bytesPerRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return image;
}

// A letter image drawn from rows of '#' and '.'.
PDF_IMAGE Drawn(const std::vector<std::string>& rows, int baselineRow) {
  PDF_IMAGE image;
  // The first row sets the width for all, so there must be at least one row and none may be
  // shorter than the first.
  image.width = static_cast<int>(rows[0].size());
  image.height = static_cast<int>(rows.size());
  image.bytesPerRow = LetterImageRowBytes(image.width);
  image.bits.assign(static_cast<size_t>(image.bytesPerRow) * image.height, 0);
  image.baselineRow = static_cast<uint16_t>(baselineRow);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (rows[y][x] == '#') image.bits[static_cast<size_t>(y) * image.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
    }
  }
  return image;
}

struct Tally {
  int answered = 0;
  int right = 0;
  int asked = 0;
};

// Draws every tested character of the font at several sizes and runs its test on each.
Tally TestFont(const std::string& font, SerifAnswer truth) {
  Tally tally;
  SerifTests tests;
  for (const double points : {9.0, 11.0, 14.0, 20.0, 28.0}) {
    test::PagePainter painter(3000, 300, 300);
    std::string line;
    // The spaces make each character a word of its own, so the first letter box below covers the
    // whole word.
    for (const char c : kTested) line += std::string(1, c) + "  ";
    painter.Line(20, 200, line, {.font = font, .points = points});
    for (const test::DrawnWord& word : painter.Words()) {
      // Fresh votes for each letter let the check below demand exactly one vote for a definite
      // answer and none for an unknown one.
      SerifVotes votes;
      const SerifTests::Test test = SerifTests::TestFor(static_cast<char16_t>(word.text[0]));
      // Characters without a test stay out of the asked count and so don't lower the answered
      // share.
      if (test == nullptr) continue;
      const SerifAnswer answer = tests.Run(test, votes, Cut(painter.Pixels(), word.letters[0], word.baseline));
      ++tally.asked;
      tally.answered += answer != kSerifUnknown;
      tally.right += answer == truth;
      EXPECT_EQ(votes.sans + votes.serif, answer != kSerifUnknown ? 1u : 0u);
    }
  }
  return tally;
}

TEST(SerifTests, TellRenderedSerifAndSansFaces) {
  const Tally serif = TestFont("LiberationSerif-Regular", kSerifed);
  const Tally sans = TestFont("LiberationSans-Regular", kSansSerif);
  RecordProperty("serif", std::to_string(serif.right) + "/" + std::to_string(serif.answered));
  RecordProperty("sans", std::to_string(sans.right) + "/" + std::to_string(sans.answered));
  std::printf("serif %d right of %d answered, %d asked; sans %d of %d, %d\n", serif.right, serif.answered, serif.asked,
              sans.right, sans.answered, sans.asked);
  // At least 80% of the answers must be right: 45 of 50 passes as 4500 >= 4000. No answers at all
  // would pass too, hence the later demand that a third of the letters be answered.
  EXPECT_GE(serif.right * 100, serif.answered * 80);
  EXPECT_GE(sans.right * 100, sans.answered * 80);
  EXPECT_GE(serif.answered * 3, serif.asked);
  EXPECT_GE(sans.answered * 3, sans.asked);
}

TEST(SerifTests, DrawnShapes) {
  SerifTests tests;
  // The baseline of 20 used with these shapes is one past the last row, 19, so they stand on it.
  std::vector<std::string> bar(20, "..##..");
  EXPECT_EQ(tests.TestOne(Drawn(bar, 20)), kSansSerif);
  std::vector<std::string> footed = bar;
  for (int y = 17; y < 20; ++y) footed[y] = "######";
  EXPECT_EQ(tests.TestOne(Drawn(footed, 20)), kSerifed);
  // A blank image is wide everywhere: one band from the top to the bottom.
  EXPECT_EQ(tests.TestOne(Drawn(std::vector<std::string>(20, "......"), 20)), kSerifUnknown);

  std::vector<std::string> capitalI(20, "...##...");
  for (int y : {0, 1, 2, 17, 18, 19}) capitalI[y] = "########";
  EXPECT_EQ(tests.TestCapitalI(Drawn(capitalI, 20)), kSerifed);
  // With serifs left only at the top, the two ends disagree and neither answer is expected.
  for (int y : {17, 18, 19}) capitalI[y] = "...##...";
  EXPECT_EQ(tests.TestCapitalI(Drawn(capitalI, 20)), kSerifUnknown);

  std::vector<std::string> stem(20, "##......");
  EXPECT_EQ(tests.TestStem(Drawn(stem, 20)), kSansSerif);
  std::vector<std::string> serifed(20, "...##...");
  for (int y : {0, 1, 18, 19}) serifed[y] = "########";
  EXPECT_EQ(tests.TestStem(Drawn(serifed, 20)), kSerifed);

  EXPECT_EQ(SerifTests::TestFor(u'o'), nullptr);
  EXPECT_EQ(SerifTests::TestFor(u'R'), &SerifTests::TestStem);
  EXPECT_EQ(SerifTests::TestFor(u'k'), &SerifTests::TestK);
}

}  // namespace
}  // namespace velmora
