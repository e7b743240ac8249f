// Which pages' guillemets are misread opening double quotes, and how such a quote is written back.
#include "engines/reader/guillemets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::reader {
namespace {

std::vector<Symbol> Symbols(std::u16string_view text) {
  std::vector<Symbol> symbols;
  for (const char16_t code : text) symbols.push_back({.code = code});
  return symbols;
}

std::u16string Text(const std::vector<Symbol>& symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += symbol.code;
  return text;
}

// A line of symbols boxed as read: letters 16 pixels wide, 2 apart within a word; a space is a word space of 12
// pixels and '+' a thin one of 8, both read as spaces.
std::vector<Symbol> BoxedLine(std::u16string_view drawn) {
  constexpr int kWidth = 16, kLetterGap = 2, kWordGap = 12, kThinGap = 8, kHeight = 20;
  std::vector<Symbol> symbols;
  int x = 0;
  bool space = true;
  for (const char16_t code : drawn) {
    if (code == u' ' || code == u'+') {
      x += (code == u' ' ? kWordGap : kThinGap) - kLetterGap;
      space = true;
      continue;
    }
    symbols.push_back({.code = code, .starts_word = space, .box = {x, 0, x + kWidth, kHeight}});
    x += kWidth + kLetterGap;
    space = false;
  }
  return symbols;
}

// The text with a space before each symbol that starts a word.
std::u16string SpacedText(const std::vector<Symbol>& symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += std::u16string(symbol.starts_word && !text.empty(), u' ') + symbol.code;
  return text;
}

TEST(Guillemets, OnlyAPageThatClosesWithDoubleQuotesAndNeverWithAGuillemetMisreadsThem) {
  struct Case {
    std::vector<std::u16string_view> lines;
    bool opening_quotes;
  };
  const Case cases[] = {
      {{u"«Their kirtles were", u"of rede cendel.”"}, true},
      {{u"« Jamais les populations", u"chrétiennes.\""}, true},
      {{u"« Jamais les populations", u"chrétiennes. »"}, false},  // a pair of guillemets
      {{u"»Nie«, sagte er, „nie.“"}, false},                      // the closing one first, as German sets them
      {{u"«Women of quality inclosed", u"their hair with a band"}, false},  // nothing closes on the page
      {{u"“What,” said he, «so soon?»"}, false},
  };
  for (const Case& c : cases) {
    GuillemetsOfPage page;
    for (const std::u16string_view line : c.lines) page.Add(Symbols(line));
    EXPECT_EQ(page.AreOpeningQuotes(), c.opening_quotes) << testing::PrintToString(Text(Symbols(c.lines.front())));
  }
}

TEST(Guillemets, TheQuoteKeepsTheGuillemetAsItsFirstAlternative) {
  std::vector<Symbol> line = Symbols(u"« Jamais «les");
  line[0].alternatives = u"\u201C\"";
  ReadGuillemetsAsOpeningQuotes(line, {});
  EXPECT_EQ(Text(line), u"\u201C Jamais \u201Cles");
  EXPECT_EQ(line[0].alternatives, u"«\"");
  EXPECT_EQ(line[9].alternatives, u"«");

  std::vector<Symbol> confined = Symbols(u"«Their");
  ReadGuillemetsAsOpeningQuotes(confined, {.characters = u"Tehir«"});  // an alphabet without the quote
  EXPECT_EQ(Text(confined), u"«Their");
}

TEST(Guillemets, AQuoteReadFromAGuillemetJoinsTheWordThatAThinSpaceSetsItOff) {
  const struct {
    std::u16string_view drawn, read;
  } cases[] = {
      {u"«+Long as a maste", u"\u201CLong as a maste"},  // the thin space of old books
      {u"ab cd «+ef gh", u"ab cd \u201Cef gh"},          // within the line
      {u"ab cd « ef gh", u"ab cd \u201C ef gh"},         // set apart by a full word space
      {u"«+ab", u"\u201C ab"},                           // no word spaces read, so no usual width
  };
  for (const auto& [drawn, read] : cases) {
    std::vector<Symbol> line = BoxedLine(drawn);
    ReadGuillemetsAsOpeningQuotes(line, {});
    EXPECT_EQ(SpacedText(line), read) << testing::PrintToString(std::u16string(drawn));
  }
}

}  // namespace
}  // namespace velmora::reader
