#include "text/characters/character_state.h"

#include <velmora/errors.h>

#include <algorithm>

#include "support/log.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

// Shifted by this, a filter's plus bits are the flags of their characters.
constexpr int kFilterToFlagsShift = 2;
constexpr uint8_t kFilterPlusFlags = kChrFilterPlus | kChrFilterPlus1 | kChrFilterPlus2 | kChrFilterPlus3;
static_assert((FILTER_PLUS | FILTER_PLUS_1 | FILTER_PLUS_2 | FILTER_PLUS_3) >> kFilterToFlagsShift == kFilterPlusFlags);

// The numero sign is often read as "Nº", and the ordinal indicator may come as a letter or as a symbol.
void AddOrdinalIndicators(CharacterSet& characters) {
  const int letter = ChrCodeToIndex(MakeCode('o', '_'));
  if (characters[ChrUnicodeToIndex(u'№')]) characters.set(letter);
  if (characters[letter]) characters.set(ChrUnicodeToIndex(u'º'));
}

CharacterSet CharactersOfScripts(uint32_t scripts) {
  CharacterSet characters;
  for (int index = 0; index < kCharacterCount; ++index) characters[index] = CharacterAt(index).script & scripts;
  return characters;
}

CharacterSet CollectCharacters(const LANGUAGE_INFO& language) {
  CharacterSet characters = CharactersOfScripts(SCRIPT_COMMON | SCRIPT_LATIN | language.script);
  for (const CHR_CODE* code = language.letters; *code; ++code) characters.set(ChrCodeToIndex(*code));
  AddOrdinalIndicators(characters);
  return characters;
}

}  // namespace

CharacterSet HCHR::Flagged(CharacterFlag flag) const {
  CharacterSet characters;
  for (int index = 0; index < kCharacterCount; ++index) characters[index] = flags[index] & flag;
  return characters;
}

void HCHR::AssignFlag(CharacterFlag flag, const CharacterSet& characters) {
  for (int index = 0; index < kCharacterCount; ++index) {
    flags[index] = static_cast<uint8_t>(characters[index] ? flags[index] | flag : flags[index] & ~flag);
  }
}

RECERR ChrParseCharString(const char16_t* text, CharacterSet& characters, bool with_partners) {
  if (!text) {
    characters.set();
    return REC_OK;
  }
  characters.reset();
  RECERR result = REC_OK;
  for (; *text; ++text) {
    const int index = ChrUnicodeToIndex(*text);
    if (index == kNoCharacter) {
      result = CHR_RANGE_ERR;
      continue;
    }
    characters.set(index);
    if (with_partners) characters.set(CharacterAt(index).partner_index);
  }
  AddOrdinalIndicators(characters);
  return result;
}

const CharacterSet& CharactersOfLanguage(LANGUAGES language) {
  static const auto sets = [] {
    std::array<CharacterSet, LANG_SIZE + 1> collected;
    std::ranges::transform(LanguageRows(), collected.begin(), CollectCharacters);
    collected.back() = CharactersOfScripts(SCRIPT_COMMON);
    return collected;
  }();
  return IsLanguage(language) ? sets[language] : sets.back();
}

CharacterSet ChrLanguageCharacters(const LANG_ENA languages) {
  CharacterSet characters = CharactersOfLanguage(LANG_NO);
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (languages[language]) characters |= CharactersOfLanguage(static_cast<LANGUAGES>(language));
  }
  return characters;
}

bool ChrStateSetLanguages(HCHR& state, const LANG_ENA languages) {
  if (std::ranges::equal(state.languages, std::span(languages, LANG_SIZE))) return false;
  std::copy_n(languages, LANG_SIZE, state.languages.begin());
  return true;
}

void ChrStateApplyLanguages(HCHR& state) {
  state.language_count = static_cast<int>(LANG_SIZE - std::ranges::count(state.languages, 0));
  state.AssignFlag(kChrLanguage, ChrLanguageCharacters(state.languages.data()));
}

void RecomputeEnabled(HCHR& state, CHR_FILTER filter) {
  const int sufficient = kChrSection | kChrLanguagesPlus | (filter >> kFilterToFlagsShift & kFilterPlusFlags);
  CharacterSet enabled;
  for (int index = 0; index < kCharacterCount; ++index) {
    const CHR_CHAR_INFO& row = CharacterAt(index);
    const bool in_languages =
        state.language_count != 0 && (row.script == SCRIPT_COMMON || (state.flags[index] & kChrLanguage));
    enabled[index] = (state.flags[index] & sufficient) || (in_languages && (row.type & filter));
  }
  state.AssignFlag(kChrEnabled, enabled);
  state.enabled_count = static_cast<uint16_t>(enabled.count());
  state.dirty = 0;
}

void ChrRecomputeEnabled(HCHR& state) {
  CHR_FILTER filter;
  ChrGetEnachrs(&filter);
  RecomputeEnabled(state, filter);
  TraceEnabled(state, 1);
}

void TraceEnabled(const HCHR& state, uint32_t set) {
  Trace(LogModule::kText, "_logChr: enabled=%i", set);
  Trace(LogModule::kText, "_logChr: Number Of Enabled: %i", state.enabled_count);
}

}  // namespace velmora
