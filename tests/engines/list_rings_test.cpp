// The open rings that mark the items of a list, which the recogniser reads as the round marks and letters they look
// like.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "engines/reader/lines.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

constexpr char16_t kRingBullet = u'\u25E6';
constexpr int kBaseline = 130, kXHeight = 20, kLetterSize = 30;

// The ink of a disc of `radius` pixels about (x, y), less the disc `thickness` pixels smaller: a ring, or with a
// thickness as large as the radius a solid dot.
Blob Disc(int x, int y, int radius, int thickness) {
  Blob blob;
  const int inner = radius - thickness;
  for (int row = -radius; row < radius; ++row) {
    const double dy = row + 0.5;
    const int half = static_cast<int>(std::sqrt(radius * radius - dy * dy));
    const int hole = inner > 0 && std::abs(dy) < inner ? static_cast<int>(std::sqrt(inner * inner - dy * dy)) : 0;
    if (hole > 0) {
      blob.Add({y + row, x - half, x - hole});
      blob.Add({y + row, x + hole, x + half});
    } else {
      blob.Add({y + row, x - half, x + half});
    }
  }
  return blob;
}

// A line of letters standing on row 130 with an x-height of 20 pixels, `mark` before its text, which starts at x 200.
TextLine LineAfter(const Blob& mark) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) {
    line.spine.push_back({x, kBaseline - kXHeight, x + 20, kBaseline});
    Blob letter;
    for (int y = kBaseline - kXHeight; y < kBaseline; ++y) letter.Add({y, x, x + 20});
    line.blobs.push_back(letter);
  }
  line.size = kLetterSize;
  line.x_height = kXHeight;
  line.blobs.insert(line.blobs.begin(), mark);
  return line;
}

TEST(ListRings, ASmallOpenRingBeforeAnItemIsARingBullet) {
  const struct {
    const char* what;
    Blob mark;
    char16_t read;
    char16_t expected;
  } cases[] = {
      {"a ring up among the letters, read as a small o", Disc(170, 120, 7, 2), u'o', kRingBullet},
      {"read as a degree sign", Disc(170, 119, 6, 2), u'\u00B0', kRingBullet},
      {"read as a copyright sign", Disc(170, 119, 8, 2), u'\u00A9', kRingBullet},
      {"an o on the baseline, as high as the small letters", Disc(170, 120, 10, 3), u'o', u'o'},
      {"a small o whose bottom sits on the baseline", Disc(170, 123, 7, 2), u'o', u'o'},
      {"a solid dot, a bullet of its own", Disc(170, 120, 6, 6), u'\u2022', u'\u2022'},
      {"a speck too small to tell", Disc(170, 120, 2, 1), u'o', u'o'},
  };
  for (const auto& c : cases) {
    const TextLine line = LineAfter(c.mark);
    std::vector<Symbol> symbols = {{.code = c.read, .starts_word = true, .box = c.mark.box},
                                   {.code = u'T', .starts_word = true, .box = {200, 110, 220, 130}},
                                   {.code = u'h', .box = {225, 110, 245, 130}}};
    ReadListRingsByTheirInk(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.what;
    if (c.expected != c.read) {
      EXPECT_EQ(symbols[0].alternatives.front(), c.read) << c.what;
    }
  }
}

TEST(ListRings, TheRingMustStandApartAsAWordOfItsOwn) {
  const Blob ring = Disc(170, 120, 7, 2);
  // The ring read as the first letter of a word, and a ring set against the item's first letter.
  std::vector<Symbol> in_a_word = {{.code = u'o', .starts_word = true, .box = ring.box},
                                   {.code = u'T', .box = {200, 110, 220, 130}}};
  ReadListRingsByTheirInk(LineAfter(ring), in_a_word, Alphabet{});
  EXPECT_EQ(TextRead(in_a_word), u"oT");
  const Blob close = Disc(194, 120, 7, 2);
  std::vector<Symbol> against = {{.code = u'o', .starts_word = true, .box = close.box},
                                 {.code = u'T', .starts_word = true, .box = {200, 110, 220, 130}}};
  ReadListRingsByTheirInk(LineAfter(close), against, Alphabet{});
  EXPECT_EQ(TextRead(against), u"o T");
  // A zone whose alphabet holds no bullet keeps what was read.
  std::vector<Symbol> digits = {{.code = u'0', .starts_word = true, .box = ring.box},
                                {.code = u'1', .starts_word = true, .box = {200, 110, 220, 130}}};
  ReadListRingsByTheirInk(LineAfter(ring), digits, Alphabet{.characters = u"0123456789"});
  EXPECT_EQ(TextRead(digits), u"0 1");
}

// A list's ring stands a few letters before its item, as its solid bullet does, and is taken into the item's line as
// its mark, to be read with it, where it is a loop smaller than the line's "o" with white inside.
TEST(ListRings, ARingSetAnIndentBeforeItsItemIsTheItemsMark) {
  Blob arc = Disc(95, 120, 7, 2);
  std::erase_if(arc.runs, [](const InkRun& run) { return run.left >= 95; });
  const struct {
    const char* what;
    Blob mark;
    bool is_mark;
  } cases[] = {
      {"a ring", Disc(95, 120, 6, 2), true},
      {"a solid bullet", Disc(95, 120, 6, 6), true},
      {"a ring as large as an o", Disc(95, 120, 10, 2), false},
      {"a ring too small to tell from a speck", Disc(95, 120, 2, 1), false},
      {"an open arc", arc, false},
      {"a ring set too far off", Disc(40, 120, 6, 2), false},
  };
  for (const auto& c : cases) {
    const TextLine line = LineAfter(Blob{});
    EXPECT_EQ(StandsAsListMark(c.mark, line), c.is_mark) << c.what;
  }
}

// A ring of a small gray scan enlarged for reading comes in arcs a pixel or two apart, each smaller than a speck: the
// line finder joins them into the ring that they frame, which the item's line takes as its mark, while specks as far
// apart as those of dust, or arcs whose ink fills the middle, stay as they are.
TEST(ListRings, ArcsOfABrokenRingJoinIntoTheItemsMark) {
  // Of a ring about (170, 120) framed by a box 12 pixels across: the four sides, each `gap` pixels short of the
  // corners, and, for `filled`, a stroke across its middle.
  const auto arcs = [](int gap, bool filled) {
    std::vector<Blob> pieces(4);
    for (int x = 164 + gap; x < 176 - gap; ++x) {
      pieces[0].Add({114, x, x + 1});
      pieces[1].Add({125, x, x + 1});
    }
    for (int y = 114 + gap; y < 126 - gap; ++y) {
      pieces[2].Add({y, 164, 165});
      pieces[3].Add({y, 175, 176});
    }
    if (filled) pieces[0].Add({120, 167, 173});
    return pieces;
  };
  const struct {
    const char* what;
    int gap;
    bool filled;
    bool joined;
  } cases[] = {
      {"arcs a pixel or two apart", 2, false, true},
      {"specks farther apart", 4, false, false},
      {"arcs about a stroke", 2, true, false},
  };
  for (const auto& c : cases) {
    TextLine item = LineAfter(Blob{});
    std::vector<Blob> blobs(item.blobs.begin() + 1, item.blobs.end());
    for (Blob& piece : arcs(c.gap, c.filled)) blobs.push_back(std::move(piece));
    const std::vector<TextLine> lines = FindLines(std::move(blobs));
    ASSERT_EQ(lines.size(), 1u) << c.what;
    const bool has_ring = std::ranges::any_of(lines.front().blobs, [](const Blob& blob) {
      return blob.box.left == 164 && blob.box.top == 114 && blob.box.right == 176 && blob.box.bottom == 126;
    });
    EXPECT_EQ(has_ring, c.joined) << c.what;
  }
}

}  // namespace
}  // namespace velmora::reader
