/*
 * Checks the character census, the accent tables, the word lists and the word trimming against
 * short literal words with known answers. Every test runs on one fixture, which holds the started
 * library and frees the shared expert statics at its end, so a word list filled by one test does
 * not carry over to the next. Tests of the word lists reach them through Dictionaries(), which
 * attaches a handle before the first lookup; the character tests build their experts on the spot.
 */
#include <gmock/gmock.h>

#include <velmora/characters.h>

#include "support/memory.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/expert_statics.h"
#include "vote/experts/spell_exp.h"

namespace velmora::test {
namespace {

class Experts : public ::testing::Test {
 protected:
  // A destructor body runs before the members are destroyed, so the statics go while the library
  // is still started.
  ~Experts() override { VoteFreeExpertStatics(); }

  // The lists answer only while a vote has a check handle; they never use it.
  CSpellExp& Dictionaries() {
    CSpellExp& set = CVExpertStatics::Get().Dictionaries();
    set.SetHandle(&handle_);
    return set;
  }

  StartedLibrary library;
  int handle_ = 0;
};

TEST_F(Experts, TheCensusCountsEachKindOfCharacter) {
  const CVChrExpert chars;
  wc census = chars.MapWord(u"N\u00BA 12");
  EXPECT_EQ(census.numeroPairs, 1);
  EXPECT_EQ(census.spaces, 1);
  EXPECT_EQ(census.digits, 2);
  // Both digits count as digits, but only the 1 counts here as well.
  EXPECT_EQ(census.ones, 1);
  // The N is the last character, so a pair would need one past the end of the word.
  EXPECT_EQ(chars.MapWord(u"abN").numeroPairs, 0);

  census = chars.MapWord(u"\u00C0\u00C9\u00CE\u00D5\u00DC\u00E7");
  // Six accented letters, but only four positions are held: those of the first four.
  EXPECT_THAT(census.accentPos, ::testing::ElementsAre(0, 1, 2, 3));
  census = chars.MapWord(u"TM");
  EXPECT_EQ(census.tmPairs, 1);
  EXPECT_EQ(census.letters, 2);
  EXPECT_EQ(census.uppers, 2);
  EXPECT_EQ(chars.MapWord(u"XIV").romans, 3);
  census = chars.MapWord(u"\u20AC$\u00A3");
  EXPECT_EQ(census.euros, 1);
  // The euro has its own count, so three signs give 2 here.
  EXPECT_EQ(census.currencies, 2);
  census = chars.MapWord(u"\u0436\u03B2@\u2022");
  EXPECT_EQ(census.cyrillic, 1);
  EXPECT_EQ(census.greek, 1);
  EXPECT_EQ(census.ats, 1);
  EXPECT_EQ(census.bullets, 1);
  EXPECT_EQ(chars.MapWord(u"").letters, 0);
}

TEST_F(Experts, AsianTextCountsIdeographsAsLetters) {
  const CAsianChrExpert asian;
  EXPECT_EQ(asian.MapWord(u"\u6F22\u5B57").letters, 2);
  const CVChrExpert western;
  // The western count depends on the library's own idea of a letter, so the expected value is
  // asked from it.
  EXPECT_EQ(western.MapWord(u"\u6F22\u5B57").letters, ChrUIsAlpha(u'\u6F22') ? 2 : 0);
}

TEST_F(Experts, AccentedLettersBelongToTheirLanguages) {
  const CVChrExpert chars;
  EXPECT_FALSE(chars.containAccentedLetter(u"f\u00FCr", 3, LANG_ENG));
  EXPECT_TRUE(chars.containAccentedLetter(u"f\u00FCr", 3, LANG_GER));
  EXPECT_FALSE(chars.containAccentedLetter(u"fur", 3, LANG_GER));
  EXPECT_FALSE(chars.containAccentedLetter(u"f\u00FCr", 3, LANG_NO));
  EXPECT_EQ(chars.toUpper(u'1'), u'1');
  EXPECT_EQ(chars.toUpper(u'\u00E9'), u'\u00C9');
}

TEST_F(Experts, SimilarLettersAreKeptForEachPairOfLanguages) {
  CVSimilarChr& french = CVChrExpert().Accents().GetLanguage(LANG_FRE);
  const int e_acute = french.IndexOf(u'\u00E9');
  ASSERT_GE(e_acute, 0);
  const std::u16string for_german = french.Similar(e_acute, LANG_GER);
  const std::u16string for_french = french.Similar(e_acute, LANG_FRE);
  EXPECT_EQ(for_german, CAccentsTable::CollectSimilar(u'\u00E9', LANG_GER));
  EXPECT_EQ(for_french, CAccentsTable::CollectSimilar(u'\u00E9', LANG_FRE));
  // Guards against one stored list answering for both target languages.
  EXPECT_NE(for_german, for_french);
  EXPECT_THROW(CVChrExpert().Accents().GetLanguage(static_cast<LANGUAGES>(127)), RECERR);
}

TEST_F(Experts, TheBuiltInListsKnowNamesInitialsAndCommonWords) {
  CSpellExp& set = Dictionaries();
  int id = 0;
  // Each call overwrites id, so a check of id speaks of the call just before it.
  const auto our = [&](std::u16string_view word) { return set.IsOurWord(&id, word.data(), int(word.size())); };
  EXPECT_TRUE(our(u"U.S."));
  EXPECT_TRUE(our(u"U.S.A."));
  // The last period belongs to the initials: without it the word is not found.
  EXPECT_FALSE(our(u"U.S"));
  EXPECT_TRUE(our(u"H2O"));
  EXPECT_EQ(id, kDictBuiltIn);
  EXPECT_TRUE(our(u"(hydrothermal),"));
  EXPECT_FALSE(our(u"xqzt"));
  EXPECT_EQ(id, kDictNoneAccepted);

  const auto curt = [&](std::u16string_view word) { return set.CurtScore(&id, word.data(), int(word.size())); };
  EXPECT_EQ(curt(u"is"), 2);
  EXPECT_EQ(curt(u"the"), 2);
  EXPECT_EQ(curt(u"The,"), 2);
  EXPECT_EQ(curt(u"about"), 1);
  EXPECT_EQ(curt(u"arid"), 1);
  EXPECT_EQ(curt(u"xqzt"), 0);
  EXPECT_EQ(id, kDictNoneAccepted);
  // Only stops and colons around the word are passed over; a quotation mark makes another word.
  const std::pair<std::u16string_view, int> around[] = {
      {u"it,", 2}, {u".the;", 2}, {u"/is:", 2}, {u"\u201cIt", 0}, {u"it,\u201d", 0}, {u"\"the\"", 0}, {u",.", 0}};
  for (const auto& [word, score] : around) EXPECT_EQ(curt(word), score) << ToUtf8(word);

  // Both words below were accepted above, so only the missing handle can change the answer.
  set.SetHandle(nullptr);
  EXPECT_EQ(curt(u"the"), 0);
  EXPECT_FALSE(our(u"H2O"));
}

TEST_F(Experts, AnAdaptiveWordCountsOnceSeenTwice) {
  CSpellExp& set = Dictionaries();
  const auto add = [&](std::u16string_view text, unsigned short weight) {
    // The list takes the block over or frees it, so it must come from this allocator; "zorbly,"
    // needs 8 units with its terminator.
    auto* word = static_cast<char16_t*>(D_RmAlloc((text.size() + 1) * sizeof(char16_t)));
    std::copy(text.begin(), text.end(), word);
    word[text.size()] = 0;
    EXPECT_TRUE(set.AddAdaptiveWord(int(text.size()), &word, weight));
    EXPECT_EQ(word, nullptr);  // freed or taken over, never left to the caller
  };
  int count = 0;
  add(u"zorbly,", 2);  // normalised to "zorbly"
  EXPECT_EQ(set.FindAdaptive(&count, u"zorbly", 6), 2);
  EXPECT_EQ(count, 1);
  add(u"zorbly", 1);
  // The weight stays 2, neither the sum 3 nor the latest 1, while the count rises to 2.
  EXPECT_EQ(set.FindAdaptive(&count, u"zorbly", 6), 2);
  EXPECT_EQ(count, 2);
  add(u"...", 3);  // nothing left to add
  EXPECT_EQ(set.AdaptiveCount(), 1);
  set.ClearAdaptive();
  EXPECT_EQ(set.FindAdaptive(&count, u"zorbly", 6), 0);
}

TEST_F(Experts, NormalisingKeepsAWordOfSignsWhole) {
  const auto normalised = [](std::u16string_view word) {
    // Only the range is narrowed; the characters stay as they are.
    TextRange range{0, int(word.size())};
    normalizeWord(word.data(), &range);
    return std::u16string(word.substr(range.start, range.length));
  };
  EXPECT_EQ(normalised(u"\u00A9\u00AE\u2122"), u"\u00A9\u00AE\u2122");
  EXPECT_EQ(normalised(u"*word\u2122,"), u"word");
  // The period before the closing quotation mark goes too, but the inner one stays.
  EXPECT_EQ(normalised(u"\"e.g.\""), u"e.g");
  EXPECT_EQ(normalised(u"--"), u"");
  TextRange range{0, 6};
  // From six characters the leading "./" and the final ";" are cut, which leaves "a.b" at 2 with
  // length 3.
  trimAdditionalPeriods(u"./a.b;", &range);
  EXPECT_EQ(range.start, 2);
  EXPECT_EQ(range.length, 3);
}

}  // namespace
}  // namespace velmora::test
