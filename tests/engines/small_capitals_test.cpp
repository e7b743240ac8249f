// Words set in a capital and small capitals: found by their ink, read again as capitals and written small.
#include "engines/reader/small_capitals.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

// Letters 30 pixels apart on the baseline y = 100, x-height 40: after '^' a letter stands as high as a capital (60),
// after '_' it reaches below the baseline, after '.' it carries a dot above it as an i does, after '`' an accent high
// above it, after '-' it is a small capital 4 pixels above the x-height. Each letter is one blob, its dot or accent
// another; after '|' the letter is broken into two halves a pixel apart, as an H whose bar the scan lost, and after
// '/' into halves 7 pixels apart with a small piece of its diagonal between them, as an N; after '!' it is the two
// stems of an H, 7 pixels wide, whose bar the threshold lost, and after '=' an H whose bar joins them across its
// middle; after '<' it touches the letter before, as letters of print of low resolution do; after '~' it is a W of a
// wide face, 56 pixels wide, whose two vees the scan parted where they meet; after '"' its accent, 10 pixels high, is
// joined to it, as a blurred scan thresholded on the paper's side of its edges joins them. On a line drawn askew each
// letter stands `sinking` pixels lower than the one before, and the letters make the line's spine.
DrawnLine Draw(std::u16string_view drawn, int sinking = 0) {
  constexpr int kStem = 7, kWideW = 56;
  DrawnLine drawn_line;
  TextLine& line = drawn_line.line;
  bool word_start = true;
  std::u16string marks;
  int left = 0;
  for (const char16_t code : drawn) {
    if (code == u' ') {
      word_start = true;
      left += 20;
      continue;
    }
    if (std::u16string_view(u"^_.`-|/!=<~\"").find(code) != std::u16string_view::npos) {
      marks += code;
      continue;
    }
    const auto has = [&](char16_t mark) { return marks.find(mark) != std::u16string::npos; };
    if (has(u'<')) left -= 5;
    RECT box{left, 60, left + 25, 100};
    if (has(u'^')) box.top = 40;
    if (has(u'-')) box.top = 56;
    if (has(u'_')) box.bottom = 116;
    if (has(u'"')) box.top -= 10;
    box = Offset(box, 0, sinking * static_cast<int>(drawn_line.symbols.size()));
    if (has(u'~')) box.right = box.left + kWideW;
    if (has(u'~')) {
      line.Add(SolidBlob({box.left, box.top, box.left + kWideW / 2 + 1, box.bottom}));
      line.Add(SolidBlob({box.left + kWideW / 2, box.top, box.right, box.bottom}));
    } else if (has(u'|')) {
      line.Add(SolidBlob({box.left, box.top, box.left + 12, box.bottom}));
      line.Add(SolidBlob({box.left + 13, box.top, box.right, box.bottom}));
    } else if (has(u'!')) {
      line.Add(SolidBlob({box.left, box.top, box.left + kStem, box.bottom}));
      line.Add(SolidBlob({box.right - kStem, box.top, box.right, box.bottom}));
    } else if (has(u'=')) {
      const int bar = (box.top + box.bottom) / 2;
      Blob h;
      for (int y = box.top; y < box.bottom; ++y) {
        if (std::abs(y - bar) <= 2) {
          h.Add({y, box.left, box.right});
        } else {
          h.Add({y, box.left, box.left + kStem});
          h.Add({y, box.right - kStem, box.right});
        }
      }
      line.Add(std::move(h));
    } else if (has(u'/')) {
      line.Add(SolidBlob({box.left, box.top, box.left + 9, box.bottom}));
      line.Add(SolidBlob({box.left + 7, box.top + 8, box.left + 18, box.top + 20}));
      line.Add(SolidBlob({box.left + 16, box.top, box.right, box.bottom}));
    } else {
      line.Add(SolidBlob(box));
    }
    if (has(u'.')) line.Add(SolidBlob({left + 8, 44, left + 16, 52}));
    if (has(u'`')) line.Add(SolidBlob({left + 8, 30, left + 16, 38}));
    drawn_line.symbols.push_back({.code = code, .starts_word = word_start, .rough_centre = left + 12, .box = box});
    if (sinking) line.spine.push_back(box);
    word_start = false;
    marks.clear();
    left += Width(box) + 5;
  }
  line.size = 40;
  return drawn_line;
}

// The symbols' text, a space before each word but the first.
std::u16string WrittenText(std::span<const Symbol> symbols) {
  std::u16string written;
  for (const Symbol& symbol : symbols) {
    if (symbol.starts_word && !written.empty()) written += u' ';
    written += symbol.code;
  }
  return written;
}

// Each run as the text of its first reading.
std::vector<std::string> RunsOf(std::u16string_view drawn, int sinking = 0) {
  const DrawnLine drawn_line = Draw(drawn, sinking);
  std::vector<std::string> runs;
  for (const SmallCapitals& run : SmallCapitalsOf(drawn_line.line, drawn_line.symbols)) {
    std::u16string text;
    for (size_t at = run.first; at < run.end; ++at) text += drawn_line.symbols[at].code;
    runs.push_back(ToUtf8(text) + "/" + std::to_string(run.stretch.blobs.size()));
  }
  return runs;
}

TEST(SmallCapitals, RunsAreFoundByTheirInk) {
  struct Case {
    std::u16string_view drawn;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      // A capital and small capitals, read as small letters of other shapes, and as capitals.
      {u"^Tuomas ^Lanpseenr", {"uomas/5", "anpseenr/8"}},
      {u"^R-U-B-E-N-S", {"UBENS/5"}},
      // The small letters of plain words stand level too, after a capital: the reading tells them apart later.
      {u"^You", {"ou/2"}},
      // A small letter with an ascender opens no small capitals: "kerosene" and "fire" are small letters.
      {u"^kerosene ^fire", {}},
      // An ascender, a tail or a dot stands off the level.
      {u"^Thi.s ^Gro_up ^Ba^d", {}},
      // A word of capitals, and one whose capital stands no higher than its other letters, as an era's.
      {u"^N^A^T^O ^A^D", {}},
      // The words of a lead-in after a capital and small capitals, up to one that stands higher.
      {u"^Tue -C-O-M-I-N-G or tue ^Ba^d", {"ue/2", "COMING/6", "or/2", "tue/3"}},
      // After a capital alone; not after one that stands no higher than they but for its accent ("À NEUF").
      {u"^A -L-E-T-T-E-R", {"LETTER/6"}},
      {u"`A -N-E-U-F", {}},
      // Nor after one whose accent the scan joined to it, on a line of capitals alone ("ÜBERSICHT DER"); a capital
      // that stands higher by its accent besides opens them all the same.
      {u"\"ÜBERSICHT DER", {}},
      {u"^\"É-C-O-N-O-M-I-E", {"CONOMIE/7"}},
      // After a capital and one small capital, read as a capital or as a small letter of its capital's shape; not
      // after a small letter of its own shape, as the "In" before an era's "AD".
      {u"^I-N -T-H-E -Y-E-A-R", {"THE/3", "YEAR/4"}},
      {u"^A-s -A -R-U-L-E", {"A/1", "RULE/4"}},
      {u"^In -A-D", {}},
      {u"^I^N -A-D ^A^s -A-D", {}},
      // A possessive after its apostrophe is left out; too few small capitals tell nothing.
      {u"^Lanpseer’s ^Mr", {"anpseer/7"}},
  };
  for (const Case& test : cases) EXPECT_EQ(RunsOf(test.drawn), test.runs) << ToUtf8(test.drawn);
  // A line scanned askew lowers the words of a lead-in as it goes, and they stay level with the word before.
  EXPECT_EQ(RunsOf(u"^T-u-i-s -G-R-O-U-P -o-r", 1), (std::vector<std::string>{"uis/3", "GROUP/5", "or/2"}));
  // Worn print runs the small capitals after a capital into one blob, "TALES" with its ALES touching: the letters read
  // on it count, not its blobs, and the lead-in after it follows.
  {
    const DrawnLine drawn = Draw(u"^T-A-L-E-S -O-F");
    TextLine worn;
    worn.size = drawn.line.size;
    worn.Add(SolidBlob(drawn.symbols[0].box));
    worn.Add(SolidBlob(Union(drawn.symbols[1].box, drawn.symbols[4].box)));
    for (size_t at = 5; at < drawn.symbols.size(); ++at) worn.Add(SolidBlob(drawn.symbols[at].box));
    std::vector<std::string> runs;
    for (const SmallCapitals& run : SmallCapitalsOf(worn, drawn.symbols)) {
      std::u16string text;
      for (size_t at = run.first; at < run.end; ++at) text += drawn.symbols[at].code;
      runs.push_back(ToUtf8(text) + "/" + std::to_string(run.stretch.blobs.size()));
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"ALES/1", "OF/2"}));
  }
  // A small letter of its own shape that the recogniser doubts may be a small capital misread.
  DrawnLine doubted = Draw(u"^I-r -W-A-S");
  doubted.symbols[1].uncertainty = 40;
  EXPECT_EQ(SmallCapitalsOf(doubted.line, doubted.symbols).size(), 1u);
}

// A capital's ink may take a letter after it: a dot or an ascender kerned under its arm, or a letter that touches it.
// The run holds the letters that its own ink shows, and no run stands where a letter's ink reaches off its level.
TEST(SmallCapitals, RunsHoldTheLettersOfTheirOwnInk) {
  struct Letter {
    char16_t code;
    RECT box;
  };
  struct Case {
    const char* name;
    std::vector<RECT> blobs;
    std::vector<Letter> letters;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      // The dot of the i of "Fire" begins under the F's arm, and the boxed i reaches above the level of "ıre".
      {"Fire",
       {{0, 40, 25, 100}, {20, 44, 28, 52}, {22, 60, 30, 100}, {35, 60, 60, 100}, {65, 60, 90, 100}},
       {{u'F', {0, 40, 25, 100}}, {u'i', {20, 44, 30, 100}}, {u'r', {35, 60, 60, 100}}, {u'e', {65, 60, 90, 100}}},
       {}},
      // The same where the i is boxed without its dot: the dot stands over the run.
      {"Fire, its i boxed without its dot",
       {{0, 40, 25, 100}, {20, 44, 28, 52}, {22, 60, 30, 100}, {35, 60, 60, 100}, {65, 60, 90, 100}},
       {{u'F', {0, 40, 25, 100}}, {u'i', {22, 60, 30, 100}}, {u'r', {35, 60, 60, 100}}, {u'e', {65, 60, 90, 100}}},
       {}},
      // The E of "KESWICK" touches the K: one blob, and the run's ink begins at the S.
      {"Keswick",
       {{0, 40, 55, 100},
        {60, 60, 85, 100},
        {90, 60, 115, 100},
        {120, 60, 145, 100},
        {150, 60, 175, 100},
        {180, 60, 205, 100}},
       {{u'K', {0, 40, 25, 100}},
        {u'e', {30, 60, 55, 100}},
        {u's', {60, 60, 85, 100}},
        {u'w', {90, 60, 115, 100}},
        {u'i', {120, 60, 145, 100}},
        {u'c', {150, 60, 175, 100}},
        {u'k', {180, 60, 205, 100}}},
       {"+swick/5"}},
  };
  for (const Case& test : cases) {
    TextLine line;
    for (const RECT& box : test.blobs) line.Add(SolidBlob(box));
    line.size = 40;
    std::vector<Symbol> symbols;
    for (const Letter& letter : test.letters) {
      symbols.push_back({.code = letter.code,
                         .starts_word = symbols.empty(),
                         .rough_centre = Center(letter.box).x,
                         .box = letter.box});
    }
    std::vector<std::string> runs;
    for (const SmallCapitals& run : SmallCapitalsOf(line, symbols)) {
      std::u16string text;
      for (size_t at = run.first; at < run.end; ++at) text += at < run.shown ? u'+' : symbols[at].code;
      runs.push_back(ToUtf8(text) + "/" + std::to_string(run.stretch.blobs.size()));
    }
    EXPECT_EQ(runs, test.runs) << test.name;
  }
}

// The letters read again replace the first reading and are written small; a reading that is not capitals alone, or
// that lost a letter, or that is less sure than a first reading its ink does not gainsay, leaves it as it was. A first
// reading of which the recogniser is sure, and that the ink does not gainsay, is not read again.
TEST(SmallCapitals, RunsReadAgainAsCapitalsAreWrittenSmall) {
  struct Case {
    std::u16string_view drawn;
    int first_uncertainty;
    std::u16string_view again;
    int again_uncertainty;
    bool read_again;
    std::u16string_view written;
  };
  const Case cases[] = {
      {u"^Tuomas", 40, u"HOMAS", 5, true, u"Thomas"},
      {u"^Tuomas", 40, u"HOMA", 5, true, u"Tuomas"},
      {u"^Tuomas", 40, u"HoMAS", 5, true, u"Tuomas"},
      {u"^Tuomas", 30, u"HOMAS", 35, true, u"Tuomas"},
      {u"^Tuomas", 4, u"HOMAS", 0, false, u"Tuomas"},
      {u"^Epcar", 4, u"DGAR", 8, true, u"Edgar"},
      {u"^Epcar", 4, u"DGAR", 40, true, u"Epcar"},
      {u"^You", 0, u"OL", 0, false, u"You"},
      {u"^R-U-B-E-N-S", 0, u"RUBENS", 0, false, u"Rubens"},
      // A letter that the scan broke in two shows two blobs, and the capital read on them both stands; a reading
      // that lost a letter more does not.
      {u"^T|ue", 11, u"HE", 0, true, u"The"},
      {u"^T|ue", 11, u"E", 0, true, u"Tue"},
      {u"^Rusen/s", 40, u"UBENS", 5, true, u"Rubens"},
      {u"^Rusen/s", 40, u"UBES", 5, true, u"Rusens"},
      // The vees of a wide W that the scan parted are one letter.
      {u"^Marto~w", 19, u"ARLOW", 5, true, u"Marlow"},
      {u"^Marto~w", 19, u"ARLW", 5, true, u"Martow"},
      // A mark read at the end of the run's frame is the ink of the mark after it, and no capital.
      {u"^Eluis", 60, u"LLIS.", 8, true, u"Ellis"},
      {u"^Eluis", 60, u"LLIS,", 8, true, u"Ellis"},
      // Two whole letters that touch are no halves of one.
      {u"^Tuo<mas", 40, u"HOAS", 5, true, u"Tuomas"},
      // The recogniser is sure of a u on a small capital H, but a u joins its stems at its foot; the stems of an H
      // stand apart, whether its bar is there or lost.
      {u"^T=ue", 2, u"HE", 3, true, u"The"},
      {u"^T|ue", 2, u"HE", 3, true, u"The"},
      {u"^T!ue", 2, u"HE", 3, true, u"The"},
      {u"^T!ue", 30, u"HE", 24, true, u"The"},
      {u"^T=ue", 2, u"HE", 40, true, u"Tue"},
  };
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    for (Symbol& symbol : drawn_line.symbols) symbol.uncertainty = test.first_uncertainty;
    bool read = false;
    const auto read_again = [&](const Stretch& stretch) {
      read = true;
      EXPECT_TRUE(stretch.own_height);
      std::vector<Symbol> capitals;
      for (const char16_t code : test.again) capitals.push_back({.code = code, .uncertainty = test.again_uncertainty});
      return capitals;
    };
    const auto text = [&] {
      std::u16string letters;
      for (const Symbol& symbol : drawn_line.symbols) letters += symbol.code;
      return letters;
    };
    const std::u16string first = text();
    const bool replaced = ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols, read_again);
    const std::u16string written = text();
    const std::string name = ToUtf8(test.drawn) + " again " + ToUtf8(test.again);
    EXPECT_EQ(ToUtf8(written), ToUtf8(test.written)) << name;
    EXPECT_EQ(read, test.read_again) << name;
    EXPECT_EQ(replaced, read && test.written != first) << name;
    EXPECT_EQ(std::ranges::count_if(drawn_line.symbols, [](const Symbol& symbol) { return symbol.starts_word; }), 1)
        << name;
  }
}

// A word of a lead-in has no capital of its own, and the recogniser may be sure of small letters of other shapes ("or"
// for "OF"): a word of Latin letters is read again however sure, and capitals as sure stand. A word after one that
// is not small capitals is no lead-in.
TEST(SmallCapitals, WordsOfALeadInAreReadAgainHoweverSure) {
  struct Case {
    std::u16string_view drawn;
    int again_uncertainty;
    bool read_again;
    std::u16string_view written;
  };
  const Case cases[] = {
      {u"^T-H-E -C-O-M-I-N-G or", 2, true, u"The coming of"},
      {u"^T-H-E -C-O-M-I-N-G or", 30, true, u"The coming or"},
      {u"^Ba^d or", 0, false, u"Bad or"},
      // Sure small letters after a capital alone, with nothing on the line read as capitals, are prose: "I was so".
      {u"^A was or", 0, false, u"A was or"},
      {u"^A -W-A-S or", 2, true, u"A was of"},
      // Cyrillic small letters stand level as small capitals do, and the recogniser is sure of them rightly.
      {u"^T-H-E -C-O-M-I-N-G по", 0, false, u"The coming по"},
  };
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    bool read = false;
    const auto read_again = [&](const Stretch&) {
      read = true;
      return std::vector<Symbol>{{.code = u'O', .uncertainty = test.again_uncertainty},
                                 {.code = u'F', .uncertainty = test.again_uncertainty}};
    };
    ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols, read_again);
    const std::u16string written = WrittenText(drawn_line.symbols);
    const std::string name = ToUtf8(test.drawn) + " again at " + std::to_string(test.again_uncertainty);
    EXPECT_EQ(ToUtf8(written), ToUtf8(test.written)) << name;
    EXPECT_EQ(read, test.read_again) << name;
  }
}

// The small capital O of "WILL O’ THE WISP" is as round as a zero, and the recogniser reads it so: a zero that is its
// word's only figure, level with the small capitals of the lead-in, is the O, written small, and the lead-in goes on
// past it. A zero among other figures is a number's, and the lead-in ends there.
TEST(SmallCapitals, AZeroInALeadInIsTheLetterO) {
  const struct {
    std::u16string_view drawn, written;
  } cases[] = {
      {u"^W-I-L-L -0 -T-H-E ^W-I-S-P", u"Will o the Wisp"},
      {u"^F-I-V-E -0-C-L-O-C-K", u"Five oclock"},
      {u"^W-I-L-L -1-0 -T-H-E", u"Will 10 THE"},
  };
  for (const auto& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols,
                                [](const Stretch&) { return std::vector<Symbol>{}; });
    const std::u16string written = WrittenText(drawn_line.symbols);
    EXPECT_EQ(ToUtf8(written), ToUtf8(test.written)) << ToUtf8(test.drawn);
  }
}

// A run of small capitals read surely with capitals among small letters, "THe" for the "THE" of a running head, holds
// small capitals alone: its capitals are written small. A run read all in small letters is left.
TEST(SmallCapitals, CapitalsAmongSmallLettersOfARunAreWrittenSmall) {
  const struct {
    std::u16string_view drawn, written;
  } cases[] = {
      {u"^T-H-e ^M-I-l-L-E-R", u"The Miller"},
      {u"^T-h-e", u"The"},
  };
  for (const auto& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols,
                                [](const Stretch&) { return std::vector<Symbol>{}; });
    const std::u16string written = WrittenText(drawn_line.symbols);
    EXPECT_EQ(ToUtf8(written), ToUtf8(test.written)) << ToUtf8(test.drawn);
  }
}

// "IT WAS" opening a chapter: a capital I 60 pixels high on the baseline y = 100, then a letter 40 high that the
// recogniser read as an r, surely. A small capital T, its bar over a stem in its middle, is the t; an r, its stem at
// the left and its arm to the right, stays, and so does a T-shaped letter as high as the capital.
TEST(SmallCapitals, ASmallCapitalTReadAsAnRIsAT) {
  const auto letter = [](int left, int top, bool bar_both_ways) {
    Blob blob;
    const int stem = bar_both_ways ? left + 10 : left;
    for (int y = top; y < 100; ++y) {
      if (y < top + 6) {
        blob.Add({y, bar_both_ways ? left : stem, left + 26});
      } else {
        blob.Add({y, stem, stem + 6});
      }
    }
    return blob;
  };
  const struct {
    const char* what;
    Blob second;
    std::u16string_view written;
  } cases[] = {
      {"a small capital T", letter(40, 60, true), u"It was"},
      {"an r", letter(40, 60, false), u"Ir was"},
      {"a capital T", letter(40, 40, true), u"Ir was"},
  };
  for (const auto& test : cases) {
    DrawnLine drawn_line = Draw(u"^I");
    drawn_line.line.Add(test.second);
    drawn_line.symbols.push_back({.code = u'r', .box = test.second.box});
    DrawnLine after = Draw(u"      was");
    for (Blob& blob : after.line.blobs) drawn_line.line.Add(std::move(blob));
    for (const Symbol& symbol : after.symbols) drawn_line.symbols.push_back(symbol);
    ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols,
                                [](const Stretch&) { return std::vector<Symbol>{}; });
    const std::u16string written = WrittenText(drawn_line.symbols);
    EXPECT_EQ(ToUtf8(written), ToUtf8(test.written)) << test.what;
  }
}

// In a piece of a line the words beyond those that the reading is for are shown only for their context, and their
// symbols are dropped: a doubted run among them is read again only to tell whether the line shows small capitals for
// a kept word of a lead-in, and a sure lead-in among them not at all.
TEST(SmallCapitals, OnlyTheRunsOfTheWordsKeptAreReadAgain) {
  struct Case {
    int kept_from, kept_to;  // "The" covers columns 0 to 85, "coming" 110 to 285, "or" 310 to 365
    std::vector<std::u16string_view> readings;
  };
  const Case cases[] = {
      {INT_MIN, INT_MAX, {u"he", u"coming", u"or"}},
      {300, 400, {u"he", u"or"}},
      {0, 100, {u"he"}},
      {100, 300, {u"coming"}},
  };
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(u"^T-h-e -c-o-m-i-n-g or");
    for (size_t at = 0; at < 9; ++at) drawn_line.symbols[at].uncertainty = 40;
    drawn_line.line.kept_from = test.kept_from;
    drawn_line.line.kept_to = test.kept_to;
    std::vector<std::u16string_view> readings;
    const auto read_again = [&](const Stretch& stretch) {
      readings.push_back(stretch.box.left < 100 ? u"he" : stretch.box.left < 300 ? u"coming" : u"or");
      return std::vector<Symbol>(stretch.blobs.size(), Symbol{.code = u'X', .uncertainty = 2});
    };
    ReadSmallCapitalsAsCapitals(drawn_line.line, drawn_line.symbols, read_again);
    EXPECT_EQ(readings, test.readings) << test.kept_from << " to " << test.kept_to;
  }
}

}  // namespace
}  // namespace velmora::reader

namespace velmora::test {
namespace {

// A face whose small letters are small capitals, beside its upright face: a book's names and lead-ins.
constexpr const char* kRoman = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";
constexpr const char* kCaps = "/usr/share/texmf/fonts/opentype/public/lm/lmromancaps10-regular.otf";

// A book's names and lead-ins in capitals and small capitals.
std::vector<std::string> NamesAndLeadIns() {
  return {
      "*The *keeper *of *the *lighthouse wrote every evening to *Margaret *Fairweather, whose",
      "cottage stood above the harbour, where the painter *Gregory *Pendleton came down",
      "from *Carlisle with his easel, and the surveyors *Edgar *Spilsbury and *Thomas *Landseer",
      "*A *letter *from *the *harbour reached us on a Tuesday, written by the NATO office.",
  };
}

// Lines of words, those in capitals and small capitals marked with a leading '*'; gives the truth of each line.
std::vector<std::string> DrawBookLines(PagePainter& painter, int dpi, double points,
                                       const std::vector<std::string>& lines) {
  const auto at = [&](int pixels) { return pixels * dpi / 300; };
  const TextStyle roman{.font = kRoman, .points = points}, caps{.font = kCaps, .points = points};
  std::vector<std::string> truths;
  int baseline = at(200);
  for (const std::string& line : lines) {
    std::string truth;
    int left = at(150);
    size_t from = 0;
    while (from < line.size()) {
      size_t to = line.find(' ', from);
      if (to == std::string::npos) to = line.size();
      std::string word = line.substr(from, to - from);
      const bool small_capitals = word.front() == '*';
      if (small_capitals) word.erase(0, 1);
      const TextStyle& style = small_capitals ? caps : roman;
      painter.Line(left, baseline, word, style);
      left += painter.TextWidth(word + " ", style);
      truth += (truth.empty() ? "" : " ") + word;
      from = to + 1;
    }
    truths.push_back(truth);
    baseline += at(70);
  }
  return truths;
}

// Read by the library at 300 and 200 dpi, in gray and in black and white, and in smaller print in gray, each line
// comes out as the text sets it: small capitals as small letters, "Edgar Spilsbury" and not "Epcar Spritspury", the
// lead-in after a capital alone in small letters, the acronym in capitals.
TEST(SmallCapitalsOnAPage, NamesAndLeadInsReadAsTheTextSetsThem) {
  struct Print {
    double points;
    int dpi, bits;
  };
  constexpr Print kPrints[] = {{11, 300, 8}, {11, 300, 1}, {11, 200, 8}, {11, 200, 1}, {9, 300, 8}, {9, 200, 8}};
  const StartedLibrary library;
  for (const Print& print : kPrints) {
    PagePainter painter(2480 * print.dpi / 300, 600 * print.dpi / 300, print.dpi);
    const std::vector<std::string> truths = DrawBookLines(painter, print.dpi, print.points, NamesAndLeadIns());
    const auto page = PageWith(ToImage(painter.Pixels(), print.bits, print.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const std::string& truth : truths) {
      EXPECT_NE(read.find(truth), std::string::npos)
          << print.points << " points, " << print.dpi << " dpi " << print.bits << " bits, " << truth << " in: " << read;
    }
  }
}

// The round small capital O of "WILL O’ THE WISP", read as a zero, comes out as the letter, and the lead-in after it in
// small letters. At 300 dpi: at 200 the recogniser reads the apostrophe after it as a double quote or a degree sign.
TEST(SmallCapitalsOnAPage, TheOOfALeadInReadsAsTheLetter) {
  const StartedLibrary library;
  for (const int bits : {8, 1}) {
    PagePainter painter(2480, 400, 300);
    const std::vector<std::string> truths = DrawBookLines(
        painter, 300, 11, {"*Will *o’ *the *Wisp led them over the moor, and *Jack *o’ *Lantern after him."});
    const auto page = PageWith(ToImage(painter.Pixels(), bits, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_NE(read.find(truths.front()), std::string::npos) << bits << " bits: " << read;
  }
}

}  // namespace
}  // namespace velmora::test
