/*
 * Puts a word to the caller's test as it stands and, if that fails for unaccented Greek capitals,
 * again with a tonos on one vowel at a time.
 */
#include "engines/reader/known_words.h"

#include <algorithm>
#include <string>

#include "support/text.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

// The capital vowels of Greek, and each with its tonos.
constexpr std::u16string_view kCapitalVowels = u"ΑΕΗΙΟΥΩ";
constexpr std::u16string_view kCapitalVowelsWithTonos = u"ΆΈΉΊΌΎΏ";
static_assert(kCapitalVowels.size() == kCapitalVowelsWithTonos.size());

bool IsGreekCapital(char16_t code) {
  const uint32_t kind = classifyUni(code);
  return (kind & kUniScriptMask) == kUniGreek && (kind & kUniLetter) && (kind & kUniUpper);
}

}  // namespace

bool KnownAsWrittenInCapitals(std::u16string_view word, const KnownWord& accepts) {
  if (accepts(word)) return true;
  // A single letter, or a word that already bears a tonos, gets no further try.
  const bool greek_capitals = word.size() > 1 && std::ranges::all_of(word, [](char16_t code) {
                                return IsGreekCapital(code) && !IsIn(kCapitalVowelsWithTonos, code);
                              });
  if (!greek_capitals) return false;
  std::u16string stressed(word);
  // ΑΘΗΝΑ is tried as ΆΘΗΝΑ, ΑΘΉΝΑ and ΑΘΗΝΆ, up to the first accepted.
  for (size_t i = 0; i < stressed.size(); ++i) {
    const size_t vowel = kCapitalVowels.find(word[i]);
    if (vowel == kCapitalVowels.npos) continue;
    stressed[i] = kCapitalVowelsWithTonos[vowel];
    if (accepts(stressed)) return true;
    // Without this the next try would carry two accents.
    stressed[i] = word[i];
  }
  return false;
}

}  // namespace velmora::reader
