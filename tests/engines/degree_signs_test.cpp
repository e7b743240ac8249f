// Degree signs that the recogniser read as other marks, told by the figure before them and the scale after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "geometry/rect.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"

namespace velmora::reader {
namespace {

// A line of capitals and figures standing on a baseline at row 130, 30 pixels high; a figure, then the mark read, then
// the scale's letter.
TEST(DegreeSigns, AMarkReadBetweenAFigureAndTheLetterOfAScaleIsADegreeSign) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
  line.size = 30;
  constexpr RECT kRaised = {122, 100, 132, 110}, kOnTheBaseline = {122, 114, 136, 130};
  const struct {
    char16_t mark;
    RECT box;
    bool starts_word;  // "7 *C", the degree sign set a space after its figure
    char16_t scale;
    char16_t after;  // what follows the scale's letter in its word; 0 for nothing
    char16_t expected;
  } cases[] = {
      {u'*', kRaised, false, u'C', 0, u'\u00B0'},    {u'"', kRaised, true, u'C', 0, u'\u00B0'},
      {u'%', kRaised, false, u'F', u'.', u'\u00B0'}, {u'\u201D', kRaised, true, u'C', u',', u'\u00B0'},
      {u'*', kRaised, false, u'D', 0, u'*'},         // no scale
      {u'"', kRaised, true, u'C', u'a', u'"'},       // a word that opens with C
      {u'%', kOnTheBaseline, false, u'C', 0, u'%'},  // a mark as tall as the figures
  };
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = {{.code = u'7', .starts_word = true, .box = {100, 100, 118, 130}},
                                   {.code = c.mark, .starts_word = c.starts_word, .box = c.box},
                                   {.code = c.scale, .starts_word = false, .box = {140, 100, 158, 130}}};
    if (c.after != 0) symbols.push_back({.code = c.after, .starts_word = false, .box = {160, 100, 170, 130}});
    ReadDegreeSignsBeforeScales(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << static_cast<char>(c.mark) << static_cast<char>(c.scale);
  }
  // A zone whose alphabet holds no degree sign keeps the mark.
  std::vector<Symbol> symbols = {{.code = u'7', .starts_word = true, .box = {100, 100, 118, 130}},
                                 {.code = u'*', .box = kRaised},
                                 {.code = u'C', .box = {140, 100, 158, 130}}};
  ReadDegreeSignsBeforeScales(line, symbols, Alphabet{.characters = u"7*C"});
  EXPECT_EQ(symbols[1].code, u'*');
}

// A degree sign with no scale after it, "45°", read as a double quote or an asterisk: one blob that closes in white at
// the top of the figures is the ring; the two strokes of a quote, a star of arms, or a mark on the baseline are not.
TEST(DegreeSigns, AMarkOnAFigureWhoseInkIsOneRingIsADegreeSign) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
  line.size = 30;
  const auto ring = [](int left, int top) {
    Blob blob;
    for (int y = top; y < top + 8; ++y) {
      if (y == top || y == top + 7) {
        blob.Add({y, left, left + 8});
      } else {
        blob.Add({y, left, left + 2});
        blob.Add({y, left + 6, left + 8});
      }
    }
    return blob;
  };
  const auto star = [](int left, int top) {
    Blob blob;
    for (int y = top; y < top + 8; ++y)
      blob.Add({y, y == top + 3 ? left : left + 3, y == top + 3 ? left + 8 : left + 5});
    return blob;
  };
  const struct {
    const char* what;
    char16_t mark;
    std::vector<Blob> ink;
    char16_t after;  // 0 for nothing
    char16_t expected;
  } cases[] = {
      {"a ring read as a double quote", u'\u201D', {ring(122, 100)}, 0, u'\u00B0'},
      {"a ring read as an asterisk, before a comma", u'*', {ring(122, 100)}, u',', u'\u00B0'},
      {"a double quote's two strokes",
       u'"',
       {SolidBlob({122, 100, 125, 108}), SolidBlob({127, 100, 130, 108})},
       0,
       u'"'},
      {"an asterisk's star", u'*', {star(122, 100)}, 0, u'*'},
      {"a ring on the baseline", u'*', {ring(122, 122)}, 0, u'*'},
      {"a ring before a letter of the word", u'\u201D', {ring(122, 100)}, u'a', u'\u201D'},
  };
  for (const auto& c : cases) {
    line.blobs = c.ink;
    RECT box{};
    for (const Blob& blob : c.ink) box = IsEmpty(box) ? blob.box : Union(box, blob.box);
    std::vector<Symbol> symbols = {{.code = u'5', .starts_word = true, .box = {100, 100, 118, 130}},
                                   {.code = c.mark, .box = box}};
    if (c.after != 0) symbols.push_back({.code = c.after, .box = {140, 100, 158, 130}});
    ReadDegreeSignsByTheirRing(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << c.what;
  }
}

// A degree sign left out, "−7 C", or taken into the box of the scale's letter: the ring between the figure and a C
// or F that ends the word is the degree sign, and the letter keeps its own ink; a ring before a word that opens with
// a C, or a ring on the baseline, is no degree sign.
TEST(DegreeSigns, ARingLeftOutBeforeTheLetterOfAScaleIsADegreeSign) {
  TextLine line;
  for (int x = 200; x < 400; x += 25) line.spine.push_back({x, 100, x + 20, 130});
  line.size = 30;
  const auto ring = [](int top) {
    Blob blob;
    for (int y = top; y < top + 8; ++y) {
      if (y == top || y == top + 7) {
        blob.Add({y, 124, 132});
      } else {
        blob.Add({y, 124, 126});
        blob.Add({y, 130, 132});
      }
    }
    return blob;
  };
  const RECT kSeven = {100, 100, 118, 130}, kLetter = {140, 100, 158, 130};
  const struct {
    const char* what;
    int ring_top;
    bool taken;  // into the letter's box
    char16_t after;
    std::u16string expected;
  } cases[] = {
      {"left out", 100, false, 0, u"7°C"},
      {"taken into the letter's box", 100, true, u'.', u"7°C."},
      {"before a word that opens with a C", 100, false, u'a', u"7Ca"},
      {"on the baseline", 122, false, 0, u"7C"},
  };
  for (const auto& c : cases) {
    line.blobs = {SolidBlob(kSeven), ring(c.ring_top), SolidBlob(kLetter)};
    const RECT letter_box = c.taken ? Union(line.blobs[1].box, kLetter) : kLetter;
    std::vector<Symbol> symbols = {{.code = u'7', .starts_word = true, .box = kSeven},
                                   {.code = u'C', .starts_word = true, .box = letter_box}};
    if (c.after != 0) symbols.push_back({.code = c.after, .box = {160, 100, 170, 130}});
    ReadDegreeSignsLeftOut(line, symbols, Alphabet{});
    std::u16string codes;
    for (const Symbol& symbol : symbols) codes += symbol.code;
    EXPECT_EQ(ToUtf8(codes), ToUtf8(c.expected)) << c.what;
    if (symbols.size() > 2 && symbols[1].code == u'\u00B0') {
      EXPECT_TRUE(symbols[1].starts_word) << c.what;
      EXPECT_FALSE(symbols[2].starts_word) << c.what;
      EXPECT_EQ(symbols[2].box, kLetter) << c.what;
    }
  }
}

}  // namespace
}  // namespace velmora::reader
