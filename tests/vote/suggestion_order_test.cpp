/*
 * Tests how suggested spellings are scored against a misspelt word, filtered and put in order. A
 * small holder owns the strings and exposes them as entries with raw pointers, and the ordering
 * function rearranges those entries in place and reports through its count how many at the front
 * are kept. The tests compare scores and sets of words more than exact positions, so ties may fall
 * either way.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/support/library.h"
#include "vote/suggestions/suggestion_order.h"

namespace velmora::test {
namespace {

// The entries point into the strings of this same object, so those strings must not change while
// the entries are in use, and a copy of the struct would still point into the original.
struct Suggestions {
  explicit Suggestions(std::vector<std::u16string> texts, std::vector<uint8_t> keepCase = {})
      : texts(std::move(texts)) {
    // The member is named through this because the parameter of the same name has already been
    // moved from. Entries beyond the end of keepCase get 0.
    for (size_t k = 0; k < this->texts.size(); ++k)
      entries.push_back({this->texts[k].c_str(),
                         static_cast<uint16_t>(this->texts[k].size()),
                         k < keepCase.size() ? keepCase[k] : uint8_t{0},
                         {}});
  }
  std::vector<std::u16string> Order(std::u16string_view word, unsigned wanted) {
    // The count works both ways: it goes in as the largest number wanted and comes back as the
    // number kept.
    count = wanted;
    order_suggested_words(entries.data(), static_cast<unsigned>(entries.size()), word.data(),
                          static_cast<unsigned short>(word.size()), &count);
    std::vector<std::u16string> kept;
    for (unsigned k = 0; k < count; ++k) kept.emplace_back(entries[k].text, entries[k].length);
    return kept;
  }
  std::vector<std::u16string> texts;
  std::vector<SuggestionEntry> entries;
  unsigned count = 0;
};

TEST(SuggestionOrder, ScoresLikeness) {
  EXPECT_EQ(SuggestionScore(u"house", 5, u"house", 5), 10000);
  EXPECT_EQ(SuggestionScore(u"", 0, u"house", 5), 0);
  // Subtracting 1 turns "greater" into "at least" for whole-number scores, so one wrong letter may
  // tie with two but never score below them.
  EXPECT_GT(SuggestionScore(u"house", 5, u"hause", 5), SuggestionScore(u"horse", 5, u"hxuse", 5) - 1);
  EXPECT_GT(SuggestionScore(u"house", 5, u"hause", 5), SuggestionScore(u"mouse", 5, u"hause", 5));
}

TEST(SuggestionOrder, KeepsThePlausibleOnesBestFirst) {
  StartedLibrary library;
  Suggestions s({u"houses", u"hause", u"house", u"horse", u"h ouse", u"mouse"});
  const std::vector<std::u16string> kept = s.Order(u"hvuse", 2);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(s.count, 2u);
  // No entry is lost by the rearrangement.
  std::vector<std::u16string> all;
  // Reads all six entries, including those past the count, which must still hold valid text. Both
  // lists are sorted because the order of the dropped ones is not fixed.
  for (const SuggestionEntry& e : s.entries) all.emplace_back(e.text, e.length);
  std::ranges::sort(all);
  std::vector<std::u16string> expected = s.texts;
  std::ranges::sort(expected);
  EXPECT_EQ(all, expected);
  EXPECT_GE(SuggestionScore(kept[0].data(), static_cast<int>(kept[0].size()), u"hvuse", 5),
            SuggestionScore(kept[1].data(), static_cast<int>(kept[1].size()), u"hvuse", 5));
}

TEST(SuggestionOrder, DropsTheImplausible) {
  StartedLibrary library;
  struct Case {
    std::u16string word;
    std::u16string suggestion;
    uint8_t keepCase;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{
           {u"cat", u"cart", 0, true},
           {u"cat", u"carts", 0, false},            // two longer than a short word
           {u"house", u"house", 0, false},          // the word itself
           {u"house", u"ho\u00ADuse", 0, false},    // the word with a soft hyphen
           {u"Mcdonalds", u"McDonalds", 0, false},  // changes case three times
           {u"Mcdonalds", u"McDonalds", 1, true},
           {u"Hallo", u"Hello", 0, true},  // once is fine
           {u"house", u"ho use", 0, false},
       }) {
    // Three are wanted but one is offered, so an empty outcome means the suggestion was rejected
    // and not cut off by the limit.
    Suggestions s({c.suggestion}, {c.keepCase});
    EXPECT_EQ(s.Order(c.word, 3).size(), c.kept ? 1u : 0u) << std::string(c.suggestion.begin(), c.suggestion.end());
  }
}

}  // namespace
}  // namespace velmora::test
