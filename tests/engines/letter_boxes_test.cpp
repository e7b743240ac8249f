#include "engines/reader/letter_boxes.h"

#include <gtest/gtest.h>

#include <array>

#include "engines/reader/blobs.h"
#include "tests/engines/solid_blob.h"

namespace velmora::reader {
namespace {

// A short letter, then a long stretched one with two dots side by side under its start. Both dots come before the long
// letter in the order of centres, and the first stands beside the second, not over it: it belongs to the long letter
// all the same, and the box of the letter before keeps to its own ink.
TEST(LetterBoxes, BothDotsUnderALongLetterGoToIt) {
  const RECT short_letter = {40, 30, 123, 60}, long_letter = {120, 45, 420, 60};
  const RECT first_dot = {121, 66, 129, 72}, second_dot = {135, 66, 143, 72};
  TextLine line;
  line.size = 40;
  for (const RECT& box : {short_letter, first_dot, second_dot, long_letter}) line.Add(SolidBlob(box));
  std::array<Symbol, 2> symbols = {Symbol{.code = u'\u0628', .rough_centre = 80},
                                   Symbol{.code = u'\u064A', .rough_centre = 270}};
  SnapToInk(line, symbols);
  EXPECT_EQ(symbols[0].box.bottom, short_letter.bottom);
  EXPECT_EQ(symbols[1].box.left, long_letter.left);
  EXPECT_EQ(symbols[1].box.bottom, first_dot.bottom);
}

// An o under a circumflex and over specks of dirt, then a plain o. The accented letter's box takes in all its ink, and
// its body that of the letter alone, by which its height is told beside the other.
TEST(LetterBoxes, TheBodyOfALetterLeavesOutTheMarksApartFromIt) {
  const RECT accented = {40, 60, 70, 100}, circumflex = {45, 44, 65, 54}, speck = {52, 103, 55, 106};
  const RECT plain = {80, 60, 110, 100};
  TextLine line;
  line.size = 40;
  for (const RECT& box : {accented, circumflex, speck, plain}) line.Add(SolidBlob(box));
  std::array<Symbol, 2> symbols = {Symbol{.code = u'o', .rough_centre = 55}, Symbol{.code = u'o', .rough_centre = 95}};
  SnapToInk(line, symbols);
  EXPECT_EQ(symbols[0].box, (RECT{40, 44, 70, 106}));
  EXPECT_EQ(symbols[0].body, accented);
  EXPECT_EQ(symbols[1].box, plain);
  EXPECT_EQ(symbols[1].body, plain);
}

// A Latin word after an Arabic one on a line that the Latin engine reads: it reads nothing of the Arabic ink but the
// full stop at the line's end, which it places loosely, over the Arabic word. The letters of the Latin word keep to
// their own ink, the stop to its own, and the Arabic ink goes to no symbol.
TEST(LetterBoxes, InkOfAWordThatTheRecogniserLeftOutGoesToNoSymbol) {
  const RECT stop = {10, 52, 18, 60}, arabic_start = {21, 30, 58, 60}, arabic_middle = {62, 30, 105, 60};
  const RECT arabic_end = {110, 30, 158, 60};
  const std::array<RECT, 4> word = {RECT{200, 30, 224, 60}, RECT{227, 38, 250, 68}, RECT{253, 33, 266, 60},
                                    RECT{269, 30, 296, 60}};
  TextLine line;
  line.size = 31;
  for (const RECT& box : {stop, arabic_start, arabic_middle, arabic_end}) line.Add(SolidBlob(box));
  for (const RECT& box : word) line.Add(SolidBlob(box));
  std::array<Symbol, 5> symbols = {Symbol{.code = u'.', .rough_centre = 50},
                                   Symbol{.code = u'P', .starts_word = true, .rough_centre = 215},
                                   Symbol{.code = u'y', .rough_centre = 236}, Symbol{.code = u't', .rough_centre = 259},
                                   Symbol{.code = u'h', .rough_centre = 283}};
  SnapToInk(line, symbols);
  EXPECT_EQ(symbols[0].box, stop);
  for (size_t i = 0; i < word.size(); ++i) EXPECT_EQ(symbols[i + 1].box, word[i]) << i;
}

}  // namespace
}  // namespace velmora::reader
