/*
 * Suggests a language by counting the characters that a candidate lacks or would add, and replaces
 * letters by their counterparts from another script. Both recommendations return LANG_SIZE when no
 * language qualifies. The replacement works on pairs of base letters, either the caller's or ones
 * built from the look-alike tables, and accepts a counterpart only if the character state flags it
 * as belonging to the language.
 */
#include "text/languages/recommend_language.h"

#include <velmora/errors.h>

#include <string>

#include "text/languages/language_table.h"
#include "text/languages/look_alikes.h"
#include "text/outputs.h"

namespace velmora {
namespace {

constexpr size_t kMostForeignCharacters = 29;
constexpr int kModuleBits = 64;

// Each base letter of `from`, followed by that of its counterpart.
std::string BasePairs(std::u16string_view from, std::u16string_view to) {
  // A flat list in which even positions hold the letter to replace and odd ones its counterpart;
  // ReplaceByLookAlike() steps through it by two.
  std::string pairs;
  for (size_t i = 0; i < from.size(); ++i) {
    pairs += static_cast<char>(BaseOf(U2I(from[i])));
    pairs += static_cast<char>(BaseOf(U2I(to[i])));
  }
  return pairs;
}

std::string_view PairsTowards(LANGUAGES language) {
  static const std::string to_greek = BasePairs(kGreekLookAlikes.latin, kGreekLookAlikes.letters);
  static const std::string to_cyrillic = BasePairs(kCyrillicLookAlikes.latin, kCyrillicLookAlikes.letters);
  static const std::string to_latin = BasePairs(kGreekLookAlikes.letters, kGreekLookAlikes.latin) +
                                      BasePairs(kCyrillicLookAlikes.letters, kCyrillicLookAlikes.latin);
  if (language == LANG_GRE) return to_greek;
  // Relies on the languages from LANG_SRB to LANG_RUS standing together in the enumeration.
  return language >= LANG_SRB && language <= LANG_RUS ? to_cyrillic : to_latin;
}

}  // namespace

LANGUAGES RecommendLanguage(const HCHR& state, int module) {
  LANGUAGES best = LANG_SIZE;
  // A shift by a negative count or by the full width would be undefined.
  if (module < 0 || module >= kModuleBits) return best;
  const CharacterSet enabled = state.Flagged(kChrEnabled);
  size_t fewest = kCharacterCount;
  for (int value = 0; value < LANG_SIZE; ++value) {
    if (!(LanguageRows()[value].modules >> module & 1)) continue;
    const auto language = static_cast<LANGUAGES>(value);
    const size_t foreign = (enabled & ~CharactersOfLanguage(language)).count();
    // The limit on foreign characters applies to a new best. On an equal count a language replaces
    // the best only if it is enabled in the state.
    if ((foreign <= kMostForeignCharacters && foreign < fewest) || (foreign == fewest && state.languages[value])) {
      best = language;
      fewest = foreign;
    }
  }
  return best;
}

bool ReplaceByLookAlike(const HCHR& state, LANGUAGES language, std::span<CHR_CODE> text, const uint8_t* pairs) {
  // The caller's pairs must end with a zero byte, since the view takes its length from there.
  const std::string_view bases = pairs ? reinterpret_cast<const char*>(pairs) : PairsTowards(language);
  for (CHR_CODE& code : text) {
    if (code == 0) break;
    for (size_t i = 0; i + 1 < bases.size(); i += 2) {
      if (static_cast<uint8_t>(bases[i]) != BaseOf(code)) continue;
      const CHR_CODE look_alike = MakeCode(bases[i + 1], MarkOf(code));
      const int index = ChrCodeToIndex(look_alike);
      // An unsuitable counterpart does not end the search; later pairs may offer another for the
      // same letter. The mark is carried over, so an accented letter needs an accented
      // counterpart.
      if (index == kNoCharacter || !(state.flags[index] & kChrLanguage)) continue;
      code = look_alike;
      // One letter is replaced per call, so a caller that wants more must call again while the
      // result is true.
      return true;
    }
  }
  return false;
}

}  // namespace velmora

using namespace velmora;

RECERR ChrRecommendLanguage(int module, LANGUAGES* language) {
  Store(language, RecommendLanguage(GlobalCharacterState(), module));
  return REC_OK;
}

LANGUAGES ChrRecommendLanguageTnd(LANGUAGES language, const int counts[LANG_SIZE]) {
  LANGUAGES best = LANG_SIZE;
  if (!counts) return best;
  const CharacterSet foreign = ~CharactersOfLanguage(language);
  size_t fewest = kCharacterCount;
  for (int value = 0; value < LANG_SIZE; ++value) {
    if (counts[value] <= 0) continue;
    const auto candidate = static_cast<LANGUAGES>(value);
    // Counts the characters that the candidate has and the given language lacks. The given
    // language itself adds 0 and so wins if its count is positive, unless an earlier candidate
    // also adds none.
    if (const size_t added = (CharactersOfLanguage(candidate) & foreign).count(); added < fewest) {
      best = candidate;
      fewest = added;
    }
  }
  return best;
}
