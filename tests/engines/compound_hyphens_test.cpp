// The hyphen of a compound set so close after the letter before it that the recogniser leaves it out ("self-defence").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

// The baseline is row 100 and the letters 40 high. An f's stem stands from row 40 to the baseline in columns 10 to
// 16, with its crossbar at the x-height out to column 26 and a serif at its foot; a bar of a hyphen's size may stand
// after it, at a hyphen's height or as high as the crossbar, or at a hyphen's height close to both letters, and a d
// follows from column 50.
enum class Bar { kNone, kHyphen, kHigh, kClose };
enum class Boxed { kWithTheF, kApart, kWithTheNext };

constexpr RECT kHyphen = {28, 76, 44, 82};
constexpr RECT kCloseHyphen = {18, 76, 46, 82};

struct DrawnWord {
  TextLine line;
  std::vector<Symbol> symbols;
};

DrawnWord Draw(std::u16string_view read, Bar bar, Boxed boxed) {
  Blob f = SolidBlob({10, 40, 16, 100});
  for (int y = 60; y < 66; ++y) f.Add({y, 4, 26});
  for (int y = 96; y < 100; ++y) f.Add({y, 6, 22});
  DrawnWord drawn;
  drawn.line.Add(std::move(f));
  if (bar == Bar::kHyphen) drawn.line.Add(SolidBlob(kHyphen));
  if (bar == Bar::kHigh) drawn.line.Add(SolidBlob({28, 56, 44, 62}));
  if (bar == Bar::kClose) drawn.line.Add(SolidBlob(kCloseHyphen));
  drawn.line.Add(SolidBlob({50, 40, 75, 100}));
  drawn.line.size = 40;
  drawn.line.spine = {{50, 60, 75, 100}, {80, 60, 105, 100}, {110, 60, 135, 100}};
  drawn.symbols = SymbolsRead(read);
  const RECT f_box = {4, 40, boxed == Boxed::kWithTheF ? 44 : 26, 100};
  const RECT next_box = {boxed == Boxed::kWithTheNext ? 28 : 50, 40, 75, 100};
  drawn.symbols[0].box = drawn.symbols[0].body = f_box;
  if (drawn.symbols.size() > 1) drawn.symbols[1].box = drawn.symbols[1].body = next_box;
  return drawn;
}

// The bar goes between an f and the letter that goes on with its word, or after it at the end of the line, whether
// SnapToInk gave it to the f's box or to none; a bar that the next letter's box takes in, as the broken arm of an x,
// a bar as high as the crossbar, an f before a word space that the bar does not close, a letter alone at the end of a
// line, a letter other than an f, or an alphabet without a hyphen adds none.
TEST(CompoundHyphens, ABarLeftOutAfterALetterOfAWordIsItsHyphen) {
  struct Case {
    std::u16string_view read;
    Bar bar;
    Boxed boxed;
    std::u16string alphabet;
    std::string written;
  };
  const Case cases[] = {
      {u"fd", Bar::kHyphen, Boxed::kWithTheF, u"", "f-d"},   {u"fd", Bar::kHyphen, Boxed::kApart, u"", "f-d"},
      {u"ff", Bar::kHyphen, Boxed::kApart, u"", "f-f"},      {u"ed", Bar::kHyphen, Boxed::kApart, u"", "ed"},
      {u"fd", Bar::kNone, Boxed::kApart, u"", "fd"},         {u"fd", Bar::kHigh, Boxed::kWithTheF, u"", "fd"},
      {u"fd", Bar::kHyphen, Boxed::kWithTheNext, u"", "fd"}, {u"f d", Bar::kHyphen, Boxed::kApart, u"", "f d"},
      {u"f d", Bar::kClose, Boxed::kApart, u"", "f-d"},      {u"fd", Bar::kHyphen, Boxed::kApart, u"df", "fd"},
      {u"fd", Bar::kHyphen, Boxed::kApart, u"-df", "f-d"},
  };
  for (const Case& test : cases) {
    DrawnWord drawn = Draw(test.read, test.bar, test.boxed);
    ReadHyphensLeftOutOfCompounds(drawn.line, drawn.symbols, Alphabet{.characters = test.alphabet});
    const std::string name = ToUtf8(test.read) + " " + std::to_string(static_cast<int>(test.bar)) + " " +
                             std::to_string(static_cast<int>(test.boxed));
    EXPECT_EQ(ToUtf8(TextRead(drawn.symbols)), test.written) << name;
    if (test.written.find('-') == std::string::npos) continue;
    const RECT& bar = test.bar == Bar::kClose ? kCloseHyphen : kHyphen;
    EXPECT_EQ(drawn.symbols[1].box, bar) << name;
    EXPECT_LE(drawn.symbols[0].box.right, bar.left) << name;
  }
}

// At the end of a line the bar after the last letter of a word is the hyphen of a compound broken there; after a
// letter standing alone it is a dash set close.
TEST(CompoundHyphens, ABarLeftOutAtTheEndOfALineEndsItsLastWord) {
  DrawnWord drawn = Draw(u"elf", Bar::kNone, Boxed::kApart);
  drawn.line.blobs.pop_back();
  drawn.line.Add(SolidBlob(kHyphen));
  drawn.symbols[0].box = {-60, 60, -35, 100};
  drawn.symbols[1].box = {-30, 40, -24, 100};
  drawn.symbols[2].box = {4, 40, 26, 100};
  ReadHyphensLeftOutOfCompounds(drawn.line, drawn.symbols, Alphabet{});
  EXPECT_EQ(ToUtf8(TextRead(drawn.symbols)), "elf-");

  DrawnWord alone = Draw(u"f", Bar::kHyphen, Boxed::kApart);
  ReadHyphensLeftOutOfCompounds(alone.line, alone.symbols, Alphabet{});
  EXPECT_EQ(ToUtf8(TextRead(alone.symbols)), "f");
}

}  // namespace
}  // namespace velmora::reader
