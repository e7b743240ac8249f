#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"

namespace velmora::reader {
namespace {

// Letters 20 rows high on the baseline 128: the capital V is a wide print, an I a stem 8 columns wide, a stop a 4 by 4
// dot on the baseline, and an L a stem with its foot, one print 14 columns wide.
constexpr RECT kV{100, 108, 120, 128};
constexpr RECT kFirstStem{123, 108, 131, 128};
constexpr RECT kSecondStem{134, 108, 142, 128};
constexpr RECT kStopAfterFirst{133, 124, 137, 128};
constexpr RECT kStopAfterSecond{144, 124, 148, 128};
constexpr RECT kL{123, 108, 137, 128};
constexpr RECT kFollowingWord{170, 108, 190, 128};

// A capital I of a face of wide serifs, 10 columns wide: a stem of 4 columns with serifs of 3 to either side along its
// top and foot rows; and an L of that face, 11 columns wide, whose foot reaches 5 columns right of its stem and 2 left.
constexpr RECT kSerifedI{123, 108, 133, 128};
constexpr RECT kStopAfterSerifedI{136, 124, 140, 128};
constexpr RECT kSerifedL{122, 108, 133, 128};

// A print of the ink of the rectangles, which must not share a row where they meet.
Blob PrintOf(const std::vector<RECT>& parts) {
  Blob blob;
  for (int y = 0; y < 1000; ++y) {
    for (const RECT& part : parts) {
      if (y >= part.top && y < part.bottom) blob.Add({y, part.left, part.right});
    }
  }
  return blob;
}

const Blob& PrintAt(const RECT& box) {
  static const Blob i = PrintOf(
      {{123, 108, 126, 110}, {126, 108, 130, 128}, {130, 108, 133, 110}, {123, 126, 126, 128}, {130, 126, 133, 128}});
  static const Blob l = PrintOf(
      {{122, 108, 124, 110}, {124, 108, 128, 128}, {128, 108, 130, 110}, {122, 125, 124, 128}, {128, 125, 133, 128}});
  static const Blob none;
  return box == kSerifedI ? i : box == kSerifedL ? l : none;
}

struct Numeral {
  const char* what;
  std::vector<RECT> prints;                     // besides the V and the following word
  std::vector<std::pair<char16_t, RECT>> read;  // after the V
  std::u16string expected;
};

std::u16string Read(const Numeral& numeral) {
  TextLine line;
  line.Add(SolidBlob(kV));
  for (const RECT& print : numeral.prints) line.Add(PrintAt(print).runs.empty() ? SolidBlob(print) : PrintAt(print));
  line.Add(SolidBlob(kFollowingWord));
  line.spine = {kV, kFollowingWord};
  line.size = 20;
  std::vector<Symbol> symbols = {{.code = u'V', .starts_word = true, .box = kV}};
  for (const auto& [code, box] : numeral.read) symbols.push_back({.code = code, .box = box});
  symbols.push_back({.code = u'S', .starts_word = true, .box = kFollowingWord});
  ReadStemsOfRomanNumeralsReadAsL(line, symbols);
  std::u16string codes;
  for (const Symbol& symbol : symbols) codes += std::u16string(symbol.starts_word ? u" " : u"") + symbol.code;
  return codes;
}

TEST(RomanNumeralStems, AnIAndItsStopReadAsLAreAnIAndAStop) {
  const Numeral numerals[] = {
      {"VI. read VL", {kFirstStem, kStopAfterFirst}, {{u'L', Union(kFirstStem, kStopAfterFirst)}}, u" VI. S"},
      {"VII. read VIL",
       {kFirstStem, kSecondStem, kStopAfterSecond},
       {{u'I', kFirstStem}, {u'L', Union(kSecondStem, kStopAfterSecond)}},
       u" VII. S"},
      {"VII. read VIL., the L on the stem alone",
       {kFirstStem, kSecondStem, kStopAfterSecond},
       {{u'I', kFirstStem}, {u'L', kSecondStem}, {u'.', kStopAfterSecond}},
       u" VII. S"},
      {"VII. read VL over both stems, the stop apart",
       {kFirstStem, kSecondStem, kStopAfterSecond},
       {{u'L', Union(kFirstStem, kSecondStem)}},
       u" VII. S"},
      {"a piece of the V read as an I",
       {kFirstStem, kSecondStem, kStopAfterSecond},
       {{u'I', {112, 108, 120, 118}}, {u'L', Union(kFirstStem, kSecondStem)}},
       u" VII. S"},
      {"VL. with a real L", {kL, kStopAfterSecond}, {{u'L', kL}, {u'.', kStopAfterSecond}}, u" VL. S"},
      {"VL with a lone stem and no I to match", {kFirstStem}, {{u'L', kFirstStem}}, u" VL S"},
      {"an L beside other letters",
       {kFirstStem, kStopAfterFirst},
       {{u'L', Union(kFirstStem, kStopAfterFirst)}, {u'a', kSecondStem}},
       u" VLa S"},
  };
  for (const Numeral& numeral : numerals) EXPECT_EQ(ToUtf8(Read(numeral)), ToUtf8(numeral.expected)) << numeral.what;
}

// In a face of wide serifs, enlarged from 150 dpi, the recogniser reads the I of "VI." as an L, and the right arm of
// the V as an I of its own: "VIL." for "VI.". The I's foot reaches as far left of its stem as right of it, where an
// L's reaches out to the right; the piece of the V lies within the V's print and ends above the baseline.
TEST(RomanNumeralStems, AnIOfWideSerifsReadAsLIsAnI) {
  const RECT v_arm{112, 108, 120, 125};
  const Numeral numerals[] = {
      {"VI. read VL.", {kSerifedI, kStopAfterSerifedI}, {{u'L', kSerifedI}, {u'.', kStopAfterSerifedI}}, u" VI. S"},
      {"VI. read VIL.",
       {kSerifedI, kStopAfterSerifedI},
       {{u'I', v_arm}, {u'L', kSerifedI}, {u'.', kStopAfterSerifedI}},
       u" VI. S"},
      {"VL. with an L of that face",
       {kSerifedL, kStopAfterSerifedI},
       {{u'L', kSerifedL}, {u'.', kStopAfterSerifedI}},
       u" VL. S"},
  };
  for (const Numeral& numeral : numerals) EXPECT_EQ(ToUtf8(Read(numeral)), ToUtf8(numeral.expected)) << numeral.what;
}

// An X 30 rows high on the baseline 130, its strokes 3 columns wide, and stems 4 columns wide 8 apart after it, the
// first at column 130, all joined by serifs along their top and foot rows into one print, as a face of wide serifs
// prints "XIII" close.
Blob XWithStems(int stems) {
  constexpr int kTop = 100, kBottom = 130, kSerif = 3, kStroke = 3, kStemWidth = 4, kStemStep = 8, kFirstStem = 130;
  const int last_stem_end = kFirstStem + (stems - 1) * kStemStep + kStemWidth;
  Blob blob;
  for (int y = kTop; y < kBottom; ++y) {
    const int slant = (y - kTop) * 4 / 5;
    if (y < kTop + kSerif || y >= kBottom - kSerif) {
      blob.Add({y, 100 + slant, 100 + slant + kStroke});
      blob.Add({y, 118, last_stem_end});
      continue;
    }
    const int left = 100 + slant, right = 124 - slant;
    blob.Add({y, std::min(left, right), std::min(left, right) + kStroke});
    if (std::abs(left - right) > kStroke) blob.Add({y, std::max(left, right), std::max(left, right) + kStroke});
    for (int k = 0; k < stems; ++k) blob.Add({y, kFirstStem + k * kStemStep, kFirstStem + k * kStemStep + kStemWidth});
  }
  return blob;
}

// The recogniser reads the X with the first stem joined to it, and an I on each of the others: "XII" for "XIII".
TEST(RomanNumeralStems, StemsJoinedBySerifsAreAnIEach) {
  const struct {
    const char* what;
    int stems;
    std::u16string expected;
  } cases[] = {
      {"XIII read XII", 3, u" XIII"},
      {"XII read XI", 2, u" XII"},
      {"X and four stems read XIII", 4, u" XIII"},
  };
  for (const auto& test : cases) {
    TextLine line;
    line.Add(XWithStems(test.stems));
    line.spine = {line.blobs.front().box};
    line.size = 30;
    std::vector<Symbol> symbols = {{.code = u'X', .starts_word = true, .box = {100, 100, 134, 130}}};
    for (int k = 1; k < std::min(test.stems, 4); ++k) {
      symbols.push_back({.code = u'I', .box = {130 + 8 * k, 100, 134 + 8 * k, 130}});
    }
    ReadStemsJoinedBySerifs(line, symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += std::u16string(symbol.starts_word ? u" " : u"") + symbol.code;
    EXPECT_EQ(ToUtf8(codes), ToUtf8(test.expected)) << test.what;
  }
}

// A numeral after a word of capitals, its second I read as a small l of the I's height ("PLATE Il."), is the
// numeral; a small l that stands higher than the I, a word of other letters, and a word after one in small letters
// are left as read.
TEST(RomanNumeralStems, ASmallLAsHighAsTheIAfterAWordOfCapitalsIsAnI) {
  constexpr RECT kCapital{0, 100, 16, 123}, kI{30, 100, 37, 123}, kStem{40, 100, 46, 123}, kTallStem{40, 97, 46, 123};
  const auto read = [&](std::u16string_view before, std::u16string_view word, const RECT& stem) {
    std::vector<Symbol> symbols;
    for (const char16_t code : before)
      symbols.push_back({.code = code, .starts_word = symbols.empty(), .box = kCapital});
    for (const char16_t code : word)
      symbols.push_back({.code = code, .starts_word = code == word.front(), .box = code == u'l' ? stem : kI});
    ReadSmallLsOfRomanNumeralsAsI(symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += std::u16string(symbol.starts_word ? u" " : u"") + symbol.code;
    return codes;
  };
  EXPECT_EQ(read(u"PLATE", u"Il", kStem), u" PLATE II");
  EXPECT_EQ(read(u"PLATE", u"XIl", kStem), u" PLATE XII");
  EXPECT_EQ(read(u"PLATE", u"Il", kTallStem), u" PLATE Il");
  EXPECT_EQ(read(u"PLATE", u"Al", kStem), u" PLATE Al");
  EXPECT_EQ(read(u"Plate", u"Il", kStem), u" Plate Il");
  EXPECT_EQ(read(u"", u"Il", kStem), u" Il");
}

// The mark of a list's item numbered in roman capitals, opening its line, its stop and then its item's text farther
// off than a word space, with a small l of the I's height for one of its I's ("Ill."), is the numeral; the word "Ill"
// that opens a sentence, a word space before the next, a small l that stands higher than the I, and a mark without
// its stop are left as read.
TEST(RomanNumeralStems, ASmallLAsHighAsTheIOfAListsMarkIsAnI) {
  constexpr RECT kI{100, 100, 107, 123}, kTallStem{0, 97, 6, 123};
  const auto read = [&](std::u16string_view mark, int item_gap, bool tall) {
    std::vector<Symbol> symbols;
    int x = 100;
    for (const char16_t code : mark) {
      const bool stop = code == u'.';
      RECT box = stop ? RECT{x, 119, x + 4, 123} : RECT{x, kI.top, x + Width(kI), kI.bottom};
      if (code == u'l' && tall) box.top = kTallStem.top;
      symbols.push_back({.code = code, .starts_word = symbols.empty(), .box = box});
      x = box.right + 3;
    }
    for (const char16_t code : std::u16string_view(u"Tar")) {
      const int left = symbols.back().box.right + (code == u'T' ? item_gap : 3);
      symbols.push_back({.code = code, .starts_word = code == u'T', .box = {left, 100, left + 14, 123}});
    }
    ReadSmallLsOfRomanNumeralsAsI(symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += std::u16string(symbol.starts_word ? u" " : u"") + symbol.code;
    return codes;
  };
  EXPECT_EQ(read(u"Ill.", 60, false), u" III. Tar");
  EXPECT_EQ(read(u"Il.", 60, false), u" II. Tar");
  EXPECT_EQ(read(u"XIl.", 60, false), u" XII. Tar");
  EXPECT_EQ(read(u"Ill.", 8, false), u" Ill. Tar");
  EXPECT_EQ(read(u"Ill.", 60, true), u" Ill. Tar");
  EXPECT_EQ(read(u"Ill", 60, false), u" Ill Tar");
  EXPECT_EQ(read(u"All.", 60, false), u" All. Tar");
}

}  // namespace
}  // namespace velmora::reader
