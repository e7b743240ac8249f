#include "engines/reader/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/reader/blobs.h"
#include "image/image.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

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

// Whether the blobs make one line that holds a blob boxed `mark`; none where they make more lines or fewer.
std::optional<bool> KeptInTheOnlyLine(std::vector<Blob> blobs, const RECT& mark) {
  const std::vector<TextLine> lines = FindLines(std::move(blobs));
  if (lines.size() != 1) return std::nullopt;
  return std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == mark; });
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

// A heading of Hebrew letters 15 rows high with no lamed, no final letter and no points, over a line of letters of
// the same size that the points under it and a lamed above take to 33 rows: a line of letters all the same, where the
// tips of descenders 12 rows high under a line of letters 15 rows high are none.
TEST(LinesOfLettersWithin, KeepsALineAsHighAsTheLettersOfTheOthers) {
  constexpr RECT kZone = {100, 600, 1500, 700};
  std::vector<TextLine> lines = {LineOver({700, 605, 1490, 620}), LineOver({700, 630, 1490, 663})};
  lines[1].size = 15;
  EXPECT_EQ(TopsOf(LinesOfLettersWithin(lines, kZone)), (std::vector<int>{605, 630}));
  lines.push_back(LineOver({700, 665, 1200, 677}));
  EXPECT_EQ(TopsOf(LinesOfLettersWithin(lines, kZone)), (std::vector<int>{605, 630}));
}

// Under a heading of capitals 66 rows high stands a line of small capitals 33 rows high, whose T has lost its bar: worn
// type broke it off the stem. The bar lies within reach of the heading, whose letters are found first as the zone's
// main print, but nearer to the small capitals. Given to the heading, it left the T to be read as "I" or "1".
TEST(FindLines, GivesAMarkToTheNearestLineThoughItsLineWasFoundLater) {
  constexpr int kHeadingTop = 200, kHeadingBottom = 266, kLineTop = 308, kLineBottom = 341;
  constexpr RECT kBar = {300, kLineTop, 322, kLineTop + 3};
  std::vector<Blob> blobs;
  for (int x = 100; x < 940; x += 60) blobs.push_back(SolidBlob({x, kHeadingTop, x + 45, kHeadingBottom}));
  blobs.push_back(SolidBlob(kBar));
  blobs.push_back(SolidBlob({309, kLineTop + 4, 315, kLineBottom}));  // the stem of the T
  for (int x = 330; x < 600; x += 30) blobs.push_back(SolidBlob({x, kLineTop, x + 22, kLineBottom}));

  const std::vector<TextLine> lines = FindLines(blobs);
  ASSERT_EQ(TopsOf(lines), (std::vector<int>{kHeadingTop, kLineTop}));
  const auto holds_bar = [&](const TextLine& line) {
    return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return blob.box == kBar; });
  };
  EXPECT_FALSE(holds_bar(lines[0]));
  EXPECT_TRUE(holds_bar(lines[1]));
  EXPECT_EQ(lines[0].box.bottom, kHeadingBottom);
}

// A list item of small print: letters 21 rows high from column 450 on, and before them a mark whose right side stands
// at `gap` columns from the first letter. Only the en dash and the hyphen on the middle of the letters, within a list's
// indent, are the item's: the en dash of an item in Liberation Serif at 11 points and 300 dpi stands 52 columns from
// its text, beyond the reach of a mark, and vanished from the start of the item; so did the hyphens of DejaVu Sans at
// 9 points, and the bullets of a list in Lato at 11 points set a third of an inch, 95 columns, before their items.
TEST(FindLines, KeepsTheDashBeforeAListItemAndLeavesOutSpecks) {
  constexpr int kTop = 500, kBottom = 521, kFirstLetter = 450, kMiddle = (kTop + kBottom) / 2;
  struct Case {
    const char* what;
    int gap, width, height, top;
    bool kept;
  };
  const Case cases[] = {
      {"an en dash", 52, 23, 2, kMiddle, true},
      {"a hyphen", 63, 9, 3, kMiddle, true},
      {"a bullet a third of an inch before its item", 95, 9, 9, kMiddle - 6, true},
      {"an en dash beyond a list's indent", 150, 23, 2, kMiddle, false},
      {"a bullet beyond a list's indent", 150, 9, 9, kMiddle - 6, false},
      {"an en dash above the letters", 52, 23, 2, kTop - 8, false},
      {"a speck", 52, 3, 3, kMiddle, false},
      {"a scratch shorter than a hyphen", 52, 6, 2, kMiddle, false},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int x = kFirstLetter; x < 900; x += 22) blobs.push_back(SolidBlob({x, kTop, x + 17, kBottom}));
    const RECT mark = {kFirstLetter - test.gap - test.width, test.top, kFirstLetter - test.gap, test.top + test.height};
    blobs.push_back(SolidBlob(mark));
    EXPECT_EQ(KeptInTheOnlyLine(blobs, mark), std::optional(test.kept)) << test.what;
  }
}

// A list of three items of small print, letters 21 rows high from column 450 on, the items 40 rows apart, and dots
// before them, their right sides `gap` columns from the text. A list's bullets set some four tenths of an inch before
// their items, as far as five letter heights, stand at one x down the list, one before each item; the dust of a margin
// as far from the text stands anywhere, and several specks before a line. Nearer the text a lone dot is a bullet all
// the same.
TEST(FindLines, KeepsFarBulletsOnlyWhereTheyStandAtOneXDownAList) {
  constexpr int kFirstLetter = 450, kHeight = 21, kPitch = 40, kDot = 9, kFar = 105, kNear = 60;
  constexpr int kTops[] = {500, 540, 580};
  struct Dot {
    size_t item;
    int gap;
    int size = kDot, drop = 6;  // the dot's width and height, and its top below the letters' top
  };
  struct Case {
    const char* what;
    std::vector<Dot> dots;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {"a bullet before each item at one x", {{0, kFar}, {1, kFar}, {2, kFar}}, {true, true, true}},
      {"bullets before two of the items", {{0, kFar}, {2, kFar}}, {true, true}},
      {"a lone dot as far before one item", {{1, kFar}}, {false}},
      {"dots as far before each item, at different x",
       {{0, kFar}, {1, kFar + 20}, {2, kFar + 40}},
       {false, false, false}},
      {"at one x, with another dot before each item",
       {{0, kFar}, {1, kFar}, {2, kFar}, {0, kFar + 12, 6, 2}, {1, kFar + 15, 6, 9}, {2, kFar + 18, 6, 3}},
       {false, false, false, false, false, false}},
      {"a lone dot within four letter heights", {{1, kNear}}, {true}},
  };
  static_assert(kTops[1] - kTops[0] == kPitch);
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (const int top : kTops) {
      for (int x = kFirstLetter; x < 900; x += 22) blobs.push_back(SolidBlob({x, top, x + 17, top + kHeight}));
    }
    std::vector<RECT> marks;
    for (const Dot& dot : test.dots) {
      const int top = kTops[dot.item] + dot.drop, right = kFirstLetter - dot.gap;
      marks.push_back({right - dot.size, top, right, top + dot.size});
      blobs.push_back(SolidBlob(marks.back()));
    }
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), std::size(kTops)) << test.what;
    std::vector<bool> kept;
    for (const RECT& mark : marks) {
      kept.push_back(std::ranges::any_of(lines, [&](const TextLine& line) {
        return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return blob.box == mark; });
      }));
    }
    EXPECT_EQ(kept, test.kept) << test.what;
  }
}

// A gray scan at 150 or 200 dpi is read at twice its size, where a pixel of its noise comes out as a cross of five
// pixels in a box of 3 by 3, as large as the dots of small print and no more solid: on a line of letters 21 rows high,
// of which it is no speck, it joined the line's end, or its start, and was read as a bar or a dash ("Hollis, |"). A
// pixel of the scan that stands as a dot of print does is kept: over a stem, on the baseline after a letter, or over a
// full stop as the upper dot of a colon, but not where it touches the stop's top, nor over a comma, where it made a
// semicolon of the comma after a name ("Dear Mr. Hollis;").
TEST(FindLines, LeavesOutThePixelsOfNoiseOfAnEnlargedScanWhereNoDotOfPrintStands) {
  constexpr int kTop = 500, kBaseline = 521, kStemWidth = 3;
  constexpr int kStem = 885, kEnd = kStem + kStemWidth;  // a short stem ends the line
  const auto cross = [](int x, int y, bool marked = true) {
    Blob blob;
    blob.Add({y, x + 1, x + 2});
    blob.Add({y + 1, x, x + 3});
    blob.Add({y + 2, x + 1, x + 2});
    blob.lone_scan_pixel = marked;
    return blob;
  };
  constexpr RECT kStop = {kEnd + 12, kBaseline - 4, kEnd + 16, kBaseline};
  constexpr RECT kComma = {kEnd + 12, kBaseline - 4, kEnd + 16, kBaseline + 5};
  struct Case {
    const char* what;
    Blob mark;
    bool kept;
    std::optional<RECT> below{};
  };
  const Case cases[] = {
      {"past the end of the line", cross(kEnd + 12, kTop + 8), false},
      {"before its start", cross(440, kTop + 8), false},
      {"on the baseline far past the end", cross(kEnd + 30, kBaseline - 3), false},
      {"over the stem", cross(kStem, kBaseline - 18), true},
      {"on the baseline after the stem", cross(kEnd + 2, kBaseline - 3), true},
      {"over a full stop", cross(kStop.left, kBaseline - 12), true, kStop},
      {"touching the top of a full stop", cross(kStop.left, kBaseline - 8), false, kStop},
      {"over a comma", cross(kComma.left, kBaseline - 12), false, kComma},
      {"the same cross where the scan is read at its own size", cross(kEnd + 12, kTop + 8, false), true},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int x = kStem - 22; x >= 450; x -= 22) blobs.push_back(SolidBlob({x, kTop, x + 17, kBaseline}));
    blobs.push_back(SolidBlob({kStem, kBaseline - 13, kEnd, kBaseline}));
    if (test.below) blobs.push_back(SolidBlob(*test.below));
    blobs.push_back(test.mark);
    EXPECT_EQ(KeptInTheOnlyLine(blobs, test.mark.box), std::optional(test.kept)) << test.what;
  }
}

// A leader that hangs below the baseline, its dots a blank apart, after an entry of letters 30 rows high. Binarizing
// left one dot a pixel smaller than the others, as small as a speck: it was left out as dirt, and the row, a dot short,
// was no longer even. A speck as low that stands off the leader's pitch is still dirt.
TEST(FindLines, KeepsTheDotOfALeaderThatBinarizingLeftAsSmallAsASpeck) {
  constexpr int kTop = 500, kBottom = 530, kDotFoot = kBottom + 5, kPitch = 17, kFirstDot = 720, kStroke = 3;
  struct Case {
    const char* what;
    int x;
    bool kept;
  };
  const Case cases[] = {
      {"a dot of the leader", kFirstDot + 4 * kPitch, true},
      {"a speck between two dots", kFirstDot + 6 * kPitch + kPitch / 2, false},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int x = 450; x < 700; x += 22) {
      Blob letter;  // two stems of a light face
      for (int y = kTop; y < kBottom; ++y) letter.Add({y, x, x + kStroke}), letter.Add({y, x + 14, x + 14 + kStroke});
      blobs.push_back(letter);
    }
    for (int i = 0; i < 12; ++i) {
      const int x = kFirstDot + i * kPitch;
      if (x != test.x) blobs.push_back(SolidBlob({x, kDotFoot - 4, x + 4, kDotFoot}));
    }
    const RECT small = {test.x, kDotFoot - 4, test.x + 3, kDotFoot - 1};
    blobs.push_back(SolidBlob(small));
    EXPECT_EQ(KeptInTheOnlyLine(blobs, small), std::optional(test.kept)) << test.what;
  }
}

// A fax line that lost three scan lines left a band of white across a line of letters 30 rows high, from row 512 to
// row 515: each letter fell into an upper part that ends on the band and a lower part that starts under it, and the
// two rows of parts were read as two lines of half letters. Two lines of text stand otherwise, and stay apart: the
// letters of the lower line start at several heights, and a row of figures in a table, flat at both edges and set in
// the same columns as the row above, stands further from it than its figures are wide.
TEST(FindLines, JoinsTheRowsOfALineCutByABandOfLostScanLines) {
  constexpr int kTop = 500, kBottom = 530, kBandTop = 512, kBandBottom = 515;
  const auto letters = [](int top, int bottom, int from = 100) {
    std::vector<RECT> boxes;
    for (int x = from; x < 900; x += 26) boxes.push_back({x, top, x + 20, bottom});
    return boxes;
  };
  std::vector<RECT> cut;
  for (const RECT& letter : letters(kTop, kBottom)) {
    cut.push_back({letter.left, letter.top, letter.right, kBandTop});
    cut.push_back({letter.left, kBandBottom, letter.right, letter.bottom});
  }
  cut.push_back({910, 524, 916, 536});  // a comma after the last letter
  std::vector<RECT> two_lines = letters(kTop, kBottom);
  for (RECT& letter : letters(545, 575)) {
    if (letter.left % 3 == 0) letter.top -= 10;  // ascenders
    two_lines.push_back(letter);
  }
  std::vector<RECT> two_rows_of_figures = letters(kTop, kBottom);
  for (const RECT& figure : letters(545, 575)) two_rows_of_figures.push_back(figure);
  struct Case {
    const char* what;
    std::vector<RECT> boxes;
    size_t lines;
  };
  const Case cases[] = {
      {"a line cut by a white band", cut, 1},
      {"two lines of text", two_lines, 2},
      {"two rows of figures", two_rows_of_figures, 2},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (const RECT& box : test.boxes) blobs.push_back(SolidBlob(box));
    EXPECT_EQ(FindLines(blobs).size(), test.lines) << test.what;
  }
}

// A letter of two upright strokes 5 columns wide at the sides of its box, as an n or a k has.
Blob TwoStrokes(const RECT& box) {
  constexpr int kStroke = 5;
  Blob blob;
  for (int y = box.top; y < box.bottom; ++y) {
    blob.Add({y, box.left, box.left + kStroke});
    blob.Add({y, box.right - kStroke, box.right});
  }
  return blob;
}

// A leader runs from an entry of letters 20 rows high on a baseline at row 600 to the page number at its end, its
// dots 4 pixels each way. Some faces hang it below the baseline with its dots a blank apart, farther apart than the
// letters are high; a typesetter may set them wider still, and on a page scanned askew so long a row climbs a pixel
// every few dots, off the baseline that the letters at its ends give; a dot binarized from gray may fill only half its
// box. The leader lost its dots, whole or in part, and was read short or not at all.
TEST(FindLines, KeepsEveryDotOfALeaderThatHangsIsSetWideOrStraysFromTheBaseline) {
  constexpr int kBaseline = 600, kDot = 4, kFirstDot = 400;
  struct Case {
    const char* what;
    int pitch, dots, climb_every, foot_below, half_filled;
  };
  const Case cases[] = {
      {"hanging, a blank apart", 26, 14, 0, kDot, -1},
      {"on the baseline, set wide apart and climbing", 50, 16, 4, 0, -1},
      {"hanging, with a half-filled dot", 18, 14, 0, kDot, 2},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int n = 0; n < 9; ++n) blobs.push_back(TwoStrokes({100 + 30 * n, kBaseline - 20, 124 + 30 * n, kBaseline}));
    std::vector<RECT> dots;
    for (int i = 0; i < test.dots; ++i) {
      const int x = kFirstDot + i * test.pitch;
      const int foot = kBaseline + test.foot_below - (test.climb_every ? i / test.climb_every : 0);
      dots.push_back({x, foot - kDot, x + kDot, foot});
      Blob dot;
      for (int y = foot - kDot; y < foot; ++y) {
        const int from = i != test.half_filled ? x : x + (y % 2) * kDot / 2;
        dot.Add({y, from, from + (i != test.half_filled ? kDot : kDot / 2)});
      }
      blobs.push_back(dot);
    }
    const int number = kFirstDot + test.dots * test.pitch + 20;
    for (int n = 0; n < 2; ++n)
      blobs.push_back(TwoStrokes({number + 30 * n, kBaseline - 20, number + 24 + 30 * n, kBaseline}));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1u) << test.what;
    const auto kept = std::ranges::count_if(dots, [&](const RECT& dot) {
      return std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == dot; });
    });
    EXPECT_EQ(kept, test.dots) << test.what;
  }
}

// A line of letters 20 rows high with a gap of a few words' width in it, where dots stand on the baseline. A row of
// specks of dust touching the line, at no one pitch and closer than a letter's width, was taken for full stops and
// read as a row of them ("of......the"); it is left out, while the stops of an ellipsis and the dots of a leader, set
// at one pitch, stay.
TEST(FindLines, LeavesOutARowOfSpecksAlongTheBaselineAndKeepsStopsAndLeaders) {
  constexpr int kBaseline = 600, kDot = 3, kFirstDot = 260;
  struct Case {
    const char* what;
    std::vector<int> steps;  // from one dot to the next
    bool kept;
  };
  const Case cases[] = {
      {"dust at no one pitch", {7, 11, 5, 9, 6, 12, 8, 5}, false},
      {"an ellipsis", {7, 7}, true},
      {"a leader", {9, 9, 9, 9, 9, 9, 9, 9}, true},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int n = 0; n < 5; ++n) blobs.push_back(TwoStrokes({100 + 30 * n, kBaseline - 20, 124 + 30 * n, kBaseline}));
    for (int n = 0; n < 5; ++n) blobs.push_back(TwoStrokes({400 + 30 * n, kBaseline - 20, 424 + 30 * n, kBaseline}));
    std::vector<RECT> dots{{kFirstDot, kBaseline - kDot, kFirstDot + kDot, kBaseline}};
    for (const int step : test.steps) {
      const int x = dots.back().left + step;
      dots.push_back({x, kBaseline - kDot, x + kDot, kBaseline});
    }
    for (const RECT& dot : dots) blobs.push_back(SolidBlob(dot));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1u) << test.what;
    const auto kept = std::ranges::count_if(dots, [&](const RECT& dot) {
      return std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == dot; });
    });
    EXPECT_EQ(kept, test.kept ? std::ssize(dots) : 0) << test.what;
  }
}

// Three words of five letters 20 rows high, set 2 pixels apart, and a dot of a full stop's size on the baseline. A
// speck of dust in a word space was read as a stop or a comma after the word before it or before the next ("of. the",
// "use.of"); it is left out, while a stop set close after its word stays, in a face of fixed pitch too, which sets the
// stop in the middle of its cell and a whole cell more before the next word, and so does a stop with a closing quote
// kerned close after it at the end of the line.
TEST(FindLines, LeavesOutSpecksInWordSpacesAndKeepsStops) {
  constexpr int kBaseline = 600, kDot = 4, kLetter = 24, kPitch = 26, kWord = 4 * kPitch + kLetter;
  struct Case {
    const char* what;
    int second_word;  // its left
    int dot;          // its left
    bool quote_after;
    bool kept;
  };
  const Case cases[] = {
      {"a stop set close after its word", 248, 230, false, true},
      {"a speck in the middle of a word space", 246, 235, false, false},
      {"a speck just before the next word", 248, 242, false, false},
      // As the point of "1.470" after a figure one whose foot serif makes it wide.
      {"a point close before the next letter, a little apart from the one before", 242, 236, false, true},
      {"a stop in the middle of a cell of a face of fixed pitch", 260, 236, false, true},
      // The last word ends at 524.
      {"a stop after the last word", 248, 526, false, true},
      {"a speck a word space after the last word", 248, 540, false, false},
      {"a stop before a closing quote after the last word", 248, 532, true, true},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (const int word : {100, test.second_word, test.second_word + kWord + 20}) {
      for (int n = 0; n < 5; ++n)
        blobs.push_back(TwoStrokes({word + kPitch * n, kBaseline - 20, word + kPitch * n + kLetter, kBaseline}));
    }
    const RECT dot{test.dot, kBaseline - kDot, test.dot + kDot, kBaseline};
    blobs.push_back(SolidBlob(dot));
    if (test.quote_after) blobs.push_back(SolidBlob({dot.right + 2, kBaseline - 20, dot.right + 6, kBaseline - 12}));
    EXPECT_EQ(KeptInTheOnlyLine(std::move(blobs), dot), test.kept) << test.what;
  }
}

// The layout above with a dot in the middle of the space between the first two words, where the letters on either side
// of it hang 6 rows below the baseline, as the 4 and the 5 of "14.5" in old-style figures do: at 200 dpi the point's
// side bearings leave gaps as wide as a speck's in a word space. Between two hanging figures the dot is the point; a
// speck beside one letter that hangs, or none, is dust.
TEST(FindLines, KeepsThePointBetweenTwoHangingFigures) {
  constexpr int kBaseline = 600, kDot = 4, kLetter = 24, kPitch = 26, kHang = 6, kSecond = 246;
  for (const auto& [before_hangs, after_hangs] : {std::pair{true, true}, {true, false}, {false, false}}) {
    std::vector<Blob> blobs;
    for (const int word : {100, kSecond, kSecond + 4 * kPitch + kLetter + 20}) {
      for (int n = 0; n < 5; ++n) {
        const bool hangs = (word == 100 && n == 4 && before_hangs) || (word == kSecond && n == 0 && after_hangs);
        const int left = word + kPitch * n;
        blobs.push_back(TwoStrokes({left, kBaseline - 20, left + kLetter, kBaseline + (hangs ? kHang : 0)}));
      }
    }
    const RECT dot{235, kBaseline - kDot, 235 + kDot, kBaseline};
    blobs.push_back(SolidBlob(dot));
    EXPECT_EQ(KeptInTheOnlyLine(std::move(blobs), dot), before_hangs && after_hangs) << before_hangs << after_hangs;
  }
}

// Ten lines of two words of letters 20 rows high, each with a stop 6 pixels each way set close after its first word,
// but the last, where a smaller dot stands there instead. A speck set close after a word stands where a stop would,
// and was read as one; it is less than half as large as the zone's stops and is left out, while in a zone whose stops
// are all of the smaller size every one stays.
TEST(FindLines, LeavesOutASpeckSetCloseAfterAWordWhereTheZonesStopsAreLarger) {
  constexpr int kLines = 10, kLetter = 24, kPitch = 26, kSmallDot = 4;
  for (const int stop : {6, kSmallDot}) {
    std::vector<Blob> blobs;
    std::vector<RECT> dots;
    for (int row = 0; row < kLines; ++row) {
      const int baseline = 100 + 60 * row;
      for (const int word : {100, 248}) {
        for (int n = 0; n < 5; ++n)
          blobs.push_back(TwoStrokes({word + kPitch * n, baseline - 20, word + kPitch * n + kLetter, baseline}));
      }
      const int side = row + 1 < kLines ? stop : kSmallDot;
      dots.push_back({230, baseline - side, 230 + side, baseline});
      blobs.push_back(SolidBlob(dots.back()));
    }
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines)) << stop;
    const auto kept = [&](const RECT& dot) {
      return std::ranges::any_of(lines, [&](const TextLine& line) {
        return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return blob.box == dot; });
      });
    };
    EXPECT_TRUE(kept(dots.front())) << stop;
    EXPECT_EQ(kept(dots.back()), stop == kSmallDot) << stop;
  }
}

// Three words of five letters 20 rows high, set close, from column 100 to 500, and marks before the first or after
// the last. Lone marks of dust a word space or more from a line's ends are left out (the drawn pages of the margin
// specks show it); the print that stands there stays: a closing quote set close after the last word, a dash after a
// space, an ellipsis after a space and a list's bullet before its item.
TEST(FindLines, KeepsThePrintSetApartBeforeOrAfterTheText) {
  constexpr int kBaseline = 600, kLetter = 24, kWord = 4 * kLetter + kLetter;
  struct Case {
    const char* what;
    std::vector<RECT> marks;
  };
  const Case cases[] = {
      {"a closing quote close after the last word", {{502, kBaseline - 20, 506, kBaseline - 12}}},
      {"a dash after a space", {{512, kBaseline - 9, 524, kBaseline - 6}}},
      {"an ellipsis after a space",
       {{512, kBaseline - 4, 516, kBaseline},
        {520, kBaseline - 4, 524, kBaseline},
        {528, kBaseline - 4, 532, kBaseline}}},
      {"a bullet before its item", {{78, kBaseline - 14, 86, kBaseline - 6}}},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (const int word : {100, 100 + kWord + 20, 100 + 2 * (kWord + 20)}) {
      for (int n = 0; n < 5; ++n)
        blobs.push_back(TwoStrokes({word + kLetter * n, kBaseline - 20, word + kLetter * (n + 1), kBaseline}));
    }
    for (const RECT& mark : test.marks) blobs.push_back(SolidBlob(mark));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1u) << test.what;
    for (const RECT& mark : test.marks) {
      EXPECT_TRUE(std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == mark; })) << test.what;
    }
  }
}

// Rows of capitals, small letters and figures, as the rows of a table or the entries of a list of prices, with a row
// of dots in each. Where the dots lead from each entry to its figures on the baseline, they are a leader, and the list
// is sized by its small letters; where they run along the top of each row, across the table, they are what the
// cleaning left of a dotted rule, and the zone keeps the height of its capitals and figures. Taken for leaders, such
// dots had a table of Calc read as print of its small letters' size ("State" for "Slate", "(254.25" for "254.25").
TEST(TypicalHeight, IsThatOfTheSmallLettersOnlyWhereTheZonesDotsLeadFromItsEntries) {
  constexpr int kCapital = 24, kSmall = 16, kDot = 2, kPitch = 8, kRowHeight = 60, kRows = 4;
  enum class Dots { kLeadingToTheFigures, kAlongTheRowTops };
  for (const Dots dots : {Dots::kLeadingToTheFigures, Dots::kAlongTheRowTops}) {
    std::vector<Blob> blobs;
    const auto add_dots = [&](int from, int to, int foot) {
      for (int x = from; x + kDot <= to; x += kPitch) blobs.push_back(SolidBlob({x, foot - kDot, x + kDot, foot}));
    };
    for (int row = 0; row < kRows; ++row) {
      const int top = 100 + row * kRowHeight, baseline = top + 45;
      blobs.push_back(TwoStrokes({100, baseline - kCapital, 114, baseline}));
      for (int n = 0; n < 4; ++n)
        blobs.push_back(TwoStrokes({116 + 14 * n, baseline - kSmall, 128 + 14 * n, baseline}));
      for (int n = 0; n < 6; ++n)
        blobs.push_back(TwoStrokes({400 + 14 * n, baseline - kCapital, 412 + 14 * n, baseline}));
      if (dots == Dots::kLeadingToTheFigures) add_dots(180, 390, baseline);
      if (dots == Dots::kAlongTheRowTops) add_dots(80, 700, top + kDot);
    }
    constexpr int kSmallestLetter = 6;
    EXPECT_EQ(TypicalHeight(blobs, kSmallestLetter), dots == Dots::kLeadingToTheFigures ? kSmall : kCapital)
        << (dots == Dots::kLeadingToTheFigures ? "a leader" : "a rule's dots");
  }
}

// The dot over an i, or over the capital İ of Turkish, stands just over its letter's stem: the line keeps it, or the
// recogniser reads "Izmir" and "Çıçek". The İ's dot stands higher over the line's middle than other marks may; and on
// a short line of capitals, cedillas and descenders ("Çiçek sokağı") the tall letters set the line's size, and the
// stem of the i, shorter than a letter of that size, stands on the baseline below its dot all the same. Small print
// binarized at a high threshold thins the dot to a pixel, thinner than the strokes, and farther from the stem by the
// rows it lost: the recogniser, shown the stem alone, read "is" as "ts". A speck in the white beside the stem's top, or
// a pixel far over it, is still left out.
TEST(FindLines, KeepsTheDotOverAStemThatStandsAboveTheReachOfOtherMarks) {
  struct Case {
    const char* what;
    int letter_height, letter_width;  // of every second letter of the line, the others 20 rows high
    int dot_left, dot_top, dot_size;  // the left from the left of the stem
    bool kept;
    int stem_height = 30;
  };
  constexpr int kSmallStem = 20;  // as high as the small letters
  const Case cases[] = {
      {"the dot of an İ among small letters", 20, 16, 1, 560, 4, true},
      {"the dot of an i among capitals and descenders", 52, 30, 0, 562, 6, true},
      {"a speck beside the stem", 52, 30, -12, 562, 6, false},
      {"the dot of an i thinned to a pixel", 30, 16, 3, 575, 1, true, kSmallStem},
      {"a thinned dot risen by the rows it lost", 30, 16, 3, 569, 1, true, kSmallStem},
      {"a pixel beside the stem", 30, 16, -12, 575, 1, false, kSmallStem},
      {"a pixel far over the stem", 30, 16, 3, 566, 1, false, kSmallStem},
      {"a pixel over a capital I", 30, 16, 3, 565, 1, false},
  };
  constexpr int kBaseline = 600, kStemWidth = 6;
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    constexpr int kLetters = 8;
    for (int n = 0; n < kLetters; ++n) {
      const int left = 100 + 2 * test.letter_width * n, height = n % 2 ? test.letter_height : 20;
      blobs.push_back(TwoStrokes({left, kBaseline - height, left + test.letter_width, kBaseline}));
    }
    const int stem = 100 + 2 * test.letter_width * kLetters;
    blobs.push_back(SolidBlob({stem, kBaseline - test.stem_height, stem + kStemWidth, kBaseline}));
    const RECT dot = {stem + test.dot_left, test.dot_top, stem + test.dot_left + test.dot_size,
                      test.dot_top + test.dot_size};
    blobs.push_back(SolidBlob(dot));
    EXPECT_EQ(KeptInTheOnlyLine(blobs, dot), std::optional(test.kept)) << test.what;
  }
}

// A line of small letters 20 rows high and the stem of a "т" whose hairline bar binarizing lost but for a pixel of its
// end, level with the top of the small letters a little beside the stem: without it the stem read as a "г". A pixel
// lower down beside the stem, or farther from it than the stem is wide, is dust. The line finder leaves the pixel out
// with the specks, and a line of Cyrillic takes it back.
TEST(KeepEndsOfBrokenBars, GivesBackTheEndOfABrokenHairlineBarBesideAStem) {
  struct Case {
    const char* what;
    int dot_left, dot_top;  // the left from the left of the stem
    bool kept;
  };
  const Case cases[] = {
      {"the end of the bar, level with the stem's top", -5, 580, true},
      {"the end of the bar a row lower", -5, 581, true},
      {"a pixel beside the middle of the stem", -5, 590, false},
      {"the other end of the bar, right of the stem", 8, 580, true},
      {"a pixel level with the top, farther from the stem than it is wide", 12, 580, false},
      {"a pixel over the small letters", -5, 575, false},
  };
  constexpr int kBaseline = 600, kSmall = 20, kStemWidth = 5, kLetterWidth = 16;
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    constexpr int kLetters = 8;
    for (int n = 0; n < kLetters; ++n) {
      const int left = 100 + 2 * kLetterWidth * n;
      blobs.push_back(TwoStrokes({left, kBaseline - kSmall, left + kLetterWidth, kBaseline}));
    }
    const int stem = 100 + 2 * kLetterWidth * kLetters;
    blobs.push_back(SolidBlob({stem, kBaseline - kSmall, stem + kStemWidth, kBaseline}));
    const RECT dot = {stem + test.dot_left, test.dot_top, stem + test.dot_left + 1, test.dot_top + 1};
    blobs.push_back(SolidBlob(dot));
    std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1u) << test.what;
    const auto holds_the_dot = [&] {
      return std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == dot; });
    };
    EXPECT_FALSE(holds_the_dot()) << test.what << ", before the line is taken for Cyrillic";
    KeepEndsOfBrokenBars(lines[0]);
    EXPECT_EQ(holds_the_dot(), test.kept) << test.what;
  }
}

// A line of letters 20 rows high, every third one 30, on a baseline at row 600, and a dot of a stop's size in the gap
// between two of them, or a dot and its partner: dust strewn over a scan is as large as the stops of the print, and
// read as text it came out as stops, quotes, dashes and letters glued to words. Only where a dot stands tells it from
// print: a full stop on the baseline, the dot of an i over a letter, the upper dot of a semicolon over its comma (to
// its right as far as an italic face leans), the two strokes of a quotation mark side by side at the capitals' height,
// and a bullet halfway up the small letters.
TEST(FindLines, KeepsTheDotsOfThePrintAndLeavesOutDustOfTheirSize) {
  constexpr int kBaseline = 600;
  struct Case {
    const char* what;
    RECT dot;
    std::optional<RECT> partner;
    bool kept;
  };
  const Case cases[] = {
      {"a full stop on the baseline", {134, 595, 139, 600}, std::nullopt, true},
      {"the dot of an i over a letter, wider than its stem", {160, 572, 165, 577}, std::nullopt, true},
      {"the upper dot of a semicolon", {134, 582, 139, 587}, RECT{134, 595, 139, 606}, true},
      {"the upper dot of an italic semicolon, leaning right past its comma",
       {138, 583, 142, 587},
       RECT{134, 595, 139, 606},
       true},
      {"the same dot with no comma under it", {138, 583, 142, 587}, std::nullopt, false},
      {"a stroke of a double quotation mark", {134, 570, 138, 575}, RECT{140, 570, 144, 575}, true},
      {"a bullet between words", {132, 586, 141, 595}, std::nullopt, true},
      {"a piece that light print broke off a letter, a stroke and a pixel from it",
       {130, 581, 135, 586},
       std::nullopt,
       true},
      {"dust among the small letters", {134, 585, 139, 590}, std::nullopt, false},
      {"dust under the baseline", {134, 604, 139, 609}, std::nullopt, false},
      {"dust alone at the capitals' height, over the small letters", {185, 570, 189, 575}, std::nullopt, false},
      {"a clump of dust as large as a bullet, over the small letters", {132, 575, 141, 584}, std::nullopt, false},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int n = 0; n < 9; ++n) {
      const int left = 100 + 50 * n, height = n % 3 ? 20 : 30;
      blobs.push_back(TwoStrokes({left, kBaseline - height, left + 24, kBaseline}));
    }
    blobs.push_back(SolidBlob(test.dot));
    if (test.partner) blobs.push_back(SolidBlob(*test.partner));
    EXPECT_EQ(KeptInTheOnlyLine(blobs, test.dot), std::optional(test.kept)) << test.what;
  }
}

// An amount of old-style figures, "574.74", all of which hang 8 rows below the foot of the small letters at row 600:
// the line's course runs along their feet at row 608, and its decimal point, at row 600, stands clearly off it. It was
// taken for dust, and the amount read "57474". A dot as high between two figures is the point; one at the figures'
// middle, one in a wide gap, and one among the words of a long line are not.
TEST(IsPrintFor, KeepsThePointOfAnAmountInOldStyleFigures) {
  constexpr int kFoot = 600, kHang = 8, kFigure = 17;
  const auto amount = [&](std::initializer_list<int> lefts, int figure, int hang) {
    TextLine line;
    for (const int left : lefts) {
      const RECT box = {left, kFoot - figure, left + 12, kFoot + hang};
      line.Add(TwoStrokes(box));
      line.spine.push_back(box);
    }
    line.size = figure + hang;
    return line;
  };
  const TextLine line = amount({100, 114, 128, 158, 172}, kFigure, kHang);
  const struct {
    const char* what;
    RECT dot;
    bool print;
  } cases[] = {
      {"the point at the small letters' foot", {147, 596, 151, 600}, true},
      {"a dot at the figures' middle", {147, 590, 151, 594}, false},
  };
  for (const auto& test : cases) EXPECT_EQ(IsPrintFor(SolidBlob(test.dot), line), test.print) << test.what;
  EXPECT_FALSE(IsPrintFor(SolidBlob({147, 596, 151, 600}), amount({100, 114, 128, 170, 184}, kFigure, kHang)))
      << "a dot in a gap wider than half the figures' height";
  EXPECT_FALSE(
      IsPrintFor(SolidBlob({147, 596, 151, 600}), amount({44, 58, 72, 86, 100, 114, 128, 158, 172}, kFigure, kHang)))
      << "a dot between letters of a line longer than an amount";
  // Beside taller figures the point is no larger than a speck, as at 200 dpi; a pixel of noise there is none.
  const TextLine taller = amount({100, 114, 128, 158, 172}, 26, 10);
  EXPECT_TRUE(IsPrintFor(SolidBlob({148, 596, 152, 600}), taller)) << "a point the size of a speck";
  EXPECT_FALSE(IsPrintFor(SolidBlob({149, 599, 150, 600}), taller)) << "a pixel at the point's place";
}

// A line of small letters 22 rows high on a baseline at row 600, some of whose letters rise 34 rows, and between two
// of its words, a word space from each, a mark 15 rows high hanging from row 571, where an old face hangs its opening
// quote before a small letter, "that ‘a woman’s", or its closing quote after a comma. No letter beside it rises to its
// top, and it was taken for dust: the quote was lost. Dust there is no stroke of a quote's shape. A double quote whose
// heads ran together, as a gray scan of 150 dpi joins them, is as wide as it is high, but two strokes below its heads.
TEST(IsPrintFor, KeepsAQuoteBesideSmallLettersAndLeavesOutDustThere) {
  constexpr int kBaseline = 600, kSmall = 22, kTall = 34;
  TextLine line;
  for (const int left : {100, 130, 160, 220, 250, 280, 310}) {
    const RECT box = {left, kBaseline - (left == 100 || left == 280 ? kTall : kSmall), left + 24, kBaseline};
    line.Add(TwoStrokes(box));
    line.spine.push_back(box);
  }
  line.size = kSmall;
  const struct {
    const char* what;
    RECT mark;
    bool print;
  } cases[] = {
      {"a quote hanging from the capitals' height", {193, 571, 203, 586}, true},
      {"a narrower quote, as high as the ascenders", {195, 567, 201, 580}, true},
      {"the same stroke hanging lower than the middle of the small letters", {193, 578, 203, 593}, false},
      {"a clump of dust as wide as it is high", {193, 571, 208, 586}, false},
  };
  for (const auto& test : cases) EXPECT_EQ(IsPrintFor(SolidBlob(test.mark), line), test.print) << test.what;
  // Strokes 6 pixels wide, 15 rows high, their heads joined over 3 rows.
  const auto double_quote = [](int top, int head_rows) {
    Blob quote;
    for (int y = top; y < top + 15; ++y) {
      if (y < top + head_rows) {
        quote.Add({y, 193, 208});
      } else {
        quote.Add({y, 193, 199}), quote.Add({y, 202, 208});
      }
    }
    return quote;
  };
  EXPECT_TRUE(IsPrintFor(double_quote(571, 3), line)) << "a double quote whose heads ran together";
  EXPECT_FALSE(IsPrintFor(double_quote(578, 3), line)) << "the same, hanging lower than the middle of the letters";
  EXPECT_FALSE(IsPrintFor(double_quote(571, 9), line)) << "a clump of dust notched at its foot";
}

// Small print binarized from gray runs its letters together into blobs that hold an ascender: a line of eight such
// blobs 34 rows high and four lone small letters 22 rows high on a baseline at row 600, its size the ascenders'
// height. A closing double quote after a word, its two strokes joined at their heads, hangs over the small letters
// from row 566, as high as the ascenders, and was taken for dust amid the letters of that size: "walked,” said" read
// "walked, said". Where the line's letters all stand that high, nothing shows the small letters, and the mark stays
// dust.
TEST(IsPrintFor, KeepsAQuoteOverSmallLettersOfALineWhoseLettersRanTogether) {
  constexpr int kBaseline = 600, kJoined = 34, kSmall = 22;
  const auto line_of = [&](int small_letters) {
    TextLine line;
    for (int n = 0; n < 12; ++n) {
      const int left = 100 + 30 * n;
      const RECT box = {left, kBaseline - (n < small_letters ? kSmall : kJoined), left + 24, kBaseline};
      line.Add(TwoStrokes(box));
      line.spine.push_back(box);
    }
    line.size = kJoined;
    return line;
  };
  // Strokes 6 pixels wide, 12 rows high, their heads joined over 3 rows, after the last letter.
  const auto double_quote = [](int top) {
    Blob quote;
    for (int y = top; y < top + 12; ++y) {
      if (y < top + 3) {
        quote.Add({y, 472, 487});
      } else {
        quote.Add({y, 472, 478}), quote.Add({y, 481, 487});
      }
    }
    return quote;
  };
  EXPECT_TRUE(IsPrintFor(double_quote(566), line_of(4))) << "a quote over the small letters";
  EXPECT_FALSE(IsPrintFor(double_quote(566), line_of(0))) << "the same, on a line of no small letters";
}

// A drop capital stands on the baseline of the third line of its paragraph, beside the three lines, which start at
// column 400. A capital of a small size, or of a face with short capitals, does not rise to the middle of the first
// line: its top lies just under that line. Given to the second line, the one that it crosses first, it began that
// line's first word ("Tmay") and the paragraph's first word lost it ("hese"). A capital beside the second line of a
// paragraph whose first line starts at the margin stays with the second line.
TEST(FindLines, GivesADropCapitalToTheFirstLineOfItsParagraph) {
  constexpr int kPitch = 64, kLetterHeight = 30, kIndent = 400;
  constexpr RECT kCapital = {245, 308, 361, 428};
  struct Case {
    const char* what;
    int capital_top, first_line_left;
    size_t line;
  };
  const Case cases[] = {
      {"a capital whose top lies just under the first line", kCapital.top, kIndent, 0},
      {"a capital that rises into the first line", 275, kIndent, 0},
      {"the first line starting at the margin", kCapital.top, 100, 1},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int line = 0; line < 3; ++line) {
      const int top = 270 + line * kPitch;
      for (int x = line == 0 ? test.first_line_left : kIndent, k = 0; x < 1400; x += 26, ++k) {
        const int ascender = k % 3 == 0 ? kLetterHeight / 3 : 0;
        blobs.push_back(SolidBlob({x, top - ascender, x + 20, top + kLetterHeight}));
      }
    }
    const RECT capital = {kCapital.left, test.capital_top, kCapital.right, kCapital.bottom};
    blobs.push_back(SolidBlob(capital));
    const std::vector<TextLine> lines = FindLines(blobs);
    ASSERT_EQ(lines.size(), 3u) << test.what;
    for (size_t line = 0; line < lines.size(); ++line) {
      const bool holds = lines[line].drop_capital && lines[line].drop_capital->box == capital;
      EXPECT_EQ(holds, line == test.line) << test.what << ", line " << line;
    }
  }
}

// A drop capital four lines high whose hairline stem broke in binarizing: the foot of the stem, as high as a letter and
// a pixel wider than the rest of the capital, stands alone on the baseline of the fourth line, where the capital
// stands, and was taken in as that line's first letter. The line seemed to begin at the margin, the capital was no
// drop capital, and as a blob across four lines it was dropped ("any long figures" for "Many long figures"). It gets
// its foot back and opens the first line, and the fourth begins beside it.
TEST(FindLines, GivesADropCapitalBackTheFootOfItsBrokenHairline) {
  constexpr int kPitch = 64, kLetterHeight = 30, kIndent = 400, kLines = 4;
  constexpr RECT kCapital = {245, 308, 361, 492}, kFoot = {244, 462, 280, 492};
  std::vector<Blob> blobs;
  for (int line = 0; line < kLines; ++line) {
    const int top = 270 + line * kPitch;
    for (int x = kIndent, k = 0; x < 1400; x += 26, ++k) {
      const int ascender = k % 3 == 0 ? kLetterHeight / 3 : 0;
      blobs.push_back(SolidBlob({x, top - ascender, x + 20, top + kLetterHeight}));
    }
  }
  // The capital, whose left stem stops short of its foot, a hairline's height apart.
  Blob capital = SolidBlob({kCapital.left, kCapital.top, kCapital.right, kFoot.top - 2});
  for (int y = kFoot.top - 2; y < kCapital.bottom; ++y) capital.Add({y, kFoot.right + 20, kCapital.right});
  blobs.push_back(std::move(capital));
  blobs.push_back(SolidBlob(kFoot));
  const std::vector<TextLine> lines = FindLines(blobs);
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_TRUE(lines[0].drop_capital);
  EXPECT_EQ(lines[0].drop_capital->box.left, kFoot.left);
  EXPECT_EQ(lines[0].drop_capital->box.bottom, kFoot.bottom);
  for (const TextLine& line : lines) EXPECT_GE(line.box.left, kIndent);
}

// A framed box with a shadow, as a newsletter sets a note: the rules of the frame are erased before the page is read,
// but the shadow's upright bar, 24 columns wide and as high as the box, stays beside the box's one line of letters 20
// rows high, with ascenders, far off to its right. Found alone as a line of its own height, the bar took the line of
// letters in as a chain of its marks, and the letters, framed at the bar's height, were read as nothing.
TEST(FindLines, KeepsALineOfSmallPrintApartFromATallBarOnItsRow) {
  constexpr int kTop = 225, kBottom = 245, kAscender = 7;
  constexpr RECT kBar = {1908, 153, 1932, 328};
  std::vector<Blob> blobs;
  for (int x = 890, k = 0; x < 1400; x += 20, ++k) {
    blobs.push_back(SolidBlob({x, k % 3 == 0 ? kTop - kAscender : kTop, x + 14 + k % 2 * 3, kBottom}));
  }
  blobs.push_back(SolidBlob(kBar));

  const std::vector<TextLine> lines = FindLines(blobs);
  const auto letters = std::ranges::find_if(lines, [](const TextLine& line) { return line.box.left == 890; });
  ASSERT_NE(letters, lines.end());
  EXPECT_EQ(letters->size, kBottom - kTop);
  EXPECT_EQ(letters->box.top, kTop - kAscender);
  EXPECT_EQ(letters->box.bottom, kBottom);
}

// A comma of small print scanned at a high threshold: its head, a dot of 5 by 5 pixels, rests on the baseline of a
// line of letters 20 rows high, and its tail, broken off by the threshold, is a speck of 2 by 2 pixels under it, or a
// dotted row of single pixels, as the hairline tail of a thin serif face at 200 dpi breaks, each a few rows under the
// last.
// The tail of a thin face's comma breaks off whole at times, a slanting hairline of a pixel's width larger than a
// speck.
// Left out as dirt, the tail was lost and the comma read as a full stop. A speck farther under the head, or under the
// last piece of its tail, is dirt all the same, and so are the specks that stand down a column of a dithered rule
// under a crumb of the rule across it, which is no comma's solid square head: taken for a tail, piece by piece, they
// made a stroke as tall as a letter. A solid blot as large as the hairline is dirt, and so is a hairline under a flat
// mark, which is no head of a stop.
TEST(FindLines, JoinsTheBrokenTailOfACommaToItsHead) {
  constexpr int kTop = 225, kBottom = 245;
  enum class Piece { kSolid, kHairline };
  struct Case {
    const char* what;
    int side;               // of each speck
    std::vector<int> gaps;  // of each speck below the one before it, the first below the head
    size_t joined;          // of the specks, from the first
    SIZE head = {5, 5};
    Piece piece = Piece::kSolid;
  };
  const Case cases[] = {
      {"a tail cut off by one row of white", 2, {1}, 1},
      {"a tail touching its head's box", 2, {0}, 1},
      {"a speck well under the head", 2, {6}, 0},
      {"a speck of two pixels three rows under the head", 2, {3}, 0},
      {"a dotted tail of single pixels", 1, {3, 1}, 2},
      {"a dotted tail over a speck of dirt", 1, {2, 2, 6}, 2},
      {"specks down a dithered column rule under a crumb of a row rule", 2, {1, 2, 2, 1}, 1, {9, 2}},
      {"a slanting hairline of a tail larger than a speck", 4, {2}, 1, {6, 5}, Piece::kHairline},
      {"a blot as large as that hairline", 4, {2}, 0, {6, 5}, Piece::kSolid},
      {"a hairline under a flat mark", 4, {1}, 0, {9, 4}, Piece::kHairline},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    for (int x = 890, k = 0; x < 1390; x += 20, ++k) {
      blobs.push_back(SolidBlob({x, k % 3 == 0 ? kTop - 7 : kTop, x + 14 + k % 2 * 3, kBottom}));
    }
    const RECT head = {1400, kBottom - test.head.cy, 1400 + test.head.cx, kBottom};
    blobs.push_back(SolidBlob(head));
    RECT comma = head;
    int bottom = head.bottom;
    for (size_t at = 0; at < test.gaps.size(); ++at) {
      const int top = bottom + test.gaps[at];
      const RECT speck = {head.left + 1, top, head.left + 1 + test.side, top + test.side};
      if (test.piece == Piece::kSolid) {
        blobs.push_back(SolidBlob(speck));
      } else {
        // From the top right down to the bottom left, a pixel a row.
        Blob hairline;
        for (int row = 0; row < test.side; ++row) {
          hairline.Add({speck.top + row, speck.right - 1 - row, speck.right - row});
        }
        blobs.push_back(std::move(hairline));
      }
      if (at < test.joined) comma = Union(comma, speck);
      bottom = speck.bottom;
    }

    const std::vector<TextLine> lines = FindLines(blobs);
    ASSERT_EQ(lines.size(), 1u) << test.what;
    const bool kept = std::ranges::any_of(lines[0].blobs, [&](const Blob& blob) { return blob.box == comma; });
    EXPECT_TRUE(kept) << test.what;
  }
}

// A letterhead of a 300 dpi page: the firm's name, its capitals 48 rows high and its small letters 33, and 25 rows
// under its baseline the address in small print, capitals and figures 23 rows high and small letters 15. The boxes are
// those of the page's blobs. The address's capitals and ascenders lie within a mark's reach of the name, whose letters
// are found first; taken as its marks, they were lost from the address, which was found on its small letters alone
// and read "oun ry reet" for "27 Foundry Street".
TEST(FindLines, KeepsTheCapitalsOfSmallPrintSetTightUnderAHeading) {
  const std::vector<RECT> name = {{51, 33, 78, 80},   {82, 47, 113, 80},  {118, 47, 142, 83}, {148, 47, 172, 83},
                                  {178, 47, 211, 80}, {216, 47, 251, 95}, {279, 32, 332, 80}, {356, 33, 408, 79},
                                  {412, 47, 445, 80}, {449, 31, 467, 79}, {469, 31, 487, 79}, {491, 47, 524, 80},
                                  {526, 48, 577, 80}, {580, 47, 610, 80}, {609, 48, 644, 95}, {668, 33, 712, 79},
                                  {714, 37, 733, 80}, {738, 31, 773, 80}};
  const std::vector<RECT> address = {
      {51, 108, 65, 129},   {66, 108, 80, 130},   {93, 106, 110, 128},  {112, 114, 120, 128}, {118, 113, 126, 127},
      {129, 113, 144, 128}, {146, 113, 153, 128}, {153, 113, 161, 128}, {164, 105, 179, 128}, {181, 113, 192, 128},
      {194, 113, 209, 135}, {221, 106, 236, 129}, {239, 109, 247, 128}, {249, 113, 260, 128}, {263, 113, 276, 128},
      {279, 113, 292, 128}, {294, 109, 302, 128}, {305, 124, 309, 132}, {323, 106, 342, 128}, {344, 113, 351, 128},
      {346, 106, 349, 109}, {353, 113, 364, 128}, {367, 113, 380, 128}, {381, 105, 387, 128}, {388, 113, 396, 128},
      {398, 105, 405, 128}, {408, 113, 421, 128}, {422, 113, 437, 135}, {460, 105, 479, 128}, {477, 113, 490, 128},
      {492, 105, 499, 128}, {512, 106, 527, 128}, {527, 108, 536, 128}, {538, 106, 551, 128}, {563, 108, 577, 130},
      {579, 108, 593, 131}, {596, 108, 609, 130}, {611, 108, 625, 131}};
  std::vector<Blob> blobs;
  for (const RECT& box : name) blobs.push_back(SolidBlob(box));
  for (const RECT& box : address) blobs.push_back(SolidBlob(box));

  const std::vector<TextLine> lines = FindLines(blobs);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].box.bottom, 95);
  const auto holds = [](const TextLine& line, const RECT& box) {
    return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return blob.box == box; });
  };
  for (const RECT& letter : address) {
    if (Height(letter) < 10) continue;  // the dot of the i
    EXPECT_TRUE(holds(lines[1], letter)) << letter.left << "," << letter.top;
  }
}

// A line of letters 24 rows high on a baseline at row 524, the first two of them, a quantity, set in a box drawn round
// them 56 rows high, as a form frames it. Shown with the figures, the box's sides read as brackets ("[36]" as "Be_]");
// a tall letter crossing the line, which fills its box, stays its print, and so does a capital Q whose tail sweeps
// under the letters after it, as in "Queen": its box takes them in, but its ink passes below them alone.
TEST(FindLines, LeavesOutABoxDrawnRoundAFigure) {
  constexpr RECT kBox = {290, 484, 394, 540};
  constexpr int kStroke = 2;
  Blob box;
  for (int y = kBox.top; y < kBox.bottom; ++y) {
    if (y < kBox.top + kStroke || y >= kBox.bottom - kStroke) {
      box.Add({y, kBox.left, kBox.right});
    } else {
      box.Add({y, kBox.left, kBox.left + kStroke});
      box.Add({y, kBox.right - kStroke, kBox.right});
    }
  }
  const auto line_with = [](const Blob& tall) {
    std::vector<Blob> blobs = {tall};
    for (int x = 310; x < 900; x += 22) blobs.push_back(SolidBlob({x, 500, x + 17, 524}));
    return FindLines(std::move(blobs));
  };
  const std::vector<TextLine> boxed = line_with(box);
  ASSERT_EQ(boxed.size(), 1U);
  EXPECT_TRUE(std::ranges::none_of(boxed[0].blobs, [&](const Blob& blob) { return blob.box == kBox; }));
  const RECT letter = {290, 484, 306, 540};
  const std::vector<TextLine> tall = line_with(SolidBlob(letter));
  ASSERT_EQ(tall.size(), 1U);
  EXPECT_TRUE(std::ranges::any_of(tall[0].blobs, [&](const Blob& blob) { return blob.box == letter; }));

  // The bowl of the Q, a ring before the first letter on the baseline, and its tail, a thin stroke below the baseline
  // that reaches under the first two letters.
  constexpr RECT kQ = {266, 484, 350, 540};
  Blob q;
  for (int y = kQ.top; y < kQ.bottom; ++y) {
    if (y < 524) {
      const bool rim = y < kQ.top + kStroke || y >= 524 - kStroke;
      q.Add({y, kQ.left, rim ? 302 : kQ.left + kStroke});
      if (!rim) q.Add({y, 302 - kStroke, 302});
    } else if (y >= kQ.bottom - kStroke) {
      q.Add({y, 290, kQ.right});
    }
  }
  ASSERT_EQ(q.box, kQ);
  const std::vector<TextLine> tailed = line_with(q);
  ASSERT_EQ(tailed.size(), 1U);
  EXPECT_TRUE(std::ranges::any_of(tailed[0].blobs, [&](const Blob& blob) { return blob.box == kQ; }));
}

// A note in a face of long ascenders, drawn at 300 dpi: its small letters stand 20 rows high on the baseline at row
// 1691, its capital and ascenders 34, and its mark, an asterisk as high as three quarters of the small letters, is
// raised to the ascenders' tops before the first word. Started on the mark's band, the line held the mark and the tall
// letters and left the small ones to a second line on the same rows, and the note read as two lines of ascenders and
// bodies ("HI bl bhi", "o ow o owmar"). So did a line opened by the two strokes of a double quotation mark, each as
// high as the small letters are ("“K hl r™h ‘d* dd”" over "eept e amp it, s e sar"). A figure raised as a mark, or no
// mark at all, leaves one line as well.
TEST(FindLines, KeepsANoteOpenedByARaisedMarkOneLine) {
  constexpr int kBaseline = 1691, kSmall = 20, kTall = 34;
  const struct {
    const char* what;
    std::vector<RECT> marks;
  } cases[] = {
      {"an asterisk", {{301, kBaseline - kTall, 314, kBaseline - kTall + 15}}},
      {"a raised figure", {{303, kBaseline - kTall, 312, kBaseline - kTall + 16}}},
      {"an opening double quotation mark",
       {{303, kBaseline - kTall, 310, kBaseline - kTall + 15}, {312, kBaseline - kTall, 319, kBaseline - kTall + 15}}},
      {"no mark", {}},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    for (const RECT& mark : test.marks) blobs.push_back(SolidBlob(mark));
    blobs.push_back(SolidBlob({327, kBaseline - 32, 360, kBaseline}));  // the capital
    for (int x = 362, k = 0; x < 1400; x += 21, ++k) {
      const int height = k % 3 == 1 ? kTall : kSmall;
      blobs.push_back(SolidBlob({x, kBaseline - height, x + (height == kTall ? 9 : 17), kBaseline}));
    }
    const size_t count = blobs.size();
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1U) << test.what;
    EXPECT_EQ(lines[0].blobs.size(), count) << test.what;
  }
}

// A line of text in a face of long ascenders at 300 dpi, as drawn on a footnoted page: small letters 20 rows high on
// the baseline at row 603, ascenders 34, descenders 11 below, and a double dagger as high as the small letters raised
// to the ascenders' tops after the second word. The mark matched no band of the line, which the descenders had pulled
// down, and started a line of its own; its band then matched the ascenders after it better than the line's did, and
// they left the line for the mark's ("* ddl ot tlte t bbl" over "glimmer jumper sa eou pos a ice"). Raised after the
// first word, or with no mark, the letters stay one line as well.
TEST(FindLines, KeepsTheAscendersAfterARaisedMarkInTheirLine) {
  constexpr int kBaseline = 603, kSmall = 20, kTall = 34, kDescent = 11, kAdvance = 16, kSpace = 10;
  const struct {
    const char* what;
    int mark_after_word;  // -1 for none
  } cases[] = {{"after the second word", 1}, {"after the first word", 0}, {"no mark", -1}};
  const char* const words[] = {"glimmer", "juniper", "saddle", "outpost", "lattice", "gusset", "cobble", "mantle"};
  for (const auto& test : cases) {
    std::vector<Blob> blobs;
    std::optional<RECT> mark;
    int x = 301;
    for (int word = 0; word < std::ssize(words); ++word) {
      for (const char letter : std::string_view(words[word])) {
        const bool tall = std::string_view("bdfhklt").find(letter) != std::string_view::npos;
        const bool descends = std::string_view("gjpqy").find(letter) != std::string_view::npos;
        const int top = kBaseline - (tall ? kTall : kSmall), bottom = kBaseline + (descends ? kDescent : 0);
        blobs.push_back(SolidBlob({x, top, x + kAdvance - 3, bottom}));
        x += kAdvance;
      }
      if (word == test.mark_after_word) {
        mark = RECT{x, kBaseline - kTall, x + 11, kBaseline - kTall + kSmall};
        blobs.push_back(SolidBlob(*mark));
        x += 11;
      }
      x += kSpace;
    }
    const ptrdiff_t letters = std::ssize(blobs) - (mark ? 1 : 0);
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    const auto holds_every_letter = [&](const TextLine& line) {
      return std::ranges::count_if(line.blobs, [&](const Blob& blob) { return !mark || blob.box != *mark; }) == letters;
    };
    EXPECT_TRUE(std::ranges::any_of(lines, holds_every_letter)) << test.what;
  }
}

// Two round specks `side` pixels across that fell against each other, the left one's left side at `left`.
Blob ClumpOfTwoSpecks(int left, int top, int side) {
  Blob clump;
  const double radius = side / 2.0;
  for (int row = 0; row < side; ++row) {
    const double dy = row + 0.5 - radius;
    const int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, radius * radius - dy * dy))));
    if (half == 0) continue;
    const int first = left + side / 2, second = first + side - 1;
    if (first + half >= second - half) {
      clump.Add({top + row, first - half, second + half});
    } else {
      clump.Add({top + row, first - half, first + half});
      clump.Add({top + row, second - half, second + half});
    }
  }
  return clump;
}

// Three lines of print: letters 19 rows high, 60 rows apart.
constexpr int kPrintSize = 19, kPrintLeading = 60, kFirstPrintTop = 200;

std::vector<Blob> ThreeLinesOfPrint() {
  std::vector<Blob> blobs;
  for (int line = 0; line < 3; ++line) {
    const int top = kFirstPrintTop + line * kPrintLeading;
    for (int x = 400; x < 1400; x += 20) blobs.push_back(SolidBlob({x, top, x + 14, top + kPrintSize}));
  }
  return blobs;
}

// Three lines of print with a row between two of them: specks of dust 7 and 8 rows high that line up over the lines'
// length, clumps of specks as tall as smaller print standing close or far apart, one of them of two specks fallen
// together, blots as large as the print's letters, or a line of smaller print whose letters are 11 rows high, or of
// print of the main size, filled solid as print binarized thick is. Taken for a line of smaller print in a later round,
// or of the main print in the first, the row of dust was read as a line of stray marks ("oo -e o eo").
TEST(FindLines, MakesNoLineOfTheDustBetweenTheLinesAndKeepsSmallerPrint) {
  constexpr int kRowTop = kFirstPrintTop + kPrintLeading + 40;
  struct Case {
    const char* what;
    int heights[2], widest, pitch;
    int clump_at;  // the speck of the row that is a clump of two, -1 for none
    size_t lines;
    int foot = kRowTop;  // of the row
  };
  const Case cases[] = {
      {"a row of dust", {7, 8}, 9, 45, -1, 3},
      {"a row of clumps of dust", {11, 11}, 9, 45, -1, 3},
      {"a row of clumps of dust with two specks fallen together", {11, 11}, 9, 45, 4, 3},
      {"three clumps far apart", {11, 11}, 9, 400, -1, 3},
      {"a row of blots as large as the letters", {17, 19}, 19, 50, -1, 3, kRowTop + 9},
      {"a row of blots as large as the letters with two fallen together", {17, 19}, 19, 50, 6, 3, kRowTop + 9},
      {"a line of smaller print", {11, 11}, 9, 12, -1, 4},
      {"a line of print of the main size", {19, 19}, 14, 20, -1, 4},
  };
  for (const Case& test : cases) {
    std::vector<Blob> blobs = ThreeLinesOfPrint();
    for (int x = 420, k = 0; x < 1380; x += test.pitch, ++k) {
      const int height = test.heights[k % 2];
      blobs.push_back(k == test.clump_at
                          ? ClumpOfTwoSpecks(x, test.foot - height, height)
                          : SolidBlob({x, test.foot - height, x + std::min(height, test.widest), test.foot}));
    }
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    EXPECT_EQ(lines.size(), test.lines) << test.what;
    if (4 * test.heights[0] < 3 * kPrintSize) continue;  // smaller than the letters
    // Blots as large as the letters are no marks of the lines beside them either.
    const auto in_row = [&](const Blob& blob) { return blob.box.bottom == test.foot; };
    const auto taken =
        std::ranges::count_if(lines, [&](const TextLine& line) { return std::ranges::any_of(line.blobs, in_row); });
    EXPECT_EQ(taken, test.lines == 4 ? 1 : 0) << test.what;
  }
}

// A running head of small print set over a large title, or a page number under a heading, which the layout zones
// together: the small letters of the head stand lower than the smallest print read beside the title, and the head was
// taken for a row of dust and lost. Drawn at 300 dpi, the head is a line of its own with all its letters.
TEST(FindLines, KeepsARunningHeadOfSmallPrintBesideALargeTitle) {
  struct Case {
    const char* what;
    double small_points, large_points;
    bool small_first;
  };
  const Case cases[] = {
      {"an 8 pt head over an 18 pt title", 8, 18, true},
      {"a 7 pt head over a 24 pt title", 7, 24, true},
      {"a 7.5 pt page number line under a 22 pt heading", 7.5, 22, false},
  };
  for (const Case& test : cases) {
    test::PagePainter painter(2000, 400);
    const test::TextStyle small{.font = "LiberationSans-Regular", .points = test.small_points};
    const test::TextStyle large{.font = "LiberationSans-Bold", .points = test.large_points};
    const int small_baseline = test.small_first ? 100 : 300, large_baseline = test.small_first ? 220 : 200;
    const RECT head = painter.Line(100, small_baseline, "Harbour Survey Quarterly", small);
    painter.Line(1400, small_baseline, "Confidential draft", small);
    painter.Line(100, large_baseline, "Tidal Measurements at Kestrel Point", large);
    const ImagePtr image = test::ToImage(painter.Pixels());
    const ImageReadLock reading(*image);
    const RECT all = image->Bounds();
    const std::vector<TextLine> lines = FindLines(FindBlobs(*image, {&all, 1}));
    ASSERT_EQ(lines.size(), 2u) << test.what;
    const TextLine& found = lines[test.small_first ? 0 : 1];
    EXPECT_LE(found.box.left, head.left) << test.what;
    EXPECT_GE(found.box.bottom, head.bottom) << test.what;
    EXPECT_GT(found.box.right, 1400) << test.what;
  }
}

// A line drawn as LM Roman Dunhill is at 10 points and 200 dpi: small letters 12 rows high, capitals 17 and ascenders
// 28, taller than any letter chained into a line. Its apostrophes and quotation marks hang level with the tops of the
// ascenders, farther over the middle of the line than a mark reaches, and they chained into a line of their own above
// their words, read as "2 ee 2", and the words without them. Marks that stand higher than the line's ascenders are not
// its marks.
TEST(FindLines, KeepsTheQuotesOfAFaceOfTallAscendersInTheirLine) {
  constexpr int kBaseline = 603, kSmall = 12, kCapital = 17, kAscender = 28, kAdvance = 11, kSpace = 8;
  struct Case {
    const char* what;
    int width, height;  // of each mark
    int drop;           // of the marks' tops under the ascenders' tops
    bool kept;
  };
  const Case cases[] = {
      {"apostrophes", 4, 8, 1, true},
      {"the heads of apostrophes left by worn print", 3, 3, 1, true},
      {"strokes of double quotation marks as high as the small letters", 3, 13, 0, true},
      {"marks over the ascenders", 4, 8, -12, false},
  };
  const char* const words[] = {"de", "l",  "Orient", "et", "l", "Empire",   "ont",
                               "vu", "la", "fin",    "de", "l", "Ambassade"};
  for (const Case& test : cases) {
    std::vector<Blob> blobs;
    std::vector<RECT> marks;
    int x = 301;
    for (const std::string_view word : words) {
      for (const char letter : word) {
        const bool capital = letter >= 'A' && letter <= 'Z';
        const bool ascends = std::string_view("bdfhklt").find(letter) != std::string_view::npos;
        const int height = ascends ? kAscender : capital ? kCapital : kSmall;
        blobs.push_back(TwoStrokes({x, kBaseline - height, x + kAdvance - 2, kBaseline}));
        x += kAdvance;
      }
      if (word == "l") {
        const int top = kBaseline - kAscender + test.drop;
        marks.push_back({x, top, x + test.width, top + test.height});
        if (test.height > kSmall) marks.push_back({x + 2 * test.width, top, x + 3 * test.width, top + test.height});
        x = marks.back().right + 1;
      } else {
        x += kSpace;
      }
    }
    const size_t letters = blobs.size();
    for (const RECT& mark : marks) blobs.push_back(SolidBlob(mark));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    const auto holds = [](const TextLine& line, const RECT& box) {
      return std::ranges::any_of(line.blobs, [&](const Blob& blob) { return blob.box == box; });
    };
    const auto text = std::ranges::find_if(lines, [&](const TextLine& line) { return line.blobs.size() >= letters; });
    ASSERT_NE(text, lines.end()) << test.what;
    for (const RECT& mark : marks) EXPECT_EQ(holds(*text, mark), test.kept) << test.what;
    if (test.kept) {
      EXPECT_EQ(lines.size(), 1u) << test.what;
    }
  }
}

// Three lines of print with a lone blot in the white between the first two, or a sign as large standing alone below
// them. Taken alone for a line, the blot between the lines gathered the specks around it into stray marks. Where the
// second line's ascenders reach up past the blot's foot, as they do on a page of close leading, the blot still stands
// clear of its small letters and under the first line's letters; made a line of its own, it drew the recogniser's
// reading of the words over it away from their line ("code by g access from a g place").
TEST(FindLines, MakesNoLineOfALoneBlotBetweenTheLines) {
  constexpr int kWhiteTop = kFirstPrintTop + kPrintSize;
  constexpr int kAscender = 16;  // rows over the second line's small letters
  const struct {
    const char* what;
    Blob blot;
    size_t lines;
    bool ascenders = false;  // in the second line
  } cases[] = {
      {"a round blot between the lines", SolidBlob({700, kWhiteTop + 15, 711, kWhiteTop + 26}), 3},
      {"a clump of two specks between the lines", ClumpOfTwoSpecks(900, kWhiteTop + 16, 9), 3},
      {"a blot reaching in among the ascenders of the line below",
       SolidBlob({705, kWhiteTop + 15, 718, kWhiteTop + 28}), 3, true},
      {"a sign alone under the lines",
       SolidBlob({700, kWhiteTop + 3 * kPrintLeading, 711, kWhiteTop + 3 * kPrintLeading + 11}), 4},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs = ThreeLinesOfPrint();
    if (test.ascenders) {
      const int top = kFirstPrintTop + kPrintLeading;
      for (int x = 455; x < 1400; x += 100) blobs.push_back(SolidBlob({x, top - kAscender, x + 4, top + kPrintSize}));
    }
    blobs.push_back(test.blot);
    EXPECT_EQ(FindLines(std::move(blobs)).size(), test.lines) << test.what;
  }
}

// The marks of a dinkus, three solid asterisks 13 by 12 pixels set 38 apart, as a face of small asterisks prints them
// at 300 dpi: in a zone of their own, or between two paragraphs, they are evenly set as a leader's dots are, which the
// line finder takes for no letters, and they are lost. They are a line of their own; marks that are no dinkus, too few
// or unevenly set, stay out of the lines.
TEST(FindLines, MakesALineOfTheMarksOfADinkus) {
  const auto marks = [](std::vector<int> lefts, int top) {
    std::vector<Blob> blobs;
    for (const int left : lefts) blobs.push_back(SolidBlob({left, top, left + 13, top + 12}));
    return blobs;
  };
  constexpr int kBetween = kFirstPrintTop + 3 * kPrintLeading + 20;
  const struct {
    const char* what;
    std::vector<Blob> blobs;
    bool with_print;
    size_t lines;
  } cases[] = {
      {"a dinkus alone", marks({1231, 1269, 1307}, 456), false, 1},
      {"two marks alone", marks({1231, 1269}, 456), false, 0},
      {"three marks unevenly set", marks({1231, 1269, 1400}, 456), false, 0},
      {"a dinkus under the lines of print", marks({831, 869, 907}, kBetween), true, 4},
  };
  for (const auto& test : cases) {
    std::vector<Blob> blobs = test.blobs;
    if (test.with_print) std::ranges::move(ThreeLinesOfPrint(), std::back_inserter(blobs));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), test.lines) << test.what;
    if (test.lines == 0) continue;
    const TextLine& dinkus = lines.back();
    EXPECT_EQ(dinkus.blobs.size(), 3u) << test.what;
    EXPECT_EQ(dinkus.size, test.with_print ? kPrintSize : 12) << test.what;
  }
}

// The asterisks of a dinkus on a page printed to 1 bit at 300 dpi, each cut at its thin joins into an arm above, a
// middle and an arm below, 18 pixels high and 31 apart: the line finder took the pieces for the letters of a line of
// small print, framed as letters half their size, and the recogniser read "ok ok ok". They are a dinkus, framed at the
// size of the print around it.
TEST(FindLines, FramesADinkusOfPiecesAtTheSizeOfThePrint) {
  std::vector<Blob> blobs = ThreeLinesOfPrint();
  constexpr int kTop = kFirstPrintTop + 3 * kPrintLeading + 20;
  for (const int left : {831, 862, 893}) {
    blobs.push_back(SolidBlob({left + 6, kTop, left + 9, kTop + 5}));
    blobs.push_back(SolidBlob({left, kTop + 4, left + 16, kTop + 14}));
    blobs.push_back(SolidBlob({left + 6, kTop + 13, left + 9, kTop + 18}));
  }
  const std::vector<TextLine> lines = FindLines(std::move(blobs));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().blobs.size(), 9u);
  EXPECT_EQ(lines.back().size, kPrintSize);
}

// The asterisks of a dinkus in a zone of their own, printed to 1 bit at 300 dpi and cut at their thin middles into
// five arms each, two rows of white parting the upper arms from the lower: the line finder took the two rows for two
// lines of small print, read "ale ale ale" and "ft ft ft". They are one line, the dinkus.
TEST(FindLines, JoinsTheHalvesOfADinkusOfCutAsterisks) {
  std::vector<Blob> blobs;
  for (const int left : {1219, 1267, 1315}) {
    for (const RECT& arm :
         {RECT{7, 0, 9, 6}, RECT{0, 5, 6, 8}, RECT{10, 5, 16, 8}, RECT{3, 10, 7, 15}, RECT{9, 10, 13, 15}})
      blobs.push_back(SolidBlob(Offset(arm, left, 528)));
  }
  const std::vector<TextLine> lines = FindLines(std::move(blobs));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].blobs.size(), 15u);
  EXPECT_EQ(lines[0].box, (RECT{1219, 528, 1331, 543}));
}

// A table's head row over its first row, three short columns set evenly, 300 dpi print 28 pixels high with rows 67
// apart: each column's word over a word groups into a mark as alike and as evenly set as the marks of a dinkus, and
// the two rows were taken for the halves of one, read as one line of junk. They are two lines, and so are two rows of
// cells as short as the asterisks of a dinkus, whose marks are no stars.
TEST(FindLines, KeepsTwoRowsOfATableOfEvenColumnsApart) {
  struct Case {
    const char* what;
    int letters;  // of each cell
  };
  for (const Case& test : {Case{"words", 7}, Case{"figures", 2}}) {
    std::vector<Blob> blobs;
    for (const int top : {400, 467}) {
      for (const int column : {300, 950, 1600}) {
        for (int letter = 0; letter < test.letters; ++letter) {
          const int left = column + 24 * letter;
          blobs.push_back(SolidBlob({left, top, left + 20, top + 28}));
        }
      }
    }
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 2u) << test.what;
    for (const TextLine& line : lines) EXPECT_EQ(Height(line.box), 28) << test.what;
  }
}

}  // namespace
}  // namespace velmora::reader
