// Small letters read as their look-alikes in worn, heavy or thin print, mended where a dictionary knows only the mended
// word; judged against a small word list that stands for the zone's dictionaries.
#include "engines/reader/worn_letters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/text.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

const KnownWord kKnown = [](std::u16string_view word) {
  static const std::set<std::u16string, std::less<>> words = {
      u"the",    u"churches", u"were",    u"each",    u"stone",    u"Archbishop", u"cease", u"Due",
      u"Italic", u"self",     u"defence", u"protect", u"Extracts", u"eide",       u"tide",  u"fece",
      u"fcee",   u"early",    u"being",   u"between", u"perhaps",  u"bound",      u"hound", u"bishop"};
  return words.contains(word);
};

std::u16string Mended(std::u16string_view read, Doubted doubted = Doubted::kMended) {
  std::vector<Symbol> symbols = SymbolsRead(read);
  ReadWornLookAlikes(symbols, kKnown, doubted);
  return TextRead(symbols);
}

TEST(WornLetters, TheOneSwapThatMakesAKnownWordIsRead) {
  struct Case {
    std::u16string_view read, meant;
  };
  const Case cases[] = {
      {u"the churehes were", u"the churches were"},  // a c closed into an e
      {u"cach stone", u"each stone"},                // an e that lost its bar
      {u"Arehbishop", u"Archbishop"},                // beside a capital
      {u"Extraets,", u"Extracts,"},                  // beside punctuation
      {u"self-defenee", u"self-defence"},            // each run of a compound alone
      {u"carly", u"early"},
      {u"heing hetween", u"being between"},  // a b whose bowl opened at the foot
      {u"perbaps", u"perhaps"},              // an h whose arch filled
      {u"hound", u"hound"},                  // known as read, as "bound" is
      {u"Archhishop", u"Archbishop"},
      {u"cease", u"cease"},                        // known as read
      {u"Duc", u"Duc"},                            // too short to tell
      {u"Italie", u"Italie"},                      // the last letter tells the language
      {u"fcce", u"fcce"},                          // two swaps make known words
      {u"stoncs", u"stoncs"},                      // no swap makes one
      {u"we must proteet-", u"we must proteet-"},  // the piece of a word that goes on below
  };
  for (const Case& one : cases) EXPECT_EQ(ToUtf8(Mended(one.read)), ToUtf8(one.meant)) << ToUtf8(one.read);
}

// The swapped letter keeps what it was read as among its other readings.
TEST(WornLetters, TheLetterReadStaysAsTheOtherReading) {
  std::vector<Symbol> symbols = SymbolsRead(u"churehes");
  ReadWornLookAlikes(symbols, kKnown, Doubted::kMended);
  EXPECT_EQ(symbols[4].code, u'c');
  EXPECT_EQ(symbols[4].alternatives, u"e");
}

// A letter that the recogniser took likeliest for another letter may be misread otherwise: "cide" is "tide".
TEST(WornLetters, ALetterDoubtedForAnotherKeepsItsReading) {
  std::vector<Symbol> symbols = SymbolsRead(u"cide");
  symbols[0].alternatives = u"t";
  ReadWornLookAlikes(symbols, kKnown, Doubted::kMended);
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "cide");
  symbols[0].alternatives = u"e";
  ReadWornLookAlikes(symbols, kKnown, Doubted::kMended);
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "eide");
}

// Where later readings look at the words the recogniser doubted, those are left to them; the sure ones are mended.
TEST(WornLetters, DoubtedWordsAreLeftToLaterReadings) {
  std::vector<Symbol> symbols = SymbolsRead(u"churehes cach");
  symbols[1].uncertainty = 60;
  ReadWornLookAlikes(symbols, kKnown, Doubted::kLeftToLaterReadings);
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "churehes each");
  ReadWornLookAlikes(symbols, kKnown, Doubted::kMended);
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "churches each");
}

}  // namespace
// The ligature of omicron and upsilon, read as an alpha or an eta, is written as the two letters where that alone
// makes a word known; the two letters take a half of its box each.
TEST(GreekLigatures, TheLetterReadForTheLigatureThatMakesAKnownWordIsItsTwoLetters) {
  const KnownWord known = [](std::u16string_view word) {
    static const std::set<std::u16string, std::less<>> words = {u"συζύγου", u"πληθυσμού", u"αυτού", u"αυτου",
                                                                u"ζην",     u"ζουν",      u"τα",    u"του"};
    return words.contains(word);
  };
  struct Case {
    std::u16string_view read, meant;
  };
  const Case cases[] = {
      {u"της συζύγά.", u"της συζύγου."},  // the accent read over the ligature was a stroke of it
      {u"πληθυσμά", u"πληθυσμού"},        // or its own
      {u"αυτά;", u"αυτού;"},              // known with the accent and without: the accent read stays
      {u"ζην", u"ζην"},                   // known as read
      {u"τή", u"τή"},                     // too short to tell
      {u"αγαπά", u"αγαπά"},               // no ligature makes it known
      {u"πληθυσμά-", u"πληθυσμά-"},       // the piece of a word that goes on below
  };
  for (const Case& one : cases) {
    std::vector<Symbol> symbols = SymbolsRead(one.read);
    ReadGreekLigatures(symbols, known);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(one.meant)) << ToUtf8(one.read);
  }
  std::vector<Symbol> symbols = SymbolsRead(u"πληθυσμά");
  symbols.back().box = {100, 10, 120, 30};
  ReadGreekLigatures(symbols, known);
  ASSERT_EQ(symbols.size(), 9u);
  EXPECT_EQ(symbols[7].box.right, 110);
  EXPECT_EQ(symbols[8].box.left, 110);
  EXPECT_FALSE(symbols[8].starts_word);
}

// The п read for an н that lost its hairline bar is the н where that makes the word known, as many of them as it takes.
TEST(BarlessLetters, TheOneChoiceOfBarsThatMakesAKnownWordIsRead) {
  const KnownWord known = [](std::u16string_view word) {
    static const std::set<std::u16string, std::less<>> words = {u"князь", u"Винниченко", u"Нині", u"на",
                                                                u"по",    u"но",         u"пан",  u"нан"};
    return words.contains(word);
  };
  struct Case {
    std::u16string_view read, meant;
  };
  const Case cases[] = {
      {u"кпязь", u"князь"},              // one bar lost
      {u"Випничепко,", u"Винниченко,"},  // two, and an н that kept its bar
      {u"Пипі", u"Нині"},                // a capital's bar too
      {u"па", u"на"},                    // a word of two letters
      {u"по", u"по"},                    // known as read
      {u"ппп", u"ппп"},                  // no choice makes it known
      {u"пап", u"пап"},                  // two choices do
      {u"Випничепко-", u"Випничепко-"},  // the piece of a word that goes on below
  };
  for (const Case& one : cases) {
    std::vector<Symbol> symbols = SymbolsRead(one.read);
    ReadBarlessCyrillicLetters(symbols, known);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(one.meant)) << ToUtf8(one.read);
  }
}

}  // namespace velmora::reader
