#include "core/tools/bounded_levenshtein.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

struct Case {
  std::u16string word, text;
  int start, bound;
  int distance, end;
};

int Distance(const std::u16string& word, const std::u16string& text, int start, int bound, int* end) {
  return DC::BoundedLevenshtein(word.data(), static_cast<int>(word.size()), text.data(), static_cast<int>(text.size()),
                                start, bound, end);
}

TEST(BoundedLevenshtein, AnchorsAtTheFirstEqualPairAndMeasuresTheRest) {
  const Case cases[] = {
      {u"abc", u"xabc", 1, 2, 0, 4},  // starts where the word does
      {u"abc", u"xabc", 0, 2, 3, 4},  // word and text slide together, so the a never meets its partner
      {u"abc", u"abxc", 0, 1, 1, 3},  // a change beats an extra text unit of the same cost
      {u"abc", u"ab", 0, 1, 1, 3},    // the end may pass the text's end by the missing units
      {u"abc", u"abd", 0, 0, 1, 4},   // a bound of 0 only takes the exact word
      {u"abc", u"abcxyz", 0, 0, 0, 3}, {u"abc", u"bc", -1, 2, 1, 2},  // a unit before the text costs one edit
      {u"ab", u"ab", -2, 3, 2, 3},                                    // the whole word before the text
      {u"ab", u"xyz", 0, 5, 2, 3},  // slides past without an equal pair: every unit is an edit
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.word.begin(), test.word.end()) + " in " +
                 std::string(test.text.begin(), test.text.end()));
    int end = -1;
    EXPECT_EQ(Distance(test.word, test.text, test.start, test.bound, &end), test.distance);
    if (test.distance <= test.bound) {
      EXPECT_EQ(end, test.end);
    }
  }
}

// The plain table: the edit distance from the word to the best prefix of the text.
int PrefixDistance(const std::u16string& word, const std::u16string& text) {
  std::vector<int> row(text.size() + 1), next(text.size() + 1);
  for (size_t j = 0; j <= text.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= word.size(); ++i) {
    next[0] = static_cast<int>(i);
    for (size_t j = 1; j <= text.size(); ++j)
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (word[i - 1] == text[j - 1] ? 0 : 1)});
    std::swap(row, next);
  }
  return *std::ranges::min_element(row);
}

TEST(BoundedLevenshtein, TheRestAgreesWithTheFullTableWithinTheBound) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 9), letter(0, 2);
  for (int round = 0; round < 3000; ++round) {
    std::u16string word(length(random), u'a'), text(length(random), u'a');
    for (char16_t& unit : word) unit = static_cast<char16_t>(u'a' + letter(random));
    for (char16_t& unit : text) unit = static_cast<char16_t>(u'a' + letter(random));
    const int bound = round % 5;
    const int truth = PrefixDistance(word, text);
    int end = 0;
    const int found = DC::BoundedLevenshteinRest(word.data(), static_cast<int>(word.size()), text.data(),
                                                 static_cast<int>(text.size()), bound, &end);
    SCOPED_TRACE(std::string(word.begin(), word.end()) + " / " + std::string(text.begin(), text.end()));
    if (truth <= bound) {
      EXPECT_EQ(found, truth);
    } else {
      EXPECT_GT(found, bound);
    }
  }
}

}  // namespace
}  // namespace velmora
