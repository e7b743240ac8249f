#include <gtest/gtest.h>

#include "page/characters/letter_ink.h"
#include "page/letters/letter.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

LETTER LetterAt(char16_t code, const RECT& box) {
  LETTER letter{};
  letter.code = code;
  letter.left = static_cast<uint16_t>(box.left);
  letter.top = static_cast<uint16_t>(box.top);
  letter.width = static_cast<uint16_t>(Width(box));
  letter.height = static_cast<uint16_t>(Height(box));
  return letter;
}

void Fill(Picture& picture, const RECT& rect) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) picture.At(x, y) = 0;
  }
}

// A drop capital's quotation mark, whose box is the cell of its font, four lines high, and whose ink stands at its
// top beside the first line; a heading's letter below it lies in the same cell. The mark's own ink is the ink of its
// box that no other letter covers, and it lies in the zone of the first line, not in the heading's.
TEST(LetterInk, TheOwnInkOfATallLetterIsWhatNoOtherLetterCovers) {
  Picture picture(80, 120);
  const RECT quote_ink{6, 6, 20, 16}, heading_ink{4, 70, 18, 88};
  Fill(picture, quote_ink);
  Fill(picture, heading_ink);
  const ImagePtr image = ToImage(picture);
  const LETTER letters[] = {LetterAt(u'\u201C', {2, 2, 30, 110}), LetterAt(u'R', {2, 66, 20, 90}),
                            LetterAt(u' ', {20, 66, 30, 90})};
  EXPECT_EQ(OwnInkIn(*image, Box(letters[0]), letters, 0), Area(quote_ink));
  EXPECT_EQ(OwnInkIn(*image, {60, 60, 200, 200}, letters, 0), 0);  // outside the ink, and partly off the image

  CZone first_line, heading;
  first_line.rect = {4, 4, 78, 20};
  heading.rect = {0, 64, 78, 92};
  EXPECT_EQ(OwnInkInZone(*image, first_line, letters, 0), Area(quote_ink));
  EXPECT_EQ(OwnInkInZone(*image, heading, letters, 0), 0);

  const ImagePtr gray = ToImage(picture, 8);
  EXPECT_EQ(OwnInkIn(*gray, Box(letters[0]), letters, 0), 0);
}

TEST(LetterInk, TheCommonHeightIsTheMedianOfTheLettersThatAreNoSpaces) {
  const LETTER letters[] = {LetterAt(u'a', {0, 0, 5, 10}), LetterAt(u' ', {0, 0, 5, 90}), LetterAt(u'T', {0, 0, 5, 60}),
                            LetterAt(u'b', {0, 0, 5, 12})};
  EXPECT_EQ(CommonLetterHeight(letters), 12);
  EXPECT_EQ(CommonLetterHeight({}), 0);
}

}  // namespace
}  // namespace velmora::test
