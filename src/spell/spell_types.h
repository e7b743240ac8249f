// The handles, descriptors and verdicts of the spell interface.
#pragma once

#include <velmora/languages.h>
#include <velmora/types.h>

#include <cstddef>
#include <cstdint>

struct CHKSTRUCT;
struct DICTSTRUCT;
// A check handle: an ordered set of dictionaries with the state of the last word checked in each. One thread at a time.
using HCHK = CHKSTRUCT*;
// A dictionary registered with the spell service. The service owns it; callers release it through the calls.
using HDICT = DICTSTRUCT*;

namespace velmora {

// Longest word, in characters, that a dictionary is asked about; longer ones are not accepted.
inline constexpr size_t kMaxCheckedWord = 63;
// The bytes of a dictionary's description field: 64 characters, a NUL and padding.
inline constexpr size_t kDictDescriptionField = 68;

// What a dictionary is. User dictionaries and language-independent speller dictionaries are of the third kind.
enum DictKind : uint32_t {
  kDictNone = 0,
  kDictLanguage = 1,
  kDictExtension = 2,   // a vertical (subject) dictionary of a language
  kDictIndependent = 3  // a user dictionary or a dictionary for any language
};

// The verdict on a word; larger is better, and over several dictionaries the best one counts.
enum SpellVerdict : int {
  kVerdictNotFound = 0,  // no dictionary gave a verdict above this (a user dictionary without the word)
  kVerdictRejected = 1,  // not accepted; also too long, unrecognised characters or not convertible
  kVerdictUnjudged = 2,  // no dictionary could judge the word
  kVerdictAccepted = 3,  // accepted by a speller, a data rule or a regular expression
  kVerdictUserWord = 4   // found as a plain word of a user dictionary
};

}  // namespace velmora

// What the spell service tells a caller about a dictionary.
struct DICTDESC {
  HDICT self;                                        // the dictionary's handle
  int32_t language;                                  // a LANGUAGES value, LANG_UD or -2 for any language
  char description[velmora::kDictDescriptionField];  // the dictionary's name, NUL-terminated
  uint32_t kind;                                     // a DictKind
  uint32_t reserved;                                 // always 0
};
static_assert(sizeof(DICTDESC) == 88);
