// Which characters recognition may deliver. Each settings collection has one such record, which follows its settings
// at once; each page has one, which is recomputed by the first query after a change.
#pragma once

#include <array>

#include "text/characters/character_table.h"

namespace velmora {

// The bits of HCHR::flags: the reasons for a character to be enabled, and the verdict.
enum CharacterFlag : uint8_t {
  kChrLanguage = 0x01,       // of an enabled language
  kChrLanguagesPlus = 0x02,  // in Kernel.Chr.LanguagesPlus
  kChrSection = 0x04,        // of the enabled user-dictionary section
  kChrFilterPlus = 0x08,     // in Kernel.Chr.FilterPlus
  kChrEnabled = 0x10,
  kChrFilterPlus1 = 0x20,
  kChrFilterPlus2 = 0x40,
  kChrFilterPlus3 = 0x80,
};

// How far a page's languages have been settled.
enum class LanguageLevel : int32_t {
  kNone = 0,
  kOrientation = 1,  // enough for skew and orientation detection
  kRecognition = 2,  // the collection's extra characters are merged in
};

// Stored as the integers of Kernel.Chr.HCHR. A default one is the record of a new page.
struct HCHR {
  int32_t dirty = 1;
  uint16_t enabled_count = 0;
  uint16_t reserved = 0;
  std::array<int, LANG_SIZE> languages{};
  int32_t language_count = 0;
  std::array<uint32_t, kCharacterCount> zone_sets{};  // a bit for each of the page's character sets
  std::array<uint8_t, kCharacterCount> flags{};
  std::array<uint8_t, 3> padding{};
  LanguageLevel language_mode = LanguageLevel::kNone;

  // False for kNoCharacter.
  bool IsEnabled(int index) const { return index < kCharacterCount && (flags[index] & kChrEnabled); }
  CharacterSet Flagged(CharacterFlag flag) const;
  // Sets `flag` on `characters` and clears it on all others.
  void AssignFlag(CharacterFlag flag, const CharacterSet& characters);
};
inline constexpr int kCharacterStateWords = 958;
static_assert(sizeof(HCHR) == kCharacterStateWords * sizeof(int32_t));

// The characters of `text`, with their other case if asked; all for a null text. CHR_RANGE_ERR when one has no row.
RECERR ChrParseCharString(const char16_t* text, CharacterSet& characters, bool with_partners);

CharacterSet ChrLanguageCharacters(const LANG_ENA languages);
// Those of one language alone; the common characters for a value that is no language.
const CharacterSet& CharactersOfLanguage(LANGUAGES language);

// True when a flag changed.
bool ChrStateSetLanguages(HCHR& state, const LANG_ENA languages);
// Brings language_count and kChrLanguage in line with the state's languages.
void ChrStateApplyLanguages(HCHR& state);
// Decides kChrEnabled from the other flags and the current collection's filter.
void ChrRecomputeEnabled(HCHR& state);

// Decides it with another filter.
void RecomputeEnabled(HCHR& state, CHR_FILTER filter);

void TraceEnabled(const HCHR& state, uint32_t set);

// A copy of the current collection's record.
HCHR GlobalCharacterState();

}  // namespace velmora
