/*
 * Checks the token, word and symbol tests of the spelling agent one function at a time, without
 * running a vote. Most inputs are literal strings passed together with their character census, and
 * tables pair near misses with accepted forms so that a loosened rule shows up. Number tests also
 * need the text before the token, and the symbol tests need letter heights, which come from
 * results built by hand with a fixed baseline.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/vote/vote_fixture.h"
#include "vote/experts/chr_expert.h"
#include "vote/spellagent/symbol_tests.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_tests.h"

namespace velmora::test {
namespace {

// The census has to be taken from the very token under test, because the checks receive both and
// read them together.
wc Census(std::u16string_view text) { return CVChrExpert().MapWord(text); }

// A token standing after the given context (at least sixteen characters, so that the context test can look back).
bool NumberAfter(std::u16string_view context, std::u16string_view token) {
  // The offset equals the context length, so it points at the token's first character within the
  // joined text: 17 after the plain context.
  std::u16string text(context);
  int offset = static_cast<int>(text.size());
  text += token;
  return isNumberInContext(token, Census(token), offset, text);
}

// Seventeen characters, just over the sixteen needed, with no month or telephone word that could
// change the verdict.
constexpr std::u16string_view kPlain = u"and so on we say ";

// Comma groups after the first need exactly three digits: "1,234,567" passes, while "12,3456,789"
// fails on its middle group. A row of dots passes without a digit, but "12." does not.
TEST(SpellTokens, NumbersByTheirGroupsAndSeparators) {
  struct Case {
    std::u16string_view token;
    bool number;
  } cases[] = {
      {u"1,234", true}, {u"1,23", false},   {u"1,234,567", true}, {u"12,3456,789", false},
      {u"12.3", true},  {u"12.", false},    {u"....", true},      {u"abc", false},
      {u"1234", true},  {u"3,1998", false}, {u"12a4", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberAfter(kPlain, c.token), c.number) << std::string(c.token.begin(), c.token.end());
}

TEST(SpellTokens, DatesAndPhoneNumbersNeedTheirContext) {
  // This context is exactly sixteen characters long, so shortening it would take it below what the
  // test can look back on.
  EXPECT_TRUE(NumberAfter(u"was held on Jan ", u"12"));
  EXPECT_TRUE(NumberAfter(u"was held in  May ", u"1998"));
  // Only the year differs from the case above. Four digits alone pass after plain text, as "1234"
  // does, so the month makes the check stricter here.
  EXPECT_FALSE(NumberAfter(u"was held in  May ", u"1898"));
  // A number and a year in a list stay apart after a month too.
  EXPECT_FALSE(NumberAfter(u"was held in  May ", u"2019,2020"));
  EXPECT_FALSE(NumberAfter(u"was held in  May ", u"2019.5,20"));
  EXPECT_TRUE(NumberAfter(u"please call Tel ", u"(555)"));
  EXPECT_FALSE(NumberAfter(u"please call Tel ", u"555-12"));
  // Too near the start of the text to be judged.
  EXPECT_FALSE(isNumberInContext(u"12.3", Census(u"12.3"), 0, u"12.3"));
}

// A single colon, dot or slash does not make a token a path or an address: "a:b", "hello.world"
// and "example/index" all fail. In the escaped literals, "1\\\\srv" is the digit 1, two
// backslashes and "srv".
TEST(SpellTokens, WebAndPathTokens) {
  struct Case {
    std::u16string_view token;
    bool web;
  } cases[] = {
      {u"www.example.com", true},
      {u"info@example.org", true},
      {u"C:\\temp", true},
      {u"1\\\\srv", true},
      {u"a:b", false},
      {u"hello.world", false},
      {u"example/index", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isWebOrPathToken(c.token, Census(c.token)), c.web) << std::string(c.token.begin(), c.token.end());
  // A run of 127 letters starts with the "www" of a web address but has no dot after it.
  std::u16string longToken(127, u'w');
  EXPECT_FALSE(isWebOrPathToken(longToken, Census(longToken)));
}

// The two comparisons answer in opposite senses: the first returns true for a difference, the
// second for equality. "U.S.A" begins with all of "U.S." and still is not equal, so leftover
// characters count.
TEST(SpellWords, TextComparisonsStepOverSpaces) {
  EXPECT_FALSE(textsDifferIgnoringSpaces(u"to day", u"today"));
  EXPECT_TRUE(textsDifferIgnoringSpaces(u"to dav", u"today"));
  EXPECT_TRUE(equalIgnoringSpaces(u"U. S.", u"U.S."));
  EXPECT_FALSE(equalIgnoringSpaces(u"U.S.A", u"U.S."));
  EXPECT_TRUE(containsHyphen(u"well-known"));
  EXPECT_TRUE(isEnglishStopWord(u"of"));
  // "off" starts with the stop word "of", which shows that the whole word has to match.
  EXPECT_FALSE(isEnglishStopWord(u"off"));
}

// The class depends on the character as well as on the numbers: 4 against 30 gives 1 for "l" but 0
// for "a".
TEST(SpellWords, WidthClasses) {
  EXPECT_EQ(widthClass(u'M', 20, 30), 2);
  EXPECT_EQ(widthClass(u'a', 16, 20), 0);
  EXPECT_EQ(widthClass(u'.', 6, 6), 1);
  EXPECT_EQ(widthClass(u'l', 4, 30), 1);
  EXPECT_EQ(widthClass(u'a', 4, 30), 0);
}

// A line of one-character objects whose heights are given, 20 pixels apart, ending the line.
CVoteRes Tall(std::u16string_view text, const std::vector<int>& heights) {
  CVoteRes res;
  int x = 100;
  // Heights are taken in step with the characters, so the list needs at least one entry for each
  // character of the text.
  auto h = heights.begin();
  for (char16_t c : text) {
    int height = *h++;
    CVoteObj obj;
    obj.letter.left = static_cast<uint16_t>(x);
    // Tops are derived from the shared baseline at 200, so a letter 90 high starts at 110 and
    // small marks also stand on the baseline.
    obj.letter.top = static_cast<uint16_t>(200 - height);
    obj.letter.width = 16;
    obj.letter.height = static_cast<uint16_t>(height);
    obj.letter.baseLine = 200;
    obj.letter.textSize = 30;
    res.Append(obj, &c, 1);
    x += 20;
  }
  // The text must not be empty, since the last object is looked up to receive the line end.
  res.GetObj(res.GetCount() - 1).letter.layout |= POS_LINE_END;
  return res;
}

// With neighbours 30 high, a first letter of 90 counts, while 60 is too low and 450 too high. In
// the quoted case index 0 is the low quotation mark and the tall letter comes second, so the check
// looks past the mark.
TEST(SpellSymbols, DropCapitalsByHeight) {
  CVoteRes three = Tall(u"Derx", {90, 30, 30, 30});
  CVoteRes two = Tall(u"Derx", {60, 30, 30, 30});
  CVoteRes fifteen = Tall(u"Derx", {450, 30, 30, 30});
  CVoteRes quoted = Tall(u"\u201EDerx", {30, 90, 30, 30, 30});
  EXPECT_TRUE(isDropCapital(&three, 0));
  EXPECT_FALSE(isDropCapital(&two, 0));
  EXPECT_FALSE(isDropCapital(&fifteen, 0));
  EXPECT_TRUE(isDropCapital(&quoted, 0));
  EXPECT_FALSE(isDropCapital(&three, 1));
}

TEST(SpellSymbols, SmallTrailingMarks) {
  CVChrExpert chr;
  CVoteRes small = Tall(u"Brand\u00AE", {30, 30, 30, 30, 30, 12});
  CVoteRes full = Tall(u"Brand\u00AE", {30, 30, 30, 30, 30, 30});
  // The mark is as small as in the first case but stands inside the word, so size alone is not
  // enough.
  CVoteRes inner = Tall(u"a\u00AEbc", {30, 12, 30, 30});
  std::u16string_view brand = u"Brand\u00AE";
  EXPECT_TRUE(hasSmallTrailingMark(small, chr, 0, brand, Census(brand)));
  EXPECT_FALSE(hasSmallTrailingMark(full, chr, 0, brand, Census(brand)));
  EXPECT_FALSE(hasSmallTrailingMark(inner, chr, 0, u"a\u00AEbc", Census(u"a\u00AEbc")));

  // A degree sign: small after a number before a scale; a small one after a letter leaves the word to the trade mark.
  struct Case {
    std::u16string_view text;
    std::vector<int> heights;
    int length;  // of the word at the start of the text
    bool small;
  } cases[] = {
      {u"25\u00B0 C", {30, 30, 10, 30, 30}, 3, true},       {u"\u00B0C", {10, 30}, 1, false},
      {u"25\u00B0X", {30, 30, 10, 30}, 3, false},           {u"aTM\u00B0 C", {30, 12, 12, 10, 30, 30}, 4, true},
      {u"aTM\u00B0 C", {30, 30, 30, 10, 30, 30}, 4, false},
  };
  for (const Case& c : cases) {
    CVoteRes res = Tall(c.text, c.heights);
    const std::u16string_view word = c.text.substr(0, static_cast<size_t>(c.length));
    EXPECT_EQ(hasSmallTrailingMark(res, chr, 0, word, Census(word)), c.small)
        << std::string(c.text.begin(), c.text.end());
  }
}

// The word is passed apart from the result, so "o " can be tried at both places: it passes at
// index 0, the line start, and fails at index 2. A trailing space does not matter, and two letters
// are too many.
TEST(SpellSymbols, BulletWords) {
  CVoteRes res = Tall(u"\u2022 o x", {30, 30, 30, 30, 30});
  EXPECT_TRUE(isBulletWord(res, 0, u"\u2022"));
  EXPECT_TRUE(isBulletWord(res, 0, u"\u2022 "));
  EXPECT_TRUE(isBulletWord(res, 0, u"o "));
  EXPECT_FALSE(isBulletWord(res, 2, u"o "));
  EXPECT_FALSE(isBulletWord(res, 0, u"ab"));
}

}  // namespace
}  // namespace velmora::test
