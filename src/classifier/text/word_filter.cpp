/*
 * Strips characters that do not belong to a word from both of its ends and rejects words below a
 * minimum length. The rules come from a snapshot of two tunables and one setting, built on first
 * use and shared through a single atomic pointer. Readers hold the snapshot by shared ownership,
 * so a recomputation can replace it while a filter is still working with the old one.
 */
#include "classifier/text/word_filter.h"

#include <algorithm>
#include <atomic>

#include "classifier/text/locales.h"
#include "core/tunables/tunable.h"
#include "support/settings/setting.h"
#include "support/text.h"

namespace velmora::DC {

INT_THRESHOLD docclfr_filter_isalnumbased(
    "docclfr_filter_isalnumbased", 1,
    "1: classifier words are made of letters, digits and the exception characters; 0: of all but punctuation", "bool");
INT_THRESHOLD docclfr_significantwordlenmin("docclfr_significantwordlenmin", 3,
                                            "the fewest characters of a word that the classifier counts");
CUStringSetting filter_exceptions("Kernel.DC.Filter.IsAlNumBasedExceptions", 0, u"\u00A7");

namespace {

constexpr std::u16string_view kTrimCharacters =
    u"!\"'(),-./:;?[\\]{}"
    u"\u00AB\u00B0\u00B6\u00BB"
    u"\u2014\u2018\u201E\u2022";

// Characters that the processing writes around its tokens, which words keep.
constexpr std::u16string_view kTokenMarks = u"#^";

// A null pointer means that nothing has been computed yet. As a function-local static it is
// constructed on the first call, whatever the order in which other statics are initialised.
std::atomic<std::shared_ptr<const WordFilterSettings>>& PublishedSettings() {
  static std::atomic<std::shared_ptr<const WordFilterSettings>> settings;
  return settings;
}

bool IsWordCharacter(char16_t character, LANGUAGES language, const WordFilterSettings& settings) {
  if (!settings.isAlnumBased) return !IsTrimCharacter(character);
  return IsIn(kTokenMarks, character) || IsIn(settings.exceptions, character) || IsAlnumIn(language, character);
}

}  // namespace

WordFilterSettings WordFilterSettings::FromCurrentValues() {
  WordFilterSettings settings;
  settings.isAlnumBased = docclfr_filter_isalnumbased != 0;
  settings.minWordLength = docclfr_significantwordlenmin;
  if (settings.isAlnumBased) settings.exceptions = filter_exceptions.Get();
  return settings;
}

std::shared_ptr<const WordFilterSettings> CurrentWordFilterSettings() {
  auto& published = PublishedSettings();
  if (auto settings = published.load()) return settings;
  std::shared_ptr<const WordFilterSettings> fresh =
      std::make_shared<const WordFilterSettings>(WordFilterSettings::FromCurrentValues());
  // The exchange succeeds only while nothing is published. If another thread was faster, expected
  // receives its settings, and returning those makes both threads filter alike.
  std::shared_ptr<const WordFilterSettings> expected;
  return published.compare_exchange_strong(expected, fresh) ? fresh : expected;
}

void RecomputeWordFilterSettings() {
  PublishedSettings().store(std::make_shared<const WordFilterSettings>(WordFilterSettings::FromCurrentValues()));
}

bool IsTrimCharacter(char16_t character) { return IsIn(kTrimCharacters, character); }

// Tests the ends but not the inside: with the trim set, "(don't)" at firstChar 10 becomes "don't"
// at 11. A word that is too short from the start is rejected untouched.
bool FilterWord(WordResult& word, const WordFilterSettings& settings) {
  const auto length = static_cast<int>(word.word.size());
  if (length < settings.minWordLength) return false;
  const auto is_word_character = [&](char16_t c) { return IsWordCharacter(c, word.language, settings); };
  const auto first = std::find_if(word.word.begin(), word.word.end(), is_word_character);
  const auto leading = static_cast<int>(first - word.word.begin());
  const auto last = std::find_if(word.word.rbegin(), word.word.rend(), is_word_character).base();
  // Without any word character, first is the end and last the beginning, which is no valid range
  // for a string.
  if (first >= last) {
    word.word.clear();
  } else {
    word.word = std::u16string(first, last);
  }
  if (word.firstChar >= 0) word.firstChar += leading;
  return static_cast<int>(word.word.size()) >= settings.minWordLength;
}

bool FilterWord(WordResult& word) { return FilterWord(word, *CurrentWordFilterSettings()); }

void FilterWords(std::list<WordResult>& words) {
  // One snapshot serves the whole list, so a recomputation in between cannot split it between two
  // sets of rules.
  const std::shared_ptr<const WordFilterSettings> settings = CurrentWordFilterSettings();
  words.remove_if([&](WordResult& word) { return !FilterWord(word, *settings); });
}

}  // namespace velmora::DC
