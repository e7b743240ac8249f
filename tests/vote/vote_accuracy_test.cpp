// A naive judge of the three-engine vote: three readings of one known text, each with its own errors in a few
// words, must vote into fewer word errors than the best reading has.
#include <gmock/gmock.h>

#include <random>
#include <string>
#include <vector>

#include "page/letters/letter_store.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/vote.h"

namespace velmora::test {
namespace {

constexpr int kTindral = 12;
constexpr int kZelto = 15;
constexpr int kSumbrak = 2;

// The numbers are taken straight from the generator, whose sequence the standard fixes, so one
// seed gives the same words with any library.
std::vector<std::u16string> TrueWords(int count, std::mt19937& random) {
  static const char16_t* const kVocabulary[] = {
      u"river",   u"stone",  u"garden", u"letter", u"window", u"morning", u"silver", u"market", u"number",
      u"harbour", u"winter", u"table",  u"forest", u"candle", u"bridge",  u"mirror", u"valley", u"orange",
      u"thunder", u"pencil", u"ladder", u"meadow", u"basket", u"castle",  u"island", u"rabbit"};
  std::vector<std::u16string> words;
  for (int k = 0; k < count; ++k) words.emplace_back(kVocabulary[random() % std::size(kVocabulary)]);
  return words;
}

// One engine's reading: the true words, with one letter wrong in `share` of them.
std::vector<std::u16string> Misread(const std::vector<std::u16string>& truth, double share, std::mt19937& random) {
  std::vector<std::u16string> read = truth;
  // How a distribution turns generator output into fractions is left to the library, so the exact
  // set of misread words can differ between platforms in spite of the fixed seed.
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (std::u16string& word : read) {
    if (chance(random) >= share) continue;
    // The modulo needs a word that is not empty; the shortest in the vocabulary have five letters.
    const size_t at = random() % word.size();
    // The replacement always differs from the letter it replaces: "river" becomes "rivcr" at index
    // 3 and "eiver" at index 0. The length stays the same, which keeps the boxes of the readings
    // aligned.
    word[at] = word[at] == u'e' ? u'c' : u'e';
  }
  return read;
}

// The words on lines of eight, boxes shared by all readings.
CLetterCont Letters(const std::vector<std::u16string>& words, int module) {
  LetterLines lines(module);
  std::u16string line;
  int top = 100;
  for (size_t k = 0; k < words.size(); ++k) {
    if (!line.empty()) line += u' ';
    line += words[k];
    // A line is closed after its eighth word or after the last word, so a short final line is not
    // lost. 400 words give 50 lines.
    if ((k + 1) % 8 == 0 || k + 1 == words.size()) {
      lines.Line(line, 100, top);
      top += 60;
      line.clear();
    }
  }
  return lines.Letters();
}

// The space that closes each line also ends its last word. Empty words are skipped, so several
// spaces in a row do not shift the count.
std::vector<std::u16string> Words(const CLetterCont& letters) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (const LETTER& letter : letters) {
    if (letter.code == u' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += letter.code;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

int WordErrors(const std::vector<std::u16string>& truth, const std::vector<std::u16string>& read) {
  // After a lost or extra word, comparing by position would mean nothing, so the whole text counts
  // as wrong.
  if (truth.size() != read.size()) return static_cast<int>(truth.size());
  int errors = 0;
  for (size_t k = 0; k < truth.size(); ++k) errors += truth[k] != read[k];
  return errors;
}

class VoteAccuracy : public ::testing::TestWithParam<int> {
 protected:
  // The voting layer is shut down in the destructor body, which runs before the library member is
  // destroyed.
  ~VoteAccuracy() override { _VoteQuit(); }
  StartedLibrary library;
};

TEST_P(VoteAccuracy, ThreeReadingsHalveTheWordErrorsOfTheBest) {
  std::mt19937 random(2026);
  const std::vector<std::u16string> truth = TrueWords(400, random);
  const int strongModule = GetParam();
  const int others[2] = {strongModule == kZelto ? kSumbrak : kZelto, kTindral};
  // One generator feeds all three calls, in the order written, so the readings get errors in
  // different places.
  const std::vector<std::u16string> readings[3] = {Misread(truth, 0.05, random), Misread(truth, 0.05, random),
                                                   Misread(truth, 0.05, random)};
  CLetterCont strong = Letters(readings[0], strongModule);
  CLetterCont medium = Letters(readings[1], others[0]);
  CLetterCont weak = Letters(readings[2], others[1]);
  const int before = WordErrors(truth, readings[0]);
  // About 20 of the 400 words are expected to be wrong. With hardly any errors, the comparison
  // below would prove little.
  ASSERT_GT(before, 5);
  CLetterCont voted;
  ASSERT_EQ(VoteUltoB(&voted, nullptr, nullptr, &strong, &medium, &weak), REC_OK);
  const int after = WordErrors(truth, Words(voted));
  RecordProperty("errors_before", before);
  RecordProperty("errors_after", after);
  // Doubling avoids rounding: with 21 errors before the vote, at most 10 may remain.
  EXPECT_LE(2 * after, before) << before << " word errors before the vote, " << after << " after";
}

INSTANTIATE_TEST_SUITE_P(StrongEngines, VoteAccuracy, ::testing::Values(kZelto, kSumbrak));

}  // namespace
}  // namespace velmora::test
