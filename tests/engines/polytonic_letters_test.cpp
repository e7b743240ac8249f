// Letters of polytonic Greek, which the recogniser's Greek data gives beside the monotonic ones, written in the
// monotonic letters that the page's alphabet holds.
#include <gtest/gtest.h>
#include <velmora/languages.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/lines.h"
#include "support/text.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

Alphabet MonotonicGreek() {
  Alphabet greek{.languages = "ell", .scripts = SCRIPT_GREEK};
  greek.characters = u"ΆΈΉΊΌΎΏΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫάέήίόύώαβγδεζηθικλμνξοπρςστυφχψωϊϋΐΰ.,;:·'’";
  std::ranges::sort(greek.characters);
  return greek;
}

TEST(PolytonicLetters, AreWrittenWithOneTonosAWord) {
  struct Case {
    std::u16string_view read, written;
  };
  const Case cases[] = {
      // The breathing of a word stressed elsewhere goes; its grave or circumflex is the tonos.
      {u"Ἐπεὶ δὲ ὑμεῖς αὐτὸς ἐμῶν", u"Επεί δε υμείς αυτός εμών"},
      // A breathing and an accent on one vowel make its tonos; a word of one syllable has none.
      {u"Ὅτι ὦ ἄνδρες οἱ ἦν καὶ", u"Ότι ω άνδρες οι ην και"},
      // The iota below a vowel is not written.
      {u"ἀρχῇ ἀπῄτει", u"αρχή απήτει"},
      // The psili and the koronis standing for the apostrophe of an elided word.
      {u"ὑπ\u1FBF αὐτῶν δ\u1FBD οὖν", u"υπ’ αυτών δ’ ουν"},
      // A monotonic word whose tonos the recogniser took for a breathing keeps it, where the word has no other mark.
      {u"ἀλλα Ἐλλάδα", u"άλλα Ελλάδα"},
  };
  const Alphabet greek = MonotonicGreek();
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsRead(c.read);
    EXPECT_TRUE(FitToAlphabet(symbols, greek)) << ToUtf8(c.read);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// A colon read after a Greek word, on a line of letters 30 pixels high whose baseline is at 130: one raised dot is
// the ano teleia, two dots or one on the baseline a colon.
TEST(PolytonicLetters, ALoneRaisedDotAfterAGreekWordIsTheAnoTeleia) {
  const auto blob = [](const RECT& box) {
    Blob ink;
    ink.box = box;
    ink.ink = Width(box) * Height(box);
    return ink;
  };
  struct Case {
    char16_t letter;
    std::vector<RECT> dots;
    char16_t expected;
  };
  const Case cases[] = {
      {u'ς', {{100, 112, 105, 117}}, u'\u00B7'},
      {u'ς', {{100, 112, 105, 117}, {100, 125, 105, 130}}, u':'},
      {u'ς', {{100, 125, 105, 130}}, u':'},
      {u's', {{100, 112, 105, 117}}, u':'},
  };
  Alphabet greek = MonotonicGreek();
  greek.characters += u'\u00B7';
  std::ranges::sort(greek.characters);
  for (const Case& c : cases) {
    TextLine line;
    for (int x = 0; x < 200; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    for (const RECT& dot : c.dots) line.blobs.push_back(blob(dot));
    std::vector<Symbol> symbols = {{.code = c.letter, .starts_word = true, .box = {80, 110, 98, 130}},
                                   {.code = u':', .box = {100, 112, 106, 130}}};
    ReadRaisedDotsAsAnoTeleia(line, symbols, greek);
    EXPECT_EQ(symbols[1].code, c.expected) << c.dots.size() << " " << c.dots.front().top;
  }
}

// A colon after a Greek word whose lower piece is a comma hanging below the baseline is the Greek question mark; two
// dots, a lower piece wider than tall and a colon after a Latin letter stay.
TEST(PolytonicLetters, AColonWithACommasTailAfterAGreekWordIsTheQuestionMark) {
  const auto blob = [](const RECT& box) {
    Blob ink;
    ink.box = box;
    ink.ink = Width(box) * Height(box);
    return ink;
  };
  constexpr RECT kUpperDot = {100, 112, 105, 117};
  struct Case {
    char16_t letter;
    RECT lower;
    char16_t expected;
  };
  const Case cases[] = {
      {u'ς', {100, 125, 105, 135}, u';'},
      {u'ς', {100, 125, 105, 130}, u':'},
      {u'ς', {100, 129, 110, 134}, u':'},
      {u's', {100, 125, 105, 135}, u':'},
  };
  Alphabet greek = MonotonicGreek();
  greek.characters += u';';
  std::ranges::sort(greek.characters);
  for (const Case& c : cases) {
    TextLine line;
    for (int x = 0; x < 200; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    line.blobs = {blob(kUpperDot), blob(c.lower)};
    std::vector<Symbol> symbols = {{.code = c.letter, .starts_word = true, .box = {80, 110, 98, 130}},
                                   {.code = u':', .box = {100, 112, 106, 135}}};
    ReadQuestionMarksReadAsColons(line, symbols, greek);
    EXPECT_EQ(symbols[1].code, c.expected) << c.lower.left << " " << c.lower.top;
  }
}

}  // namespace
}  // namespace velmora::reader
