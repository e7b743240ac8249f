// Double quotes printed as two single ones, as old books set them, judged on drawn lines whose text is known.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engines/reader/line_reader.h"
#include "engines/reader/reader.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += IsSpace(letter) ? u' ' : letter.code;
  return text;
}

// The text that the first engine reads in lines drawn 200 pixels apart, in one flowing zone around them.
std::u16string ReadLines(const std::vector<std::string>& lines) {
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const int height = 200 * static_cast<int>(lines.size()) + 120;
  test::PagePainter painter(2000, height);
  for (size_t i = 0; i < lines.size(); ++i) painter.Line(100, 160 + 200 * static_cast<int>(i), lines[i]);
  const auto page = test::PageOf(painter);
  test::AddUserZone(*page, {50, 60, 1950, height - 60}, ZT_FLOW);
  CLetterCont letters;
  if (kRecLocateZones(0, page.get()) != REC_OK || !page->Attach(II_OCR, page->CreateImage(II_BW))) {
    ADD_FAILURE() << "no OCR image";
    return {};
  }
  for (const auto& zone : page->OCRZones()) zone->rm = RM_PLIXFONT_TND;
  EXPECT_EQ(ReadPage(*page, {.module = RM_PLIXFONT_TND}, letters), REC_OK);
  return TextOf(letters);
}

// The recogniser reads two single quotes side by side as two marks; the text has one double quote there.
TEST(QuotePairs, TwoSingleQuotesSideBySideAreReadAsADoubleOne) {
  const test::StartedLibrary library;
  const std::u16string text =
      ReadLines({"He said, \u2018\u2018deliver us from evil, indeed,\u2019\u2019 and went on.",
                 "It was old Mary, \u2018\u2018Moll o\u2019 the graves,\u2019\u2019 as folk called her."});
  EXPECT_EQ(text.find(u"\u2018\u2018"), text.npos) << ToUtf8(text);
  EXPECT_EQ(text.find(u"\u2019\u2019"), text.npos) << ToUtf8(text);
  EXPECT_NE(text.find(u"\u201Cdeliver"), text.npos) << ToUtf8(text);
  EXPECT_NE(text.find(u"graves,\u201D"), text.npos) << ToUtf8(text);
  // An apostrophe stays one.
  EXPECT_NE(text.find(u"o\u2019"), text.npos) << ToUtf8(text);
}

// The recogniser reads the two strokes of one double quote as two quotes turned the same way, "me.””" or "indeed,”’";
// two marks side by side show the ink of two or three strokes, and quotes turned two ways are two marks. Boxes on the
// page: a letter, then strokes of 5 by 9 pixels, each a blob.
TEST(QuotePairs, TwoQuotesReadOnTheStrokesOfOneAreOne) {
  const struct {
    std::u16string quotes;
    int strokes;
    bool second_starts_word;
    std::u16string expected;
  } cases[] = {
      {u"\u201D\u201D", 2, false, u"e\u201D"},
      {u"\"\"", 2, false, u"e\""},
      {u"\u201C\u201C", 2, false, u"e\u201C"},
      {u"\u201D\u2019", 2, false, u"e\u201D"},
      {u"\u2019\u201D", 2, false, u"e\u201D"},
      {u"\u201C\u2018", 2, false, u"e\u201C"},
      {u"\"'", 2, false, u"e\""},
      {u"\u201D\u201D", 4, false, u"e\u201D\u201D"},
      {u"\u201D\u201D", 3, false, u"e\u201D\u201D"},
      {u"\u2019\u201D", 3, false, u"e\u2019\u201D"},  // a single quote within a double one
      {u"\u201D\u201D", 2, true, u"e\u201D\u201D"},
      {u"\u201D\u2018", 2, false, u"e\u201D\u2018"},
      {u"\u2019\u2019", 2, false, u"e\u2019\u2019"},  // left to the pairs of single quotes
      {u"\u00AB\u00AB", 2, false, u"e\u00AB"},        // a guillemet read twice
      {u"\u00AB\u00AB", 4, false, u"e\u00AB\u00AB"},
      {u"\u201C*", 2, false, u"e\u201C"},  // the other stroke of a quote with heavy heads, read as a mark
      {u"\u2019?", 2, false, u"e\u201D"},
      {u"\u2019?", 3, false, u"e\u2019?"},  // a mark with ink of its own
      {u"\u2019!", 2, false, u"e\u2019!"},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(1);
    for (int y = 160; y < 182; ++y) ink[0].Add({y, 100, 120});
    std::vector<int> lefts;
    for (int stroke = 0; stroke < c.strokes; ++stroke) {
      lefts.push_back(124 + 7 * stroke);
      Blob& mark = ink.emplace_back();
      for (int y = 150; y < 159; ++y) mark.Add({y, lefts.back(), lefts.back() + 5});
    }
    // Each quote takes its half of the strokes, as the symbols are snapped to the ink.
    const int middle = lefts[lefts.size() / 2];
    std::vector<Symbol> symbols = {
        {.code = u'e', .starts_word = true, .box = ink[0].box},
        {.code = c.quotes[0], .box = {124, 150, middle - 2, 159}},
        {.code = c.quotes[1], .starts_word = c.second_starts_word, .box = {middle, 150, lefts.back() + 5, 159}},
    };
    JoinQuotesReadOnOneMark(symbols, ink);
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    EXPECT_EQ(codes, c.expected) << ToUtf8(c.quotes) << " " << c.strokes;
    if (codes.size() == 2) {
      EXPECT_EQ(symbols[1].box, (RECT{124, 150, 136, 159}));
    }
  }
  // Three quotes read on the two strokes of one mark, "Oswald,’”’", are one as well.
  std::vector<Blob> ink(2);
  for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129}), ink[1].Add({y, 131, 136});
  std::vector<Symbol> symbols = {{.code = u'\u2019', .box = {124, 150, 129, 159}},
                                 {.code = u'\u201D', .box = {131, 150, 133, 159}},
                                 {.code = u'\u2019', .box = {133, 150, 136, 159}}};
  JoinQuotesReadOnOneMark(symbols, ink);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].code, u'\u201D');
}

// The recogniser reads one of the two single strokes of a double quote and leaves the other to no letter, "‘Why" for
// "‘‘Why"; a stroke that a letter takes, or one of another size or far off, is no part of the quote. Boxes on the
// page: strokes of 5 by 9 pixels, each a blob, then a W.
TEST(QuotePairs, ASingleQuoteBesideAStrokeLeftToNoLetterIsADoubleOne) {
  const struct {
    RECT other_stroke;
    bool claimed;  // by a symbol of its own
    char16_t expected;
  } cases[] = {
      {{131, 150, 136, 159}, false, u'\u201C'}, {{117, 150, 122, 159}, false, u'\u201C'},
      {{138, 150, 143, 159}, false, u'\u201C'},  // set as far apart as old faces set them
      {{131, 150, 136, 159}, true, u'\u2018'},  {{131, 150, 136, 165}, false, u'\u2018'},
      {{140, 150, 145, 159}, false, u'\u2018'}, {{131, 160, 136, 169}, false, u'\u2018'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(3);
    for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129});
    for (int y = c.other_stroke.top; y < c.other_stroke.bottom; ++y)
      ink[1].Add({y, c.other_stroke.left, c.other_stroke.right});
    for (int y = 150; y < 182; ++y) ink[2].Add({y, 150, 180});
    std::vector<Symbol> symbols = {{.code = u'\u2018', .starts_word = true, .box = ink[0].box},
                                   {.code = u'W', .box = ink[2].box}};
    if (c.claimed) symbols.insert(symbols.begin() + 1, {.code = u'.', .box = ink[1].box});
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.other_stroke.left << " " << c.claimed;
    if (c.expected == u'\u201C') {
      EXPECT_EQ(symbols[0].box, Union(ink[0].box, ink[1].box));
    }
  }
}

// In small print the second stroke of an opening double quote touches the letter after it, "“her", and is one blob
// with it. A letter whose stem or arm alone stands there, or whose left piece runs on below the quote, is no quote's.
// Boxes on the page: the first stroke 5 by 9 pixels, then the letter's blob, its stem 4 pixels wide from row 150 down
// to the baseline at row 182.
TEST(QuotePairs, ASecondStrokeJoinedToTheLetterAfterIsTheQuotes) {
  const struct {
    const char* name;
    int piece_bottom;  // of the stroke-like piece at the letter's left, 0 for none
    bool joined;       // the piece touching the stem in the top row
    char16_t expected;
  } cases[] = {
      {"stroke touching the stem", 159, true, u'\u201C'},
      {"stroke apart in the blob", 159, false, u'\u201C'},
      {"stem alone", 0, false, u'\u2018'},
      {"arm running on below", 172, true, u'\u2018'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(2);
    for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129});
    const int stem = c.piece_bottom != 0 ? 138 : 131;
    for (int y = 150; y < 182; ++y) {
      const bool in_piece = y < c.piece_bottom;
      if (in_piece && c.joined && y == 150) {
        ink[1].Add({y, 131, stem + 4});
        continue;
      }
      if (in_piece) ink[1].Add({y, 131, 136});
      ink[1].Add({y, stem, stem + 4});
      if (y >= 165) ink[1].Add({y, stem + 12, stem + 16});
    }
    std::vector<Symbol> symbols = {{.code = u'\u2018', .starts_word = true, .box = ink[0].box},
                                   {.code = u'h', .box = ink[1].box}};
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.name;
    if (c.expected == u'\u201C') {
      EXPECT_EQ(symbols[0].box, Union(ink[0].box, RECT{131, c.joined ? 151 : 150, 136, 159})) << c.name;
    }
  }
}

// "e.’ ‘Her": the recogniser read the closing quote and boxed the opening one after it with the H. A stroke at the
// left of a capital's box, a print of the line's quote, is the opening quote where it stands nearer to the capital than
// to the closing quote; one set close after the closing quote is no quote of the word after it. Boxes on the page: the
// small letters from row 160 to the baseline at row 182, the quotes 5 by 10 pixels from row 150.
TEST(QuotePairs, AnOpeningQuoteAfterAClosingOneIsRead) {
  const auto quote = [](int left, bool closing) {
    Blob stroke;
    for (int y = 150; y < 160; ++y) {
      const bool head = (y < 155) == closing;
      stroke.Add({y, head ? left : left + 3, left + 5});
    }
    return stroke;
  };
  for (const int left : {90, 75}) {
    std::vector<Blob> ink(5);
    for (int y = 160; y < 182; ++y) ink[0].Add({y, 40, 58});
    for (int y = 177; y < 182; ++y) ink[1].Add({y, 60, 65});
    ink[2] = quote(67, true);
    ink[3] = quote(left, false);
    for (int y = 152; y < 182; ++y) ink[4].Add({y, 98, 120});
    std::vector<Symbol> symbols = {{.code = u'e', .starts_word = true, .box = ink[0].box},
                                   {.code = u'.', .box = ink[1].box},
                                   {.code = u'\u2019', .box = ink[2].box},
                                   {.code = u'H', .starts_word = true, .box = Union(ink[3].box, ink[4].box)}};
    ReadSingleQuotesLeftOut(symbols, ink, Alphabet{});
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    if (left == 75) {
      EXPECT_EQ(codes, u"e.\u2019H");
      continue;
    }
    ASSERT_EQ(codes, u"e.\u2019\u2018H");
    EXPECT_TRUE(symbols[3].starts_word);
    EXPECT_FALSE(symbols[4].starts_word);
    EXPECT_EQ(symbols[4].box, ink[4].box);
  }
}

// A heavy face's closing double quote set tight after a comma, "as,” we", is read as a single quote whose box holds
// both strokes. Boxes on the page: the small letters from row 160 to the baseline at row 182, the strokes 4 by 10
// pixels from row 148.
TEST(QuotePairs, ASingleQuoteBoxedOnBothStrokesIsTheDoubleOne) {
  const auto solid = [](int left, int top, int right, int bottom) {
    Blob blob;
    for (int y = top; y < bottom; ++y) blob.Add({y, left, right});
    return blob;
  };
  const struct {
    const char* name;
    int second_bottom;  // of the blob beside the first stroke, 0 for none
    char16_t expected;
  } cases[] = {
      {"two strokes", 158, u'\u201D'},
      {"one stroke", 0, u'\u2019'},
      {"a stroke beside a stem", 182, u'\u2019'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink = {solid(80, 160, 98, 182),   solid(100, 160, 118, 182), solid(120, 176, 124, 188),
                             solid(125, 148, 129, 158), solid(150, 160, 170, 182), solid(172, 160, 190, 182)};
    RECT quote = ink[3].box;
    if (c.second_bottom) {
      ink.push_back(solid(131, 148, 135, c.second_bottom));
      quote = Union(quote, ink.back().box);
    }
    std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = ink[0].box},
                                   {.code = u's', .box = ink[1].box},
                                   {.code = u',', .box = ink[2].box},
                                   {.code = u'\u2019', .box = quote},
                                   {.code = u'w', .starts_word = true, .box = ink[4].box},
                                   {.code = u'e', .box = ink[5].box}};
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[3].code, c.expected) << c.name;
  }
}

// In italic the letter after an opening double quote leans back under it, and the recogniser's box of the p in "“pass"
// takes the quote's second stroke, whose foot stands left of the first one's head. Such a stroke is still the quote's;
// the dot of an i, a piece of a capital, a stroke that is a letter's only ink, one that hangs down among the small
// letters and one set over the first are not. Boxes on the page: the first stroke 5 by 9 pixels, the small letters from
// row 160 to the baseline at row 182.
TEST(QuotePairs, ASecondStrokeInTheBoxOfALeaningLetterIsTheQuotes) {
  const struct {
    const char* name;
    RECT stroke;
    char16_t letter;
    bool letter_has_own_ink;
    char16_t expected;
  } cases[] = {
      {"leaning under the p", {128, 150, 133, 159}, u'p', true, u'\u201C'},
      {"set apart over the p", {131, 150, 136, 159}, u'p', true, u'\u201C'},
      {"the dot of an i", {128, 150, 133, 159}, u'i', true, u'\u2018'},
      {"a piece of a capital's bar", {128, 150, 133, 159}, u'T', true, u'\u2018'},
      {"the letter's only ink", {128, 150, 133, 159}, u'p', false, u'\u2018'},
      {"hanging among the small letters", {128, 156, 133, 166}, u'p', true, u'\u2018'},
      {"over the first stroke", {126, 150, 131, 159}, u'p', true, u'\u2018'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(5);
    for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129});
    for (int y = c.stroke.top; y < c.stroke.bottom; ++y) ink[1].Add({y, c.stroke.left, c.stroke.right});
    for (int y = 160; y < 195; ++y) ink[2].Add({y, 130 + (195 - y) / 4, 136 + (195 - y) / 4});
    for (int y = 160; y < 182; ++y) ink[3].Add({y, 160, 176}), ink[4].Add({y, 180, 194});
    const RECT letter = c.letter_has_own_ink ? Union(ink[1].box, ink[2].box) : ink[1].box;
    std::vector<Symbol> symbols = {{.code = u'\u2018', .starts_word = true, .box = ink[0].box},
                                   {.code = c.letter, .box = letter},
                                   {.code = u'a', .box = ink[3].box},
                                   {.code = u's', .box = ink[4].box},
                                   {.code = u's', .box = {198, 160, 212, 182}}};
    if (!c.letter_has_own_ink) ink[2] = Blob{};
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.name;
    if (c.expected == u'\u201C') {
      EXPECT_EQ(symbols[0].box, Union(ink[0].box, ink[1].box)) << c.name;
      EXPECT_EQ(symbols[1].box, ink[2].box) << c.name;
    }
  }
}

// The first stroke of a closing double quote joined to the ear of the letter before it, "morning”": the stroke stands
// over the letter's body, its tail running into the ear. An l's stem in its place runs on down and is the letter's.
// Boxes on the page: the quote's second stroke 5 by 9 pixels, the small letter's body from row 160 to the baseline at
// row 182.
TEST(QuotePairs, AFirstStrokeJoinedToTheLetterBeforeIsTheQuotes) {
  for (const bool stem : {false, true}) {
    std::vector<Blob> ink(2);
    for (int y = 150; y < 159; ++y) ink[1].Add({y, 133, 138});
    for (int y = 150; y < 182; ++y) {
      if (y < 159 || (stem && y > 159)) ink[0].Add({y, 125, 130});
      if (y == 159) ink[0].Add({y, 112, 130});  // the ear, joined to the stroke's tail
      if (y >= 160) ink[0].Add({y, 110, 116}), ink[0].Add({y, 118, 123});
    }
    std::vector<Symbol> symbols = {{.code = stem ? u'l' : u'g', .starts_word = true, .box = ink[0].box},
                                   {.code = u'\u2019', .box = ink[1].box}};
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[1].code, stem ? u'\u2019' : u'\u201D') << stem;
    if (!stem) {
      EXPECT_EQ(symbols[1].box, Union(ink[1].box, RECT{125, 150, 130, 159}));
    }
  }
}

// A closing double quote set tight after a comma, "man,”", read as a single quote on its second stroke: the comma's box
// reaches up over the first, which is still the quote's. A letter's box over that stroke takes it. Boxes on the page: a
// small letter on the baseline at row 182, the comma hanging from it, the strokes 5 by 9 pixels over the comma.
TEST(QuotePairs, AClosingQuoteSetTightAfterACommaIsReadWhole) {
  for (const char16_t before : {u',', u'l'}) {
    std::vector<Blob> ink(4);
    for (int y = 160; y < 182; ++y) ink[0].Add({y, 100, 120});
    for (int y = 176; y < 190; ++y) ink[1].Add({y, 122, 128});
    for (int y = 150; y < 159; ++y) ink[2].Add({y, 123, 128}), ink[3].Add({y, 130, 135});
    std::vector<Symbol> symbols = {{.code = u'e', .starts_word = true, .box = ink[0].box},
                                   {.code = before, .box = Union(ink[1].box, ink[2].box)},
                                   {.code = u'’', .box = ink[3].box}};
    ReadDoubleQuotesReadAsSingle(symbols, ink, Alphabet{});
    if (before == u',') {
      EXPECT_EQ(symbols[2].code, u'”');
      EXPECT_EQ(symbols[2].box, Union(ink[2].box, ink[3].box));
      EXPECT_EQ(symbols[1].box, ink[1].box);
    } else {
      EXPECT_EQ(symbols[2].code, u'’');
      EXPECT_EQ(symbols[1].box, Union(ink[1].box, ink[2].box));
    }
  }
}

// An elision set close after an opening double quote, "“’Tis", read as the quote alone: the third stroke, left to no
// letter or taken into the letter's box, is the apostrophe, or the opening single quote where its heavier half is the
// lower one. A stroke that a symbol takes, one of another height, or one before a word of its own is left as it is.
// Boxes on the page: the quote's strokes 5 by 9 pixels, then the third stroke, then a T.
TEST(QuotePairs, AStrokeLeftBetweenAnOpeningDoubleQuoteAndItsWordIsAnApostrophe) {
  const struct {
    int bottom;       // of the third stroke
    bool heavy_head;  // its wider rows the upper ones
    bool claimed;     // by a symbol of its own
    bool apart;       // the T starts a word
    std::u16string_view expected;
    bool strayed = false;  // the T's box took the stroke in
  } cases[] = {
      {159, true, false, false, u"\u201C\u2019T"}, {159, false, false, false, u"\u201C\u2018T"},
      {159, true, true, false, u"\u201C.T"},       {170, true, false, false, u"\u201CT"},
      {159, true, false, true, u"\u201CT"},        {159, true, false, false, u"\u201C\u2019T", true},
      {170, true, false, false, u"\u201CT", true},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(4);
    for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129}), ink[1].Add({y, 131, 136});
    for (int y = 150; y < c.bottom; ++y) {
      const bool wide = (y < 155) == c.heavy_head;
      ink[2].Add({y, 140, wide ? 145 : 142});
    }
    for (int y = 150; y < 182; ++y) ink[3].Add({y, 150, 170});
    std::vector<Symbol> symbols = {
        {.code = u'\u201C', .starts_word = true, .box = Union(ink[0].box, ink[1].box)},
        {.code = u'T', .starts_word = c.apart, .box = c.strayed ? Union(ink[2].box, ink[3].box) : ink[3].box}};
    if (c.claimed) symbols.insert(symbols.begin() + 1, {.code = u'.', .box = ink[2].box});
    ReadApostrophesAfterOpeningDoubleQuotes(symbols, ink, Alphabet{});
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    EXPECT_EQ(codes, c.expected) << c.bottom << " " << c.heavy_head << " " << c.claimed << " " << c.apart;
    if (codes.size() == 3 && !c.claimed) {
      EXPECT_EQ(symbols[1].box, ink[2].box);
      EXPECT_EQ(symbols[2].box, ink[3].box);
    }
  }
  // A double quote whose box took in only its first stroke leaves its second one beside it, which is no apostrophe.
  std::vector<Blob> ink(3);
  for (int y = 150; y < 159; ++y) ink[0].Add({y, 124, 129}), ink[1].Add({y, 131, 135});
  for (int y = 150; y < 182; ++y) ink[2].Add({y, 150, 170});
  std::vector<Symbol> symbols = {{.code = u'\u201C', .starts_word = true, .box = ink[0].box},
                                 {.code = u'h', .box = ink[2].box}};
  ReadApostrophesAfterOpeningDoubleQuotes(symbols, ink, Alphabet{});
  EXPECT_EQ(symbols.size(), 2u);
}

// A quote left out beside a dash or a comma, "river—twas" for "river—’twas": the stroke left to no symbol between two
// is a print of the apostrophe read earlier on the line, its heavier half telling which way it turns. After a letter,
// of another size, or on a line where no quote was read, a stroke is left as it is. Boxes on the page: the apostrophe
// read first, 5 by 9 pixels, then the mark before, the stroke and the letter after.
TEST(QuotePairs, AStrokeLeftBesideADashThatIsAPrintOfTheLinesQuotesIsOne) {
  const struct {
    char16_t before;
    int bottom;       // of the stroke
    bool heavy_head;  // its wider rows the upper ones
    bool quote_read;  // the apostrophe before it on the line
    bool space_after;
    std::u16string_view expected;
  } cases[] = {
      {u'\u2014', 159, true, true, false, u"\u2019\u2014\u2019t"},
      {u'\u2014', 159, false, true, false, u"\u2019\u2014\u2018t"},
      {u',', 159, true, true, true, u"\u2019,\u2019t"},
      {u'e', 159, true, true, false, u"\u2019et"},
      {u'\u2014', 168, true, true, false, u"\u2019\u2014t"},
      {u'\u2014', 159, true, false, false, u"n\u2014t"},
      // Worn print: a closing quote after an exclamation mark that lost its tail, its head left; after a dash such a
      // stub is as often a speck, and a stub shorter than half a quote is one.
      {u'!', 155, true, true, true, u"\u2019!\u2019t"},
      {u'!', 153, true, true, true, u"\u2019!t"},
      {u'\u2014', 155, true, true, false, u"\u2019\u2014t"},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(4);
    for (int y = 150; y < 159; ++y) {
      ink[0].Add({y, 100, (y < 155) ? 105 : 103});
      if (y < c.bottom) ink[2].Add({y, 140, ((y < 155) == c.heavy_head) ? 145 : 143});
    }
    for (int y = 159; y < c.bottom; ++y) ink[2].Add({y, 140, 143});
    for (int y = 165; y < 168; ++y) ink[1].Add({y, 115, 135});
    for (int y = 150; y < 182; ++y) ink[3].Add({y, 150, 160});
    std::vector<Symbol> symbols = {{.code = c.quote_read ? u'\u2019' : u'n', .box = ink[0].box},
                                   {.code = c.before, .box = ink[1].box},
                                   {.code = u't', .starts_word = c.space_after, .box = ink[3].box}};
    ReadSingleQuotesLeftOut(symbols, ink, Alphabet{});
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    EXPECT_EQ(codes, c.expected) << static_cast<int>(c.before) << " " << c.bottom << " " << c.quote_read;
    if (codes.size() == 4) {
      EXPECT_EQ(symbols[2].box, ink[2].box);
      // the stroke stands nearer the comma than the letter: it closes the word before the space
      EXPECT_FALSE(symbols[2].starts_word);
      EXPECT_EQ(symbols[3].starts_word, c.space_after);
    }
  }
}

// On a line that reads no single quote elsewhere, "date—twas" for "date—’twas": a stroke left out after the dash, or
// taken into the box of the small letter after it, is the apostrophe where it hangs over the small letters as a quote
// does and the letter runs on from it; so is one that the t's box took alone, the letters boxed one place off. A stroke
// that hangs lower, a speck wider than high, one before a capital, where a scan breaks pieces off its arm, or one
// before a word after a space is left as it is. Boxes on the page: small letters 22 rows high on the baseline at row
// 182, a dash, the stroke, a t and a w.
TEST(QuotePairs, AStrokeHangingOverTheSmallLettersAfterADashIsAnApostrophe) {
  const RECT kQuote = {140, 150, 145, 161};
  const struct {
    RECT stroke;
    bool in_the_t;  // the t's box takes it in
    char16_t letter;
    bool spaced;  // the letter starts a word
    std::u16string_view expected;
  } cases[] = {
      {kQuote, false, u't', false, u"ane\u2014\u2019tw"},
      {kQuote, true, u't', false, u"ane\u2014\u2019tw"},
      {{140, 158, 145, 172}, false, u't', false, u"ane\u2014tw"},
      {{139, 150, 145, 153}, false, u't', false, u"ane\u2014tw"},
      {kQuote, true, u'T', false, u"ane\u2014Tw"},
      {kQuote, false, u't', true, u"ane\u2014tw"},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(6);
    for (int y = 160; y < 182; ++y) ink[0].Add({y, 40, 58}), ink[1].Add({y, 60, 80}), ink[2].Add({y, 82, 100});
    for (int y = 170; y < 173; ++y) ink[3].Add({y, 102, 139});
    for (int y = c.stroke.top; y < c.stroke.bottom; ++y) ink[4].Add({y, c.stroke.left, c.stroke.right});
    for (int y = 152; y < 182; ++y) ink[5].Add({y, 146, 158});
    std::vector<Symbol> symbols = {
        {.code = u'a', .starts_word = true, .box = ink[0].box},
        {.code = u'n', .box = ink[1].box},
        {.code = u'e', .box = ink[2].box},
        {.code = u'\u2014', .box = ink[3].box},
        {.code = c.letter, .starts_word = c.spaced, .box = c.in_the_t ? Union(ink[4].box, ink[5].box) : ink[5].box},
        {.code = u'w', .box = {160, 160, 190, 182}},
    };
    ReadSingleQuotesLeftOut(symbols, ink, Alphabet{});
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    EXPECT_EQ(codes, c.expected) << c.stroke.top << " " << c.in_the_t << " " << c.spaced;
    if (codes.size() == 7) {
      EXPECT_EQ(symbols[4].box, ink[4].box);
      EXPECT_EQ(symbols[5].box, ink[5].box);
    }
  }
  // The letters boxed one place off: the t's box on the stroke alone, the w's on the t and the w.
  std::vector<Blob> ink(7);
  for (int y = 160; y < 182; ++y) ink[0].Add({y, 40, 58}), ink[1].Add({y, 60, 80}), ink[2].Add({y, 82, 100});
  for (int y = 170; y < 173; ++y) ink[3].Add({y, 102, 139});
  for (int y = kQuote.top; y < kQuote.bottom; ++y) ink[4].Add({y, kQuote.left, kQuote.right});
  for (int y = 152; y < 182; ++y) ink[5].Add({y, 146, 158});
  for (int y = 160; y < 182; ++y) ink[6].Add({y, 160, 190});
  std::vector<Symbol> symbols = {
      {.code = u'a', .starts_word = true, .box = ink[0].box},
      {.code = u'n', .box = ink[1].box},
      {.code = u'e', .box = ink[2].box},
      {.code = u'\u2014', .box = ink[3].box},
      {.code = u't', .box = ink[4].box},
      {.code = u'w', .box = Union(ink[5].box, ink[6].box)},
  };
  ReadSingleQuotesLeftOut(symbols, ink, Alphabet{});
  std::u16string codes;
  for (const Symbol& kept : symbols) codes += kept.code;
  ASSERT_EQ(codes, u"ane\u2014\u2019tw");
  EXPECT_EQ(symbols[4].box, ink[4].box);
  EXPECT_EQ(symbols[5].box, ink[5].box);
  EXPECT_EQ(symbols[6].box, ink[6].box);
}

// The words "it" and "twas" in small letters 22 rows high on the baseline at row 182, their t's rising from row 152,
// and between them a stroke 5 by 11 pixels where the apostrophe of "’twas" hangs. The t and the w of "twas" may touch
// at the t's bar as one blob. Boxes on the page.
struct ElidedLine {
  explicit ElidedLine(int stroke_left, int stroke_top = 150, bool touching = false) {
    const auto fill = [](Blob& blob, const RECT& box) {
      for (int y = box.top; y < box.bottom; ++y) blob.Add({y, box.left, box.right});
    };
    ink.resize(touching ? 6 : 7);
    fill(ink[0], {40, 160, 46, 182});  // i
    fill(ink[1], {48, 152, 58, 182});  // t
    fill(ink[2], {stroke_left, stroke_top, stroke_left + 5, stroke_top + 11});
    fill(ink[3], {103, 152, 107, 182});  // the t of "twas", its bar below
    fill(ink[3], {100, 162, 112, 164});
    Blob& w = touching ? ink[3] : ink[6];
    fill(w, {touching ? 112 : 113, 160, 140, 182});
    fill(ink[4], {142, 160, 158, 182});  // a
    fill(ink[5], {160, 160, 174, 182});  // s
    letters = {{.code = u'i', .starts_word = true, .box = ink[0].box},
               {.code = u't', .box = ink[1].box},
               {.code = u't', .starts_word = true, .box = {100, 152, 112, 182}},
               {.code = u'w', .box = {112, 160, 140, 182}},
               {.code = u'a', .box = ink[4].box},
               {.code = u's', .box = ink[5].box}};
  }
  std::u16string Codes() const {
    std::u16string codes;
    for (const Symbol& symbol : letters)
      codes += (symbol.starts_word && !codes.empty() ? u" " : u"") + std::u16string(1, symbol.code);
    return codes;
  }
  std::vector<Blob> ink;
  std::vector<Symbol> letters;
};

// The recogniser leaves out the apostrophe of "it ’twas" in small print, where it stands in the word space before the
// elided word: a stroke there that hangs over the small letters as a quote does and stands nearer the word is the
// apostrophe, where English is read, also where the t's box took it in, or took it alone while the w's box took the t
// and the w that touch. A stroke nearer the word before, one that hangs as low as the small letters, one before another
// word and one on a line read in another language are left as they are.
TEST(QuotePairs, AStrokeBeforeAnElidedWordIsItsApostrophe) {
  const Alphabet english{.languages = "eng"}, french{.languages = "fra"};
  enum class Boxed { kApart, kInTheT, kTheTOnTheStroke };
  const struct {
    const char* what;
    int stroke_left, stroke_top;
    Boxed boxed;
    const Alphabet& alphabet;
    std::u16string_view expected;
  } cases[] = {
      {"a stroke nearer the word", 92, 150, Boxed::kApart, english, u"it \u2019twas"},
      {"the same stroke in the t's box", 92, 150, Boxed::kInTheT, english, u"it \u2019twas"},
      {"the t's box on the stroke alone, the t touching the w", 92, 150, Boxed::kTheTOnTheStroke, english,
       u"it \u2019twas"},
      {"a stroke nearer the word before", 62, 150, Boxed::kApart, english, u"it twas"},
      {"a stroke as low as the small letters", 92, 162, Boxed::kApart, english, u"it twas"},
      {"a line read in French", 92, 150, Boxed::kApart, french, u"it twas"},
  };
  for (const auto& c : cases) {
    ElidedLine line(c.stroke_left, c.stroke_top, c.boxed == Boxed::kTheTOnTheStroke);
    if (c.boxed == Boxed::kInTheT) line.letters[2].box = Union(line.letters[2].box, line.ink[2].box);
    if (c.boxed == Boxed::kTheTOnTheStroke) {
      line.letters[2].box = line.ink[2].box;
      line.letters[3].box = line.ink[3].box;
    }
    ReadSingleQuotesLeftOut(line.letters, line.ink, c.alphabet);
    EXPECT_EQ(line.Codes(), c.expected) << c.what;
    if (line.letters.size() != 7) continue;
    EXPECT_EQ(line.letters[2].box, line.ink[2].box) << c.what;
    // The t and the w keep their own ink, cut at the t's bar where they touch.
    EXPECT_EQ(line.letters[3].box.left, 100) << c.what;
    EXPECT_GE(line.letters[3].box.right, 107) << c.what;
    EXPECT_LE(line.letters[3].box.right, 113) << c.what;
    EXPECT_EQ(line.letters[4].box.right, 140) << c.what;
  }
  // Before a word that is no elision the stroke is left as it is.
  ElidedLine twice(92);
  twice.letters[4].code = u'i';
  twice.letters[5].code = u'c';
  twice.letters.push_back({.code = u'e', .box = {176, 160, 190, 182}});
  ReadSingleQuotesLeftOut(twice.letters, twice.ink, english);
  EXPECT_EQ(twice.Codes(), u"it twice");
}

// A closing quote that ends the word before an elided one, "long.” ’Twas": the stroke in the space is still the
// apostrophe, and before another word it stays left out. The line's "it" ends in the quote.
TEST(QuotePairs, AStrokeBeforeAnElidedWordAfterAClosingQuoteIsItsApostrophe) {
  const Alphabet english{.languages = "eng"};
  for (const bool elided : {true, false}) {
    ElidedLine line(92);
    line.letters[1].code = u'\u201D';
    if (!elided) line.letters[4].code = u'i';
    ReadSingleQuotesLeftOut(line.letters, line.ink, english);
    EXPECT_EQ(line.Codes(), elided ? u"i\u201D \u2019twas" : u"i\u201D twis") << elided;
  }
}

// The apostrophe of "’Twas" read as a double quote or an asterisk before the capital: a mark on one narrow stroke
// hanging over the small letters, set close before the elided word, is the apostrophe where English is read; a mark on
// two strokes, one before another word, or one read in another language stays as it is.
TEST(QuotePairs, ADoubleQuoteAnAsteriskOrAnOpeningQuoteOfOneStrokeBeforeAnElidedWordIsItsApostrophe) {
  const Alphabet english{.languages = "eng"}, french{.languages = "fra"};
  const struct {
    char16_t mark;
    bool two_strokes;
    char16_t after_w;  // "Twas", or "Twice"
    const Alphabet& alphabet;
    char16_t expected;
  } cases[] = {
      {u'"', false, u'a', english, u'\u2019'},
      {u'*', false, u'a', english, u'\u2019'},
      {u'"', true, u'a', english, u'"'},
      {u'"', false, u'i', english, u'"'},
      {u'"', false, u'a', french, u'"'},
      {u'\u2018', false, u'a', english, u'\u2019'},
      {u'\u2018', false, u'i', english, u'\u2018'},
  };
  for (const auto& c : cases) {
    ElidedLine line(92);
    if (c.two_strokes) {
      line.ink.emplace_back();
      for (int y = 150; y < 161; ++y) line.ink.back().Add({y, 85, 90});
    }
    line.letters[2].code = u'T';
    line.letters[2].starts_word = false;
    line.letters[4].code = c.after_w;
    line.letters.insert(
        line.letters.begin() + 2,
        {.code = c.mark, .starts_word = true, .box = c.two_strokes ? RECT{85, 150, 97, 161} : line.ink[2].box});
    ReadApostrophesOfElidedWords(line.letters, line.ink, c.alphabet);
    EXPECT_EQ(line.letters[2].code, c.expected)
        << static_cast<int>(c.mark) << " " << c.two_strokes << " " << static_cast<int>(c.after_w);
  }
}

// At 200 dpi and in gray the apostrophe of "’Twas" touches the bar of the T, and the two are one blob; the recogniser
// read a double quote on the apostrophe's columns of it. Those columns, narrow and hanging over the small letters, are
// the apostrophe's stroke; before another word the mark stays as it is.
TEST(QuotePairs, AMarkReadOnAnApostropheThatTouchesItsTIsTheApostrophe) {
  const Alphabet english{.languages = "eng"};
  for (const char16_t after_w : {u'a', u'i'}) {
    ElidedLine line(92);
    for (const InkRun& run : line.ink[2].runs) line.ink[3].Add(run);
    for (int y = 152; y < 154; ++y) line.ink[3].Add({y, 97, 103});
    line.ink.erase(line.ink.begin() + 2);
    line.letters[2].code = u'T';
    line.letters[2].starts_word = false;
    line.letters[4].code = after_w;
    line.letters.insert(line.letters.begin() + 2, {.code = u'"', .starts_word = true, .box = {92, 150, 97, 161}});
    ReadApostrophesOfElidedWords(line.letters, line.ink, english);
    EXPECT_EQ(line.letters[2].code, after_w == u'a' ? u'\u2019' : u'"') << static_cast<int>(after_w);
  }
}

// The symbols of `text` as the recogniser gives them, each straight apostrophe with the curved one as its second
// reading.
std::vector<Symbol> SymbolsOf(std::u16string_view text) {
  std::vector<Symbol> symbols;
  bool starts = true;
  for (const char16_t c : text) {
    if (c == u' ') {
      starts = true;
      continue;
    }
    symbols.push_back({.code = c, .alternatives = c == u'\'' ? u"\u2019" : u"", .starts_word = starts});
    starts = false;
  }
  return symbols;
}

std::u16string CodesOf(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols)
    text += (symbol.starts_word && !text.empty() ? u" " : u"") + std::u16string(1, symbol.code);
  return text;
}

// The recogniser reads "Document's" as "Documents" beside "author's" on the same line. The stroke between two letters
// of a word that is a print of an apostrophe read in another word, hanging over the small letters, is that apostrophe
// in the form it was read in, left under no symbol, taken into the box of the letter before it, or kerned into the
// columns of the letter after it and taken into its box; a stroke of other size, or a speck down among the small
// letters, is none. Boxes on the page: "n's n?s", the small letters from row 160
// to the baseline at row 182.
TEST(QuotePairs, AnApostropheLeftOutOfAWordIsAPrintOfOneReadOnTheLine) {
  enum class Stroke { kFree, kInTheLettersBox, kKernedIntoTheNextLetter, kTaller, kLow, kNone };
  const struct {
    Stroke stroke;
    char16_t read;  // the form of the apostrophe read in the first word
    std::u16string_view expected;
  } cases[] = {
      {Stroke::kFree, u'\'', u"n's n's"},
      {Stroke::kFree, u'\u2019', u"n\u2019s n\u2019s"},
      {Stroke::kInTheLettersBox, u'\'', u"n's n's"},
      {Stroke::kKernedIntoTheNextLetter, u'\u2019', u"n\u2019s n\u2019s"},
      {Stroke::kTaller, u'\'', u"n's ns"},
      {Stroke::kLow, u'\'', u"n's ns"},
      {Stroke::kNone, u'\'', u"n's ns"},
  };
  const auto letter = [](int left) {
    Blob blob;
    for (int y = 160; y < 182; ++y) blob.Add({y, left, left + 16});
    return blob;
  };
  const auto stroke = [](int left, int top, int bottom) {
    Blob blob;
    for (int y = top; y < bottom; ++y) blob.Add({y, left, left + 4});
    return blob;
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink = {letter(10), stroke(30, 148, 158), letter(36), letter(70), letter(96)};
    if (c.stroke == Stroke::kFree || c.stroke == Stroke::kInTheLettersBox) ink.push_back(stroke(90, 148, 158));
    if (c.stroke == Stroke::kKernedIntoTheNextLetter) ink.push_back(stroke(94, 148, 158));
    if (c.stroke == Stroke::kTaller) ink.push_back(stroke(90, 140, 158));
    if (c.stroke == Stroke::kLow) ink.push_back(stroke(90, 170, 180));
    std::vector<Symbol> symbols = {{.code = u'n', .starts_word = true, .box = ink[0].box},
                                   {.code = c.read, .box = ink[1].box},
                                   {.code = u's', .box = ink[2].box},
                                   {.code = u'n', .starts_word = true, .box = ink[3].box},
                                   {.code = u's', .box = ink[4].box}};
    if (c.stroke == Stroke::kInTheLettersBox) symbols[3].box = Union(ink[3].box, ink[5].box);
    if (c.stroke == Stroke::kKernedIntoTheNextLetter) symbols[4].box = Union(ink[4].box, ink[5].box);
    ReadApostrophesLeftOutOfWords(symbols, ink, Alphabet{});
    EXPECT_EQ(ToUtf8(CodesOf(symbols)), ToUtf8(c.expected)) << static_cast<int>(c.stroke);
    if (symbols.size() == 6) {
      EXPECT_EQ(symbols[3].box, ink[3].box);
      EXPECT_EQ(symbols[4].box, ink[5].box);
      EXPECT_EQ(symbols[5].box, ink[4].box);
      EXPECT_FALSE(symbols[4].starts_word);
    }
  }
}

// The recogniser reads one apostrophe straight in "wasn't" and curved in "Clare’s". A page whose marks read mostly
// curved curves the straight apostrophes inside its words that were read so too; one that sets them straight keeps
// them, and a straight quote that is no apostrophe, or one without the curved reading, stays.
TEST(QuotePairs, StraightApostrophesInsideWordsTakeThePagesForm) {
  const struct {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"\u201CIt wasn't Clare\u2019s,\u201D she said.", u"\u201CIt wasn\u2019t Clare\u2019s,\u201D she said."},
      {u"\"It wasn't Clare's,\" she said.", u"\"It wasn't Clare's,\" she said."},
      {u"\u201CIt wasn't, 'tis not,\u201D she said, \u2018so.\u2019",
       u"\u201CIt wasn\u2019t, 'tis not,\u201D she said, \u2018so.\u2019"},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.text);
    FormsOfQuotes forms;
    forms.Add(symbols);
    if (forms.Curved()) ReadApostrophesInWordsCurved(symbols);
    EXPECT_EQ(ToUtf8(CodesOf(symbols)), ToUtf8(c.expected));
  }
  std::vector<Symbol> unsure = SymbolsOf(u"wasn't");
  unsure[4].alternatives.clear();
  ReadApostrophesInWordsCurved(unsure);
  EXPECT_EQ(unsure[4].code, u'\'');
}

// The recogniser reads most of the curved apostrophes of a page in a sans face at 200 dpi straight, and now and then
// a straight one curved. The page's ink tells: a curved apostrophe is as wide as the page's commas, a straight one
// about half as wide. Eight words with an apostrophe, read straight but for the last two, and five commas, each
// 4 pixels wide; a width of the apostrophes between those forms, or too few measured, leaves them as read, and so do
// double quotes read in the other form. An apostrophe that opens a word ("'tis") is no apostrophe inside one and
// stays.
TEST(QuotePairs, ApostrophesInsideWordsTakeTheFormThatTheirInkShows) {
  const auto page = [](int apostrophe_width, int words, std::u16string_view quoted) {
    std::u16string text(quoted);
    for (int i = 0; i < words; ++i) text += i + 2 >= words ? u"can\u2019t " : u"can't ";
    text += u"a, b, c, d, e, 'tis";
    std::vector<Symbol> symbols = SymbolsOf(text);
    int left = 0;
    for (Symbol& symbol : symbols) {
      const bool apostrophe = symbol.code == u'\'' || symbol.code == u'\u2019';
      const int width = symbol.code == u',' ? 4 : apostrophe ? apostrophe_width : 20;
      symbol.box = {left, 100, left + width, 110};
      left += width + 5;
    }
    return symbols;
  };
  const auto marks_of = [](std::span<const Symbol> symbols) {
    std::u16string marks;
    for (const Symbol& symbol : symbols) {
      if (symbol.code == u'\'' || symbol.code == u'\u2019') marks += symbol.code;
    }
    return ToUtf8(marks);
  };
  using Form = ApostrophesOfPage::Form;
  const std::u16string_view as_read = u"''''''\u2019\u2019'",
                            curved = u"\u2019\u2019\u2019\u2019\u2019\u2019\u2019\u2019'";
  const struct {
    int apostrophe_width, words;
    std::u16string_view quoted;
    Form form;
    std::u16string_view marks;
  } cases[] = {
      {4, 8, u"", Form::kCurved, curved},
      {4, 8, u"\u201Cso\u201D ", Form::kCurved, curved},
      {4, 8, u"\"so\" ", Form::kUnknown, as_read},
      {2, 8, u"", Form::kStraight, u"'''''''''"},
      {2, 8, u"\u201Cso\u201D ", Form::kUnknown, as_read},
      {3, 8, u"", Form::kUnknown, as_read},
      {4, 7, u"", Form::kUnknown, u"'''''\u2019\u2019'"},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = page(c.apostrophe_width, c.words, c.quoted);
    ApostrophesOfPage apostrophes;
    apostrophes.Add(symbols);
    EXPECT_EQ(apostrophes.FormByInk(), c.form) << c.apostrophe_width << " " << ToUtf8(c.quoted);
    WriteApostrophesInWordsInForm(symbols, apostrophes.FormByInk(), Alphabet{});
    EXPECT_EQ(marks_of(symbols), ToUtf8(c.marks)) << c.apostrophe_width << " " << ToUtf8(c.quoted);
  }
}

// A curved apostrophe is the comma's shape raised: its tail turns aside from its head as the comma's does. A straight
// one drawn as a wedge as wide as the commas, leaning as a prime does, is straight all the same; of a few marks, the
// comma's width and lean tell a curved one, but commas that stand upright, or a lean between the two, tell nothing,
// nor does a narrow mark. The slant is measured on the ink: the middle of the upper third of the rows against that of
// the lower third, in widths of the box.
TEST(QuotePairs, TheSlantOfTheInkTellsAWedgeFromTheCommasShape) {
  {
    std::vector<Symbol> symbols = SymbolsOf(u"d'a d'a b,");
    std::vector<Blob> ink(3);
    for (int y = 100; y < 109; ++y) {
      ink[0].Add({y, y < 103 ? 14 : y < 106 ? 12 : 10, y < 103 ? 18 : y < 106 ? 16 : 14});  // slant a half
      ink[1].Add({y, 40, 44});                                                              // upright: slant 0
      ink[2].Add({y, y < 103 ? 84 : y < 106 ? 83 : 82, y < 103 ? 88 : y < 106 ? 87 : 86});  // slant a third
    }
    symbols[1].box = ink[0].box;
    symbols[4].box = ink[1].box;
    symbols[7].box = ink[2].box;
    MeasureSlantsOfApostrophes(symbols, ink);
    EXPECT_DOUBLE_EQ(symbols[1].slant.value_or(-9), 4.0 / 8);
    EXPECT_DOUBLE_EQ(symbols[4].slant.value_or(-9), 0);
    EXPECT_DOUBLE_EQ(symbols[7].slant.value_or(-9), 2.0 / 6);
    EXPECT_FALSE(symbols[0].slant);
  }
  using Form = ApostrophesOfPage::Form;
  const struct {
    int apostrophe_width, apostrophe_height, words;
    double apostrophe_slant, comma_slant;
    Form form;
  } cases[] = {
      {4, 10, 8, 0.4, -0.1, Form::kStraight}, {3, 10, 8, 0.4, -0.1, Form::kStraight},
      {4, 10, 8, 0.2, 0.25, Form::kCurved},   {4, 12, 8, 0.45, 0.2, Form::kStraight},
      {4, 10, 8, 0.45, 0.2, Form::kCurved},   {3, 10, 8, 0.2, 0.25, Form::kUnknown},
      {4, 10, 3, 0.2, 0.25, Form::kCurved},   {4, 10, 3, 0.0, 0.05, Form::kUnknown},
      {4, 10, 3, 0.0, 0.25, Form::kUnknown},  {2, 10, 3, 0.0, 0.25, Form::kUnknown},
      {4, 10, 1, 0.2, 0.25, Form::kUnknown},  {2, 10, 8, 0.0, 0.25, Form::kStraight},
  };
  for (const auto& c : cases) {
    std::u16string text;
    for (int i = 0; i < c.words; ++i) text += u"can't ";
    text += u"a, b, c, d, e, f.";
    std::vector<Symbol> symbols = SymbolsOf(text);
    int left = 0;
    for (Symbol& symbol : symbols) {
      const bool apostrophe = symbol.code == u'\'';
      symbol.box = {left, 100,
                    left + (symbol.code == u',' ? 4
                            : apostrophe        ? c.apostrophe_width
                                                : 20),
                    100 + (apostrophe ? c.apostrophe_height : 10)};
      left = symbol.box.right + 5;
      if (apostrophe) symbol.slant = c.apostrophe_slant;
      if (symbol.code == u',') symbol.slant = c.comma_slant;
    }
    ApostrophesOfPage apostrophes;
    apostrophes.Add(symbols);
    EXPECT_EQ(apostrophes.FormByInk(), c.form) << c.apostrophe_width << " " << c.words << " " << c.apostrophe_slant;
  }
}

// A single quote read as the double one, "back?”" for "back?’": a double quote on one stroke of ink, of which the
// single quote was a likely reading, is the single one; one beside a second stroke of its own, one on two strokes run
// together, one without the single quote among its readings, or one set close after another quote stays as it is.
// Boxes on the page: a question mark, then the quote's stroke.
TEST(QuotePairs, ADoubleQuoteOnOneStrokeIsASingleOne) {
  const struct {
    int right;  // of the stroke: 5 pixels wide, or two run together
    bool second_stroke;
    std::u16string_view alternatives;
    char16_t before;
    char16_t expected;
  } cases[] = {
      {125, false, u"\u2019?", u'?', u'\u2019'},     {125, true, u"\u2019?", u'?', u'\u201D'},
      {132, false, u"\u2019?", u'?', u'\u201D'},     {125, false, u"?", u'?', u'\u201D'},
      {125, false, u"\u2019", u'\u2019', u'\u201D'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(2);
    for (int y = 150; y < 170; ++y) ink[0].Add({y, 100, 112});
    for (int y = 150; y < 159; ++y) ink[1].Add({y, 120, c.right});
    if (c.second_stroke) {
      ink.emplace_back();
      for (int y = 150; y < 159; ++y) ink[2].Add({y, 127, 132});
    }
    std::vector<Symbol> symbols = {
        {.code = c.before, .box = ink[0].box},
        {.code = u'\u201D', .alternatives = std::u16string(c.alternatives), .box = ink[1].box}};
    ReadSingleQuotesReadAsDouble(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << c.right << " " << c.second_stroke << " " << static_cast<int>(c.before);
  }
}

// The apostrophe of "’Twas" whose thin tail binarizing broke off its head, read as a double quote: the two pieces one
// over the other are one stroke, turned as its heavier half shows, whatever the recogniser thought of; two pieces side
// by side are the two strokes of the double quote. Boxes on the page: the quote's pieces, then a T.
TEST(QuotePairs, ADoubleQuoteOnTheBrokenPiecesOfOneStrokeIsASingleOne) {
  const struct {
    const char* what;
    RECT head, tail;
    char16_t expected;
  } cases[] = {
      {"the tail under the head", {120, 150, 126, 155}, {121, 157, 124, 161}, u'\u2019'},
      {"the head under the tail", {121, 150, 124, 154}, {120, 156, 126, 161}, u'\u2018'},
      {"side by side", {120, 150, 125, 159}, {127, 150, 132, 159}, u'\u201C'},
      {"far apart", {120, 150, 126, 155}, {121, 168, 124, 172}, u'\u201C'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(3);
    for (const auto& [blob, box] : {std::pair{0, c.head}, std::pair{1, c.tail}}) {
      for (int y = box.top; y < box.bottom; ++y) ink[blob].Add({y, box.left, box.right});
    }
    for (int y = 150; y < 180; ++y) ink[2].Add({y, 136, 156});
    std::vector<Symbol> symbols = {{.code = u'\u201C', .starts_word = true, .box = Union(ink[0].box, ink[1].box)},
                                   {.code = u'T', .box = ink[2].box}};
    ReadSingleQuotesReadAsDouble(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.what;
  }
}

// An opening double quote read as an asterisk, "* Long": two strokes of 5 by 9 pixels side by side make the quote;
// a star of one blob, a mark whose likeliest other reading is no quote, or one inside a word stays an asterisk.
TEST(QuotePairs, AnAsteriskOfTwoStrokesThatOpensAWordIsADoubleQuote) {
  const struct {
    int strokes;
    char16_t other;
    bool starts_word;
    char16_t expected;
  } cases[] = {
      {2, u'\u201C', true, u'\u201C'},
      {1, u'\u201C', true, u'*'},  // a star is one blob
      {2, u'+', true, u'*'},
      {2, u'\u201C', false, u'*'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink(3);
    for (int y = 150; y < 159; ++y) {
      if (c.strokes == 2) {
        ink[0].Add({y, 124, 129});
        ink[1].Add({y, 132, 137});
      } else {
        ink[0].Add({y, 124, 137});
      }
    }
    for (int y = 150; y < 182; ++y) ink[2].Add({y, 150, 180});
    if (c.strokes == 1) ink.erase(ink.begin() + 1);
    std::vector<Symbol> symbols = {
        {.code = u'*', .alternatives = {c.other}, .starts_word = c.starts_word, .box = {124, 150, 137, 159}},
        {.code = u'L', .starts_word = true, .box = ink.back().box}};
    ReadOpeningQuotesReadAsAsterisks(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[0].code, c.expected) << c.strokes << " " << c.starts_word;
    if (c.expected == u'\u201C') {
      EXPECT_EQ(symbols[0].alternatives, u"*");
    }
  }
}

// The recogniser reads a quote in the white before the first ink of a line, where there is none, and now and then a
// full stop or a comma in the white before the first ink or after the last; the marks on the ink, and anything else it
// reads beside it, stay. The word that the dropped marks began keeps its start.
TEST(StrayQuotes, MarksReadBesideTheInkAreDropped) {
  const RECT ink = {162, 383, 1742, 425};
  const auto symbol = [](char16_t code, int centre, bool starts_word = false) {
    return Symbol{.code = code, .starts_word = starts_word, .rough_centre = centre};
  };
  std::vector<Symbol> symbols = {
      symbol(u'.', 155, true),      symbol(u'\u2018', 159), symbol(u'д', 172),  symbol(u'о', 196),
      symbol(u'\u201C', 700, true), symbol(u'в', 712),      symbol(u'.', 1741), symbol(u'\u2019', 1745),
      symbol(u'-', 1750),           symbol(u',', 1742),     symbol(u'.', 1748)};
  DropMarksBesideInk(symbols, ink);
  std::u16string codes;
  for (const Symbol& kept : symbols) codes += kept.code;
  EXPECT_EQ(codes, u"до\u201Cв.-");
  EXPECT_TRUE(symbols.front().starts_word);
}

// Shown the entry of a table's cell alone, the recogniser reads a mark at the column of its first or last letter,
// within the letter's blob; a mark printed beside the letter has a blob of its own, or stands further off, and stays.
// Blobs of a line of size 20: "1" at 100-106, "0" at 110-118, ")" at 121-124.
TEST(StrayQuotes, MarksReadOnTheEndLettersOwnInkAreDropped) {
  std::vector<Blob> blobs(3);
  blobs[0].box = {100, 50, 106, 70};
  blobs[1].box = {110, 55, 118, 70};
  blobs[2].box = {121, 50, 124, 74};
  TextLine line;
  line.size = 20;
  Stretch stretch;
  for (const Blob& blob : blobs) stretch.blobs.push_back(&blob);
  const auto symbol = [](char16_t code, int centre, bool starts_word = false) {
    return Symbol{.code = code, .starts_word = starts_word, .rough_centre = centre};
  };
  const struct {
    std::vector<Symbol> read;
    std::u16string expected;
  } cases[] = {
      {{symbol(u'(', 101, true), symbol(u'1', 102), symbol(u'0', 114)}, u"10"},
      {{symbol(u'\u2018', 102, true), symbol(u'1', 103), symbol(u'0', 114)}, u"10"},
      {{symbol(u'1', 102, true), symbol(u'0', 114), symbol(u'.', 115)}, u"10"},
      {{symbol(u'(', 98, true), symbol(u'1', 103), symbol(u'0', 114), symbol(u',', 114)}, u"(10"},
      {{symbol(u'(', 101, true), symbol(u'1', 104), symbol(u'0', 114)}, u"(10"},
      {{symbol(u'1', 102, true), symbol(u'0', 114), symbol(u')', 122)}, u"10)"},
      {{symbol(u'(', 102, true), symbol(u'.', 102)}, u"(."},
      {{symbol(u'1', 102, true)}, u"1"},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> read = c.read;
    DropMarksWithoutInkAtEnds(read, stretch, line);
    std::u16string codes;
    for (const Symbol& kept : read) codes += kept.code;
    EXPECT_EQ(codes, c.expected) << ToUtf8(codes);
    if (!read.empty()) {
      EXPECT_TRUE(read.front().starts_word);
    }
  }
}

// The recogniser places each letter that it read by the ink where it read it; a quote that opens or closes a line
// stands at the edge of the line's ink, beside the white framed around it, and stays.
TEST(StrayQuotes, QuotesThatOpenAndCloseALineStay) {
  const test::StartedLibrary library;
  const std::vector<std::string> lines = {"\u201CWe shall go on to the end,\u201D", "\u2018Not the sea,\u2019 he said.",
                                          "\u201CAnd the hills beyond the river.\u201D",
                                          "\u201CThe tide is out,\u201D"};
  const std::u16string text = ReadLines(lines);
  for (const std::string& line : lines) EXPECT_NE(text.find(ToUtf16(line)), text.npos) << ToUtf8(text);
}

// The broken-off serif of a T's bar read as an opening quote touches the T, or nearly; a quotation mark
// stands apart from its word. Boxes on the page, at an x-height of 22 pixels.
TEST(StrayQuotes, TheBrokenSerifOfATIsNoQuote) {
  const struct {
    char16_t mark, letter;
    int gap;  // pixels from the mark's ink to the letter's
    bool starts_word;
    bool kept;
    bool mark_starts_word = true;
  } cases[] = {
      {u'\u2018', u'T', 2, false, false}, {u'\u2018', u'T', -2, false, false},  {u'\'', u'T', 0, false, false},
      {u'\u201C', u'Т', 1, false, false}, {u'\u2018', u'T', 6, false, true},    {u'\u201C', u'T', 5, false, true},
      {u'\u201C', u'W', 1, false, true},  {u'\u2018', u't', 1, false, true},    {u'\u2018', u'T', 1, true, true},
      {u'\u2019', u'T', 1, false, true},  {u'\'', u'T', 0, false, true, false},  // the apostrophe of "O'Toole"
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {
        {.code = u'a', .starts_word = true, .box = {100, 160, 120, 182}},
        {.code = c.mark, .starts_word = c.mark_starts_word, .box = {140, 150, 146, 161}},
        {.code = c.letter, .starts_word = c.starts_word, .box = {146 + c.gap, 150, 170 + c.gap, 182}},
        {.code = u'h', .box = {172 + c.gap, 150, 190 + c.gap, 182}},
    };
    DropSerifsReadAsQuotes(symbols, 22);
    std::u16string codes;
    for (const Symbol& kept : symbols) codes += kept.code;
    EXPECT_EQ(codes.size(), c.kept ? 4u : 3u) << ToUtf8(codes) << " " << c.gap;
    if (!c.kept) {
      EXPECT_TRUE(symbols[1].starts_word);
    }
  }
}

// The apostrophe of "’Twas" or "’Tis" stands as close to its T as a serif broken off the bar, and stays, in the
// plain form and as a single quote; before another word of a T such a stroke is the serif's piece.
TEST(StrayQuotes, TheApostropheOfAnElidedWordIsNoSerif) {
  const struct {
    char16_t mark;
    std::u16string_view word;
    bool kept;
  } cases[] = {{u'\'', u"Twas", true}, {u'\u2018', u"Tis", true}, {u'\'', u"Twere", true}, {u'\'', u"The", false}};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {
        {.code = u'a', .starts_word = true, .box = {100, 160, 120, 182}},
        {.code = c.mark, .starts_word = true, .box = {140, 150, 146, 161}},
    };
    for (size_t i = 0; i < c.word.size(); ++i) {
      const int left = 147 + 20 * static_cast<int>(i);
      symbols.push_back({.code = c.word[i], .box = {left, 150, left + 18, 182}});
    }
    DropSerifsReadAsQuotes(symbols, 22);
    EXPECT_EQ(symbols.size(), c.word.size() + (c.kept ? 2 : 1)) << ToUtf8(std::u16string(c.word));
  }
}

// The double quote of a narrow face is no wider than a serif's piece, but it is two strokes, where the piece is one.
TEST(StrayQuotes, ANarrowDoubleQuoteOfTwoStrokesStays) {
  const auto stroke = [](int left) {
    Blob blob;
    for (int y = 150; y < 158; ++y) blob.Add({y, left, left + 2});
    return blob;
  };
  for (const bool two : {true, false}) {
    std::vector<Blob> ink = {stroke(140)};
    if (two) ink.push_back(stroke(144));
    std::vector<Symbol> symbols = {
        {.code = u'\u201C', .starts_word = true, .box = {140, 150, 146, 158}},
        {.code = u'T', .box = {147, 150, 170, 182}},
    };
    DropSerifsReadAsQuotes(symbols, 22, ink);
    EXPECT_EQ(symbols.size(), two ? 2u : 1u) << two;
  }
}

// A capital 19 rows high on a baseline at row 734, opening a table's cell: the recogniser read a quote before it and
// the alignment gave the quote the letter's left columns, as tall as the letter. That quote goes, and the letter takes
// its columns back; a quote that touches its letter keeps its few rows at the top, and one of its own ink stays.
TEST(StrayQuotes, AQuoteCutFromItsLettersBlobGoes) {
  const Blob letter = SolidBlob({121, 715, 133, 734});
  const struct {
    const char* what;
    std::vector<Blob> ink;
    RECT quote;
    bool kept;
  } cases[] = {
      {"the letter's left columns", {letter}, {121, 715, 125, 733}, false},
      {"a quote that touches the letter", {SolidBlob({116, 715, 133, 720})}, {116, 715, 120, 720}, true},
      {"a quote of its own ink", {SolidBlob({115, 715, 119, 733}), letter}, {115, 715, 119, 733}, true},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = u'\u2018', .starts_word = true, .box = c.quote},
                                   {.code = u'S', .box = {c.quote.right, 715, 133, 734}},
                                   {.code = u'u', .box = {135, 722, 145, 734}}};
    DropQuotesCutFromTheirLetters(symbols, c.ink);
    ASSERT_EQ(symbols.size(), c.kept ? 3u : 2u) << c.what;
    if (!c.kept) {
      EXPECT_TRUE(symbols[0].starts_word);
      EXPECT_EQ(symbols[0].box, (RECT{121, 715, 133, 734}));
    }
  }
}

// Shown a character of level strokes after the white between two cells of a Chinese table row, the recogniser read a
// quote on its strokes or on those of the character before ("三月五日”二楼"), or on the left half of a character that
// it cut in two ("”数学"): such a quote has no ink of its own and goes, its word's start passing to the character after
// it. A quote of its own strokes beside a Han character, and a quote read on the ink of a Latin letter, stay.
TEST(StrayQuotes, AQuoteReadOnTheStrokesOfAHanCharacterGoes) {
  const auto ink_of = [](std::initializer_list<RECT> boxes) {
    std::vector<Blob> ink;
    for (const RECT& box : boxes) ink.push_back(SolidBlob(box));
    return ink;
  };
  const std::vector<Blob> three = ink_of({{822, 640, 868, 646}, {826, 655, 864, 660}, {822, 668, 868, 674}});
  const std::vector<Blob> sun = ink_of({{707, 635, 734, 677}});
  std::vector<Blob> quoted = three;
  quoted.push_back(SolidBlob({790, 637, 796, 648}));
  quoted.push_back(SolidBlob({799, 637, 805, 648}));
  const struct {
    const char* what;
    std::vector<Blob> ink;
    std::vector<Symbol> read;
    std::u16string kept;
  } cases[] = {
      {"on the top stroke of the character after it",
       three,
       {{.code = u'\u201C', .starts_word = true, .box = {822, 640, 841, 674}},
        {.code = u'\u4E09', .box = {841, 640, 868, 674}}},
       u"\u4E09"},
      {"on the right of the character before it",
       sun,
       {{.code = u'\u65E5', .starts_word = true, .box = {707, 635, 722, 677}},
        {.code = u'\u201D', .box = {722, 635, 734, 677}}},
       u"\u65E5"},
      {"on the left half of a character that it cut in two, over dots that the character's stroke sweeps round",
       ink_of({{562, 575, 616, 629}, {566, 576, 572, 585}, {581, 576, 588, 585}}),
       {{.code = u'\u201D', .starts_word = true, .box = {562, 575, 591, 629}},
        {.code = u'\u6570', .box = {591, 575, 616, 627}}},
       u"\u6570"},
      {"of its own strokes",
       quoted,
       {{.code = u'\u201C', .starts_word = true, .box = {790, 637, 805, 648}},
        {.code = u'\u4E09', .box = {822, 640, 868, 674}}},
       u"\u201C\u4E09"},
      {"on a Latin letter",
       ink_of({{100, 150, 130, 182}}),
       {{.code = u'\u2018', .starts_word = true, .box = {100, 150, 108, 182}},
        {.code = u'T', .box = {108, 150, 130, 182}}},
       u"\u2018T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Symbol> symbols = c.read;
    EXPECT_EQ(DropQuotesReadOnAsianCharacters(symbols, c.ink), c.kept.size() < c.read.size());
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(ToUtf8(codes), ToUtf8(c.kept));
    EXPECT_TRUE(symbols.front().starts_word);
  }
}

// Letters 36 rows high, drawn as rows of ink, read as T: a T's bar over its stem, and its foot serifs; a serifed I,
// whose serifs at the foot are as wide as at the top; a sans I, a stem alone.
TEST(SerifedI, ATStandingOnFeetAsWideAsItsTopIsAnI) {
  const auto letter = [](int top_width, int stem_width, int foot_width) {
    Blob blob;
    constexpr int kLeft = 100, kWidth = 30, kTop = 100, kHeight = 36, kSerif = 4;
    const auto row = [&](int y, int width) {
      blob.Add({y, kLeft + (kWidth - width) / 2, kLeft + (kWidth + width) / 2});
    };
    for (int y = kTop; y < kTop + kHeight; ++y) {
      row(y, y < kTop + kSerif ? top_width : y >= kTop + kHeight - kSerif ? foot_width : stem_width);
    }
    return blob;
  };
  const struct {
    const char* what;
    Blob ink;
    char16_t expected;
  } cases[] = {
      {"a T with foot serifs", letter(30, 6, 14), u'T'},
      {"a sans T", letter(28, 4, 4), u'T'},
      {"a narrow T", letter(22, 4, 4), u'T'},
      {"a T whose bar broke off: a stem on foot serifs", letter(6, 6, 14), u'T'},
      {"a T of wide foot serifs: its bar is as wide as it is high", letter(30, 6, 26), u'T'},
      {"a serifed I", letter(18, 6, 18), u'I'},
      {"a serifed I, its foot a little narrower", letter(18, 6, 15), u'I'},
      {"a sans I", letter(5, 5, 5), u'I'},
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = u'T', .starts_word = true, .box = c.ink.box}};
    ReadSerifedIsReadAsT(symbols, std::span(&c.ink, 1));
    EXPECT_EQ(symbols[0].code, c.expected) << c.what;
  }
  // A T boxed on its stem alone, the arms of its bar broken off it on both sides, stays; a stem with a quotation mark
  // before it is an I.
  const Blob stem = letter(6, 6, 6);
  const auto piece = [](int left, int right) {
    Blob blob;
    for (int y = 100; y < 104; ++y) blob.Add({y, left, right});
    return blob;
  };
  const struct {
    std::vector<Blob> beside;
    char16_t expected;
  } stems[] = {
      {{}, u'I'},
      {{piece(100, 108), piece(118, 126)}, u'T'},  // the arms, 4 pixels off
      {{piece(96, 104)}, u'I'},                    // a quote
  };
  for (const auto& c : stems) {
    std::vector<Blob> ink = c.beside;
    ink.push_back(stem);
    std::vector<Symbol> symbols = {{.code = u'T', .starts_word = true, .box = stem.box}};
    ReadSerifedIsReadAsT(symbols, ink);
    EXPECT_EQ(symbols[0].code, c.expected) << c.beside.size();
  }
  // The o of a kerned "To" and the i of "Ti" under the bar are other letters' ink.
  Blob o, i;
  for (int y = 115; y < 136; ++y) o.Add({y, 122, 140});
  for (int y = 118; y < 136; ++y) i.Add({y, 122, 128});
  for (const Blob& under : {o, i}) {
    const std::vector<Blob> ink = {letter(26, 6, 16), under};
    std::vector<Symbol> symbols = {{.code = u'T', .starts_word = true, .box = {102, 100, 128, 136}}};
    ReadSerifedIsReadAsT(symbols, ink);
    EXPECT_EQ(symbols[0].code, u'T') << Width(under.box);
  }
}

// A capital I alone between words, "weather.” I do", read as the figure one: its serifs reach right of its stem at the
// top, where a one's flag reaches left alone. A one of a number, one after a figure or one before no word of letters
// stays. Boxes on the page: the letter, 9 by 32 pixels, its stem 4 wide, then a d.
TEST(QuotePairs, ALoneOneWhoseTopReachesBothWaysIsACapitalI) {
  const auto letter = [](int top_left, int top_right) {
    Blob blob;
    for (int y = 100; y < 132; ++y) {
      const bool top = y < 104, foot = y >= 128;
      blob.Add({y, top ? 103 - top_left : foot ? 100 : 103, top ? 107 + top_right : foot ? 110 : 107});
    }
    return blob;
  };
  const struct {
    const char* what;
    Blob ink;
    char16_t before, after;
    char16_t expected;
  } cases[] = {
      {"a serifed I", letter(3, 3), u'.', u'd', u'I'},
      {"an I whose right serif is the shorter", letter(3, 2), u'.', u'd', u'I'},
      {"a one with its flag", letter(3, 0), u'.', u'd', u'1'},
      {"a bare stem", letter(0, 0), u'.', u'd', u'1'},
      {"after a figure", letter(3, 3), u'2', u'd', u'1'},
      {"before a figure", letter(3, 3), u'.', u'9', u'1'},
  };
  for (const auto& c : cases) {
    std::vector<Blob> ink = {c.ink};
    std::vector<Symbol> symbols = {{.code = c.before, .starts_word = true, .box = {80, 128, 85, 132}},
                                   {.code = u'1', .starts_word = true, .box = c.ink.box},
                                   {.code = c.after, .starts_word = true, .box = {130, 100, 150, 132}}};
    ReadCapitalIsReadAsOne(symbols, ink, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << c.what;
  }
}

// An "l" read over ink 36 rows high: two stems 5 wide apart are "ll"; one stem, stems that touch, or stems with other
// ink between them stay one letter.
TEST(DoubledStems, AnLOverTwoStemsIsTwo) {
  const auto stem = [](int left, int width = 5, int top = 100) { return SolidBlob({left, top, left + width, 136}); };
  const struct {
    const char* what;
    std::vector<Blob> ink;
    std::string expected;
  } cases[] = {
      {"two stems", {stem(100), stem(108)}, "I'll"},
      {"one stem", {stem(100)}, "I'l"},
      {"stems that touch", {stem(100), stem(105)}, "I'l"},
      {"a short stem beside a tall one", {stem(100), stem(108, 5, 120)}, "I'l"},
      {"a bar between the stems", {stem(100), stem(108), SolidBlob({105, 116, 108, 119})}, "I'l"},
  };
  for (const auto& c : cases) {
    RECT box{};
    for (const Blob& blob : c.ink) box = Union(box, blob.box);
    std::vector<Symbol> symbols = {{.code = u'I', .starts_word = true, .box = {80, 100, 85, 136}},
                                   {.code = u'\'', .box = {88, 100, 90, 106}},
                                   {.code = u'l', .box = box}};
    ReadDoubledStemsReadAsOne(symbols, c.ink);
    std::u16string text;
    for (const Symbol& symbol : symbols) text += symbol.code;
    EXPECT_EQ(ToUtf8(text), c.expected) << c.what;
    if (symbols.size() == 4) {
      EXPECT_EQ(symbols[2].box, c.ink[0].box);
      EXPECT_EQ(symbols[3].box, c.ink[1].box);
      EXPECT_FALSE(symbols[3].starts_word);
    }
  }
}

// A little farther off, the mark's shape decides: the piece of a serif hangs from the bar, heavy at the top, where a
// quotation mark, a comma turned over, has its weight at the foot. Rows of ink from the top of the mark down, as in a
// scanned book's worn T and its own opening quote, 4 pixels from the T at an x-height of 22.
TEST(StrayQuotes, AFartherPieceHeavyAtTheTopIsASerif) {
  const struct {
    std::vector<int> row_widths;
    bool kept;
  } cases[] = {{{9, 8, 6, 4, 4, 3, 1}, false},
               {{1, 6, 7, 4, 5, 4, 4, 2, 3, 3, 2}, false},
               {{3, 3, 3, 4, 5, 6, 5}, true},
               {{2, 3, 3, 5, 5, 5, 4, 3}, true}};
  for (const auto& c : cases) {
    const int rows = static_cast<int>(c.row_widths.size());
    Blob piece;
    for (int y = 0; y < rows; ++y) piece.Add({150 + y, 146 - c.row_widths[y], 146});
    std::vector<Symbol> symbols = {
        {.code = u'\u2018', .starts_word = true, .box = {137, 150, 146, 150 + rows}},
        {.code = u'T', .box = {150, 150, 170, 182}},
    };
    DropSerifsReadAsQuotes(symbols, 22, std::span(&piece, 1));
    EXPECT_EQ(symbols.size(), c.kept ? 2u : 1u) << c.row_widths.front();
  }
}

// Some faces kern an opening quote up to a T, within a pixel of its bar, where a broken serif stands: the mark's shape
// tells them apart. Rows of ink from the top of the mark down, each its first column and its width, one pixel from the
// T at an x-height of 22: the single and the double quote of Charter drawn at 300 dpi, their tails thin at the top and
// their balls wide at the foot; the spur of a T's bar that the recogniser cut off, heavier below but a thin stroke;
// a serif's piece heavy at the top; and a quote whose ink runs on into the T.
TEST(StrayQuotes, AQuoteKernedUpToATIsKeptByItsShape) {
  struct Row {
    int left, width;
  };
  const struct {
    const char* name;
    std::vector<Row> rows;
    bool runs_into_the_t = false;
    bool kept;
  } cases[] = {
      {"a single quote",
       {{3, 2}, {2, 3}, {2, 2}, {1, 2}, {0, 3}, {0, 3}, {0, 2}, {0, 2}, {0, 6}, {0, 6}, {0, 6}, {1, 4}},
       false,
       true},
      {"a double quote of strokes run together",
       {{4, 3}, {3, 5}, {2, 6}, {2, 6}, {1, 7}, {1, 7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 6}},
       false,
       true},
      {"the spur of a T's bar",
       {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {1, 4}, {1, 4}, {0, 5}, {0, 4}, {0, 4}, {0, 3}, {0, 2}, {1, 1}},
       false,
       false},
      {"a serif's piece heavy at the top", {{0, 7}, {0, 7}, {1, 5}, {2, 3}, {3, 2}, {3, 2}, {4, 1}}, false, false},
      {"a quote whose ink runs into the T",
       {{3, 2}, {2, 3}, {2, 2}, {1, 2}, {0, 3}, {0, 3}, {0, 2}, {0, 2}, {0, 6}, {0, 6}, {0, 6}, {1, 4}},
       true,
       false},
  };
  constexpr int kLeft = 130, kTop = 150, kLetterLeft = 140;
  for (const auto& c : cases) {
    Blob mark;
    int right = kLeft;
    for (size_t y = 0; y < c.rows.size(); ++y) {
      const int left = kLeft + c.rows[y].left, end = left + c.rows[y].width;
      // Run into the T, the mark's ink reaches on along the bar to the letter and past its middle.
      mark.Add({kTop + static_cast<int>(y), left, c.runs_into_the_t && y < 3 ? kLetterLeft + 20 : end});
      right = std::max(right, end);
    }
    const int bottom = kTop + static_cast<int>(c.rows.size());
    std::vector<Symbol> symbols = {
        {.code = u'\u2018', .starts_word = true, .box = {kLeft, kTop, right, bottom}},
        {.code = u'T', .box = {right + 1, kTop, right + 25, kTop + 32}},
    };
    DropSerifsReadAsQuotes(symbols, 22, std::span(&mark, 1));
    EXPECT_EQ(symbols.size(), c.kept ? 2u : 1u) << c.name;
  }
}

// A mark drawn row by row from `top`, each row its offset from `left` and its width.
Blob MarkOfRows(int left, int top, std::initializer_list<std::pair<int, int>> rows) {
  Blob mark;
  int y = top;
  for (const auto& [offset, width] : rows) mark.Add({y++, left + offset, left + offset + width});
  return mark;
}

// An s 22 rows high with its mark below: a cedilla hanging from its foot, a comma standing apart, narrow, tapering into
// its tail or slanting down to the left, or a hook standing apart about as wide as it is high, which may be either.
TEST(MarksBelow, ACommaStandsApartAndACedillaHangsFromTheFoot) {
  const RECT body = {100, 100, 120, 122};
  const Blob s = SolidBlob(body);
  const struct {
    const char* what;
    std::vector<Blob> ink;
    char16_t read, expected;
  } cases[] = {
      {"a comma apart, read as a cedilla", {s, SolidBlob({108, 124, 112, 131})}, u'\u015F', u'\u0219'},
      {"a comma apart, read as one", {s, SolidBlob({108, 124, 112, 131})}, u'\u0219', u'\u0219'},
      {"a cedilla on the foot, read as a comma", {SolidBlob({100, 100, 120, 131})}, u'\u0219', u'\u015F'},
      {"a wide hook apart stays as read", {s, SolidBlob({106, 124, 114, 131})}, u'\u0219', u'\u0219'},
      {"nor is the other reading changed", {s, SolidBlob({106, 124, 114, 131})}, u'\u015F', u'\u015F'},
      {"a short round comma apart, tapering into its tail",
       {s, MarkOfRows(106, 124, {{2, 2}, {1, 5}, {0, 6}, {0, 6}, {1, 5}, {4, 2}, {4, 1}})},
       u'\u015F',
       u'\u0219'},
      {"a straight stroke apart, slanting down to the left",
       {s, MarkOfRows(106, 124, {{3, 3}, {3, 3}, {2, 3}, {1, 3}, {1, 3}, {0, 3}})},
       u'\u015F',
       u'\u0219'},
      {"but not one slanting down to the right",
       {s, MarkOfRows(106, 124, {{0, 3}, {0, 3}, {1, 3}, {2, 3}, {2, 3}, {3, 3}})},
       u'\u015F',
       u'\u015F'},
  };
  Alphabet romanian;
  romanian.characters = u"st\u015F\u0163\u0219\u021B";
  std::ranges::sort(romanian.characters);
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = c.read, .starts_word = true}};
    symbols[0].box = body;
    for (const Blob& blob : c.ink) symbols[0].box = Union(symbols[0].box, blob.box);
    symbols[0].body = c.ink.size() > 1 ? body : symbols[0].box;
    ReadCommasBelowAndCedillasByTheirInk(symbols, c.ink, romanian);
    EXPECT_EQ(symbols[0].code, c.expected) << c.what;
  }
  // A language that has one form alone keeps what was read: Turkish writes its s with a cedilla.
  Alphabet turkish;
  turkish.characters = u"s\u015F";
  std::vector<Symbol> symbols = {{.code = u'\u015F', .box = {100, 100, 120, 131}, .body = body}};
  const std::vector<Blob> ink = {s, SolidBlob({108, 124, 112, 131})};
  ReadCommasBelowAndCedillasByTheirInk(symbols, ink, turkish);
  EXPECT_EQ(symbols[0].code, u'\u015F');
}

// A page of s letters 22 rows high, each with its mark below: standing clear of the letter by `gap` rows, narrow as a
// comma or wide, or hanging from its foot (gap 0). The letters hanging are read as the page prints its marks.
TEST(MarksBelow, ACommaRunIntoItsLetterIsReadAsThePagePrintsItsMarks) {
  struct Mark {
    int gap;
    bool narrow;
  };
  const auto page_reads = [](std::initializer_list<Mark> marks) {
    Alphabet romanian;
    romanian.characters = u"s\u015F\u0219";
    std::ranges::sort(romanian.characters);
    std::vector<Blob> ink;
    std::vector<Symbol> symbols;
    int left = 100;
    for (const Mark& mark : marks) {
      const RECT body = {left, 100, left + 20, 122};
      const RECT below = {left + (mark.narrow ? 8 : 6), 122 + mark.gap, left + (mark.narrow ? 12 : 14), 131};
      if (mark.gap > 0) {
        ink.push_back(SolidBlob(body));
        ink.push_back(SolidBlob(below));
      } else {
        ink.push_back(SolidBlob(Union(body, below)));
      }
      symbols.push_back({.code = u'\u0219', .starts_word = true, .box = Union(body, below)});
      symbols.back().body = mark.gap > 0 ? body : symbols.back().box;
      left += 30;
    }
    ReadCommasBelowAndCedillasByTheirInk(symbols, ink, romanian);
    MarksBelowOfPage page;
    page.Add(symbols);
    if (page.PrintsCommas()) ReadCommasRunIntoTheirLetters(symbols);
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    return ToUtf8(codes);
  };
  // Two commas clear of their letters show that the page prints them: the one run into its letter is a comma too.
  EXPECT_EQ(page_reads({{2, true}, {3, true}, {0, true}}), "șșș");
  // One alone shows nothing, and the mark hanging is a cedilla.
  EXPECT_EQ(page_reads({{2, true}, {0, true}}), "șş");
  // A narrow mark a row below its letter may be the curl of a cedilla cut from its stem, and shows nothing either.
  EXPECT_EQ(page_reads({{1, true}, {1, true}, {0, true}}), "șșş");
  // Wide marks clear of their letters beside the commas leave the page's form unknown.
  EXPECT_EQ(page_reads({{2, true}, {2, true}, {2, false}, {0, true}}), "șșșş");
}

}  // namespace
}  // namespace velmora::reader
