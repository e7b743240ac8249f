// Letters that the recogniser left out of a line, found in the white between two words and read again with them.
#include "engines/reader/letters_in_spaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text.h"
#include "tests/engines/solid_blob.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

// A line of letters 30 pixels apart on the baseline y = 100, 40 high (the ascenders b, d, h, k and l 60), words 40
// pixels apart. A '*' stands for a letter that was printed but not read: its blob is drawn, and no symbol stands for
// it, and a '|' for one as high as an ascender, the bare stem of an l; a '.' for a speck of the paper so left, 6 pixels
// each way; a '^' for the top of a broken letter so left, 28 pixels high, standing 16 above the baseline. The symbols
// are boxed on their blobs, as SnapToInk leaves them.
DrawnLine Draw(std::u16string_view drawn) {
  DrawnLine drawn_line;
  bool word_start = true;
  int left = 0;
  for (const char16_t code : drawn) {
    if (code == u' ') {
      word_start = true;
      left += 40;
      continue;
    }
    const RECT box = code == u'.'   ? RECT{left, 94, left + 6, 100}
                     : code == u'^' ? RECT{left, 56, left + 10, 84}
                     : std::u16string_view(u"bdhkl|").find(code) != std::u16string_view::npos
                         ? RECT{left, 40, left + 25, 100}
                         : RECT{left, 60, left + 25, 100};
    drawn_line.line.Add(SolidBlob(box));
    if (code != u'*' && code != u'|' && code != u'.' && code != u'^') {
      drawn_line.symbols.push_back({.code = code, .starts_word = word_start, .box = box});
      word_start = false;
    }
    left += 30;
  }
  drawn_line.line.size = 40;
  for (const Symbol& symbol : drawn_line.symbols) drawn_line.line.spine.push_back(symbol.box);
  return drawn_line;
}

std::string TextOf(const std::vector<Symbol>& symbols) { return ToUtf8(TextRead(symbols)); }

// The readings again that add letters on the lost blob replace the two words, keeping the breaks that the recogniser
// read; one that reads the words as they were, adds a mark alone, or changes a letter of theirs leaves them. A line
// whose spaces hold no lost ink, or only a speck or the top of a broken letter, is not read again, nor one whose lost
// blob is no taller than a small letter and stands close beside a word, as a piece of worn print does; a small letter
// a word space apart from both words is read. The framing of the line is tried first, and the
// letters' own height where it reads nothing more.
TEST(LettersInSpaces, LostLettersAreReadWithTheWordsBeside) {
  struct Case {
    std::u16string_view drawn;
    std::vector<std::u16string_view> again;  // the readings, framed as the line and then by their own height
    int readings;
    std::string written;
  };
  const Case cases[] = {
      {u"de **Orient", {u"de l’Orient"}, 1, "de l’Orient"},
      {u"Anjou, *ueen", {u"Anjou, Queen"}, 1, "Anjou, Queen"},
      // Read as one word, the lost letters part the two words where they stood apart.
      {u"de **Orient", {u"del’Orient"}, 1, "del’ Orient"},
      {u"de **Orient", {u"de Orient", u"de l’Orient"}, 2, "de l’Orient"},
      {u"de **Orient", {u"de Orient", u"de Orient"}, 2, "de Orient"},
      {u"de **Orient", {u"de ’Orient", u"de ’’Orient"}, 2, "de Orient"},
      {u"de **Orient", {u"da l’Orient", u"de l’Orient"}, 2, "de l’Orient"},
      // More symbols than the lost blobs can hold.
      {u"de **Orient", {u"de labroOrient", u"de labroOrient"}, 2, "de Orient"},
      {u"de Orient", {u"de l’Orient"}, 0, "de Orient"},
      {u"de . Orient", {u"de l’Orient"}, 0, "de Orient"},
      {u"de ^ Orient", {u"de l’Orient"}, 0, "de Orient"},
      {u"had *Orient", {u"had aOrient"}, 0, "had Orient"},
      {u"like * collection", {u"like a collection"}, 1, "like a collection"},
  };
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    int readings = 0;
    const auto read_again = [&](const Stretch& stretch) {
      EXPECT_EQ(stretch.own_height, readings == 1);
      EXPECT_EQ(stretch.blobs.size(),
                drawn_line.line.blobs.size() - (test.drawn.find_first_of(u".^") != test.drawn.npos));
      return SymbolsRead(test.again.at(static_cast<size_t>(readings++)));
    };
    const bool replaced = ReadLettersLeftInSpaces(drawn_line.line, drawn_line.symbols, read_again);
    const std::string name = ToUtf8(test.drawn) + " again " + ToUtf8(test.again.front());
    EXPECT_EQ(TextOf(drawn_line.symbols), test.written) << name;
    EXPECT_EQ(readings, test.readings) << name;
    EXPECT_EQ(replaced, test.written != TextOf(Draw(test.drawn).symbols)) << name;
  }
}

// In a piece of a line the words beyond those that the reading is for are shown only for their context, and their
// symbols are dropped: a space is read again only where a word beside it is kept.
TEST(LettersInSpaces, OnlyTheSpacesOfTheWordsKeptAreReadAgain) {
  struct Case {
    int kept_from, kept_to;
    bool read_again;
  };
  // "de" covers columns 0 to 55, the lost blobs 100 to 155 and "Orient" 160 to 345.
  const Case cases[] = {{0, 60, true}, {150, 400, true}, {60, 150, false}, {400, 600, false}};
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(u"de **Orient");
    drawn_line.line.kept_from = test.kept_from;
    drawn_line.line.kept_to = test.kept_to;
    bool read = false;
    const auto read_again = [&](const Stretch&) {
      read = true;
      return SymbolsRead(u"de l’Orient");
    };
    ReadLettersLeftInSpaces(drawn_line.line, drawn_line.symbols, read_again);
    EXPECT_EQ(read, test.read_again) << test.kept_from << " to " << test.kept_to;
    EXPECT_EQ(TextOf(drawn_line.symbols), test.read_again ? "de l’Orient" : "de Orient");
  }
}

// A lost letter of a bare stem that the recogniser read again as a quote, with the letter among its alternatives, is
// read as that letter where its blob stands on the baseline as no quote does, and where neither framing read a letter:
// "de ’'Empire" with an l behind the first mark for "de l’Empire". A blob that hangs above the baseline, marks with no
// stem behind them, or a framing that reads the letter itself leave the mark alone.
TEST(LettersInSpaces, StemsReadAsQuotesAreReadAsTheirLetters) {
  struct Case {
    std::u16string_view drawn;
    std::u16string_view alternatives;  // of the first mark read again
    std::u16string_view own_height;    // the reading framed by the letters' own height, where not the line's
    std::string written;
  };
  const Case cases[] = {
      {u"de |Empire", u"l'", u"", "de l'Empire"},    {u"de |Empire", u"I'", u"", "de I'Empire"},
      {u"de |Empire", u"'\u2018", u"", "de Empire"}, {u"de |Empire", u"P'", u"", "de Empire"},
      {u"de ^Empire", u"l'", u"", "de Empire"},      {u"de |Empire", u"Pl", u"de l\u2019Empire", "de l\u2019Empire"},
  };
  for (const Case& test : cases) {
    DrawnLine drawn_line = Draw(test.drawn);
    const auto read_again = [&](const Stretch& stretch) {
      if (stretch.own_height && !test.own_height.empty()) return SymbolsRead(test.own_height);
      std::vector<Symbol> again = SymbolsRead(u"de \u2019'Empire");
      again[2].alternatives = test.alternatives;
      return again;
    };
    ReadLettersLeftInSpaces(drawn_line.line, drawn_line.symbols, read_again);
    EXPECT_EQ(TextOf(drawn_line.symbols), test.written) << ToUtf8(test.drawn) << " " << ToUtf8(test.alternatives);
  }
}

}  // namespace
}  // namespace velmora::reader
