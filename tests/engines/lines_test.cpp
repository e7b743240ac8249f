#include "engines/reader/lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::reader {
namespace {

// A line whose ink fills the box, with its letters along it.
TextLine LineOver(const RECT& box) {
  TextLine line;
  line.box = box;
  line.spine = {box};
  line.size = Height(box);
  return line;
}

std::vector<int> TopsOf(const std::vector<TextLine>& lines) {
  std::vector<int> tops;
  for (const TextLine& line : lines) tops.push_back(line.box.top);
  return tops;
}

// The zone from row 600 to row 700 holds one line of letters 50 rows high. The tips of the descenders of the line
// above reach 10 rows into it, and the dots under its own letters lie in a row below them: strips of marks, which read
// as lines of their own came out as lines of stray letters and digits.
TEST(LinesOfLettersWithin, AreTheLinesOfTheAreaThatAreHighEnoughForLetters) {
  constexpr RECT kZone = {100, 600, 1500, 700};
  struct Case {
    const char* what;
    std::vector<RECT> lines;
    std::vector<int> kept_tops;
  };
  const Case cases[] = {
      {"a line of letters alone", {{700, 620, 1490, 670}}, {620}},
      {"with the tips of the descenders above and the dots below",
       {{1098, 598, 1372, 610}, {700, 620, 1490, 670}, {810, 672, 830, 680}},
       {620}},
      {"two lines of letters, one of smaller print", {{700, 610, 1490, 650}, {700, 655, 1200, 680}}, {610, 655}},
      {"a line whose middle lies outside the area", {{700, 560, 1490, 610}, {700, 620, 1490, 670}}, {620}},
      {"no line", {}, {}},
  };
  for (const Case& test : cases) {
    std::vector<TextLine> lines;
    for (const RECT& box : test.lines) lines.push_back(LineOver(box));
    EXPECT_EQ(TopsOf(LinesOfLettersWithin(lines, kZone)), test.kept_tops) << test.what;
  }
}

}  // namespace
}  // namespace velmora::reader
