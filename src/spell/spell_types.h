// The handles, descriptors and verdicts of the spell interface.
#pragma once

#include <velmora/spell_check.h>

#include <cstddef>
#include <cstdint>

namespace velmora {

// Longest word, in characters, that a dictionary is asked about; longer ones are not accepted.
inline constexpr size_t kMaxCheckedWord = CHK_MAX_WORD;
// The bytes of a dictionary's description field: 64 characters, a NUL and padding.
inline constexpr size_t kDictDescriptionField = CHK_DESCRIPTION_SIZE;

// What a dictionary is. User dictionaries and language-independent speller dictionaries are of the third kind.
enum DictKind : uint32_t {
  kDictNone = CHK_DICT_NONE,
  kDictLanguage = CHK_DICT_LANGUAGE,
  kDictExtension = CHK_DICT_EXTENSION,     // a vertical (subject) dictionary of a language
  kDictIndependent = CHK_DICT_INDEPENDENT  // a user dictionary or a dictionary for any language
};

// The verdict on a word; larger is better, and over several dictionaries the best one counts.
enum SpellVerdict : int {
  kVerdictNotFound =
      CHK_VERDICT_NOTFOUND,  // no dictionary gave a verdict above this (a user dictionary without the word)
  kVerdictRejected = CHK_VERDICT_REJECTED,  // not accepted; also too long, unrecognised characters or not convertible
  kVerdictUnjudged = CHK_VERDICT_UNJUDGED,  // no dictionary could judge the word
  kVerdictAccepted = CHK_VERDICT_ACCEPTED,  // accepted by a speller, a data rule or a regular expression
  kVerdictUserWord = CHK_VERDICT_USERWORD   // found as a plain word of a user dictionary
};

}  // namespace velmora

static_assert(sizeof(DICTDESC) == 88);
