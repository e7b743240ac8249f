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

}  // namespace
}  // namespace velmora::reader
