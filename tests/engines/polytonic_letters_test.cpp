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
      // A dialytika read as a tonos, or as a breathing and an accent, before the word's tonos; an enclitic's second
      // tonos, and a tonos that parts the pair itself, stay.
      {u"προύπολογισμό Ευρωπαίκή προὔπολογισμό", u"προϋπολογισμό Ευρωπαϊκή προϋπολογισμό"},
      {u"άνθρωποί τσάι πρωτεΐνη", u"άνθρωποί τσάι πρωτεΐνη"},
  };
  const Alphabet greek = MonotonicGreek();
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsRead(c.read);
    EXPECT_TRUE(FitToAlphabet(symbols, greek)) << ToUtf8(c.read);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// A colon read after a Greek word or a percentage, on a line of letters 30 pixels high whose baseline is at 130: one
// raised dot is the ano teleia, two dots or one on the baseline a colon.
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
      {u'ς', {{100, 112, 105, 117}}, u'\u00B7'}, {u'ς', {{100, 112, 105, 117}, {100, 125, 105, 130}}, u':'},
      {u'ς', {{100, 125, 105, 130}}, u':'},      {u's', {{100, 112, 105, 117}}, u':'},
      {u'%', {{100, 112, 105, 117}}, u'\u00B7'}, {u'%', {{100, 112, 105, 117}, {100, 125, 105, 130}}, u':'},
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

// The recogniser may place the mark at the end of the letter before it, its box snapped to a corner of the letter's
// ink on the baseline: the ink that starts just after that box tells the mark, a raised dot the ano teleia.
TEST(PolytonicLetters, ARaisedDotJustAfterAMarkPlacedOnItsLetterIsTheAnoTeleia) {
  const auto blob = [](const RECT& box) {
    Blob ink;
    ink.box = box;
    ink.ink = Width(box) * Height(box);
    return ink;
  };
  struct Case {
    std::vector<RECT> dots;
    char16_t expected;
  };
  const Case cases[] = {
      {{{101, 114, 106, 119}}, u'\u00B7'},
      {{{101, 114, 106, 119}, {101, 125, 106, 130}}, u':'},  // a colon
      {{{101, 125, 106, 130}}, u':'},                        // a stop on the baseline
      {{{118, 114, 123, 119}}, u':'},                        // a speck further on
  };
  Alphabet greek = MonotonicGreek();
  greek.characters += u'\u00B7';
  std::ranges::sort(greek.characters);
  for (const Case& c : cases) {
    TextLine line;
    for (int x = 0; x < 200; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    line.blobs.push_back(blob({80, 110, 98, 130}));  // the letter
    for (const RECT& dot : c.dots) line.blobs.push_back(blob(dot));
    std::vector<Symbol> symbols = {{.code = u'ς', .starts_word = true, .box = {80, 110, 98, 130}},
                                   {.code = u':', .box = {95, 127, 98, 130}}};
    ReadRaisedDotsAsAnoTeleia(line, symbols, greek);
    EXPECT_EQ(symbols[1].code, c.expected) << c.dots.size() << " " << c.dots.front().left;
  }
  // Given the whole box of the last letter, whose ink fills its columns, the mark is the ink just after it: a raised
  // dot the ano teleia, a colon's two dots a colon.
  for (const auto& [dots, expected] : std::vector<std::pair<std::vector<RECT>, char16_t>>{
           {{{101, 114, 106, 119}}, u'\u00B7'}, {{{101, 114, 106, 119}, {101, 125, 106, 130}}, u':'}}) {
    TextLine line;
    for (int x = 0; x < 200; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    line.blobs.push_back(blob({70, 118, 78, 130}));  // the letter before the last
    line.blobs.push_back(blob({80, 110, 98, 130}));  // the last letter
    for (const RECT& dot : dots) line.blobs.push_back(blob(dot));
    std::vector<Symbol> symbols = {{.code = u'ί', .starts_word = true, .box = {70, 118, 78, 130}},
                                   {.code = u':', .box = {80, 110, 98, 130}}};
    ReadRaisedDotsAsAnoTeleia(line, symbols, greek);
    EXPECT_EQ(symbols[1].code, expected) << dots.size();
  }
}

// A dot that the line finder left out as a speck, on a line of Greek letters 30 pixels high, 20 to their x-height,
// whose baseline is at 130, after "το 2021" and before "η": a solid point raised halfway up the small letters and set
// close after the figure is the ano teleia; on the baseline, over the small letters, nearer the next word, hollow,
// too large, or on a line of Latin letters it is a speck still. Over a second point it is a colon left out; and where
// the figures' ink stands above the line's baseline, as when the line's other letters descend and pull its fit down,
// a point on the figures' foot is a full stop, no ano teleia.
TEST(PolytonicLetters, ARaisedPointLeftOutAfterAGreekWordIsTheAnoTeleia) {
  struct Case {
    const char* what;
    RECT dot;
    int ink;  // pixels; 0 fills the box
    bool latin;
    std::u16string_view expected;
    RECT other = {};       // a second speck
    int figures_foot = 0;  // where the figures' blobs end, if the line has them
  };
  const Case cases[] = {
      {"raised after the figure", {164, 116, 169, 121}, 0, false, u"το 2021· η"},
      {"on the baseline", {164, 125, 169, 130}, 0, false, u"το 2021 η"},
      {"over the small letters", {164, 100, 169, 105}, 0, false, u"το 2021 η"},
      {"nearer the next word", {178, 116, 183, 121}, 0, false, u"το 2021 η"},
      {"hollow", {164, 116, 169, 121}, 8, false, u"το 2021 η"},
      {"as large as a letter", {164, 110, 176, 121}, 0, false, u"το 2021 η"},
      {"on a line of Latin", {164, 116, 169, 121}, 0, true, u"to 2021 n"},
      {"over a point on the baseline", {164, 112, 169, 117}, 0, false, u"το 2021: η", {164, 125, 169, 130}},
      {"on the figures' foot above the line's baseline", {164, 117, 169, 122}, 0, false, u"το 2021 η", {}, 122},
      {"raised over the figures' foot", {164, 108, 169, 113}, 0, false, u"το 2021· η", {}, 122},
  };
  Alphabet greek = MonotonicGreek();
  greek.characters += u"0123456789:\u00B7tonαε";
  std::ranges::sort(greek.characters);
  for (const Case& c : cases) {
    TextLine line;
    for (int x = 0; x < 260; x += 25) line.spine.push_back({x, 100, x + 20, 130});
    line.size = 30;
    line.specks.push_back({.box = c.dot, .ink = c.ink > 0 ? c.ink : Width(c.dot) * Height(c.dot)});
    if (!IsEmpty(c.other)) line.specks.push_back({.box = c.other, .ink = Width(c.other) * Height(c.other)});
    if (c.figures_foot > 0) {
      for (const int left : {100, 115, 130, 148}) {
        line.blobs.push_back({.box = {left, c.figures_foot - 24, left + 12, c.figures_foot}, .ink = 100});
      }
    }
    const std::u16string_view letters = c.latin ? u"ton" : u"τοη";
    std::vector<Symbol> symbols = {{.code = letters[0], .starts_word = true, .box = {60, 110, 75, 130}},
                                   {.code = letters[1], .box = {76, 110, 90, 130}},
                                   {.code = u'2', .starts_word = true, .box = {100, 100, 114, 130}},
                                   {.code = u'0', .box = {115, 100, 129, 130}},
                                   {.code = u'2', .box = {130, 100, 144, 130}},
                                   {.code = u'1', .box = {148, 100, 158, 130}},
                                   {.code = letters[2], .starts_word = true, .box = {190, 110, 204, 138}},
                                   {.code = c.latin ? u'a' : u'α', .starts_word = true, .box = {220, 110, 234, 130}},
                                   {.code = c.latin ? u'o' : u'ε', .box = {235, 110, 249, 130}}};
    ReadAnoTeleiaLeftOut(line, symbols, greek);
    symbols.resize(symbols.size() - 2);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.expected)) << c.what;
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
