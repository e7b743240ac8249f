/*
 * Keeps the character state of a page: which characters its languages and section enable, and
 * which zone sets contain them. Setters change the flags and mark the state dirty, and
 * ChrPageUpdate brings the enabled characters up to date when they are next asked for.
 * ChrPageSetZoneCharset then saves the current selection under one bit of zone_sets, and the InSet
 * functions read those saved selections.
 */
#include "page/characters/page_characters.h"

#include <velmora/errors.h>

#include <algorithm>
#include <bit>

#include "page/page.h"
#include "support/error.h"
#include "text/languages/recommend_language.h"
#include "text/outputs.h"

namespace velmora {
namespace {

HCHR& StateOf(CPage& page) {
  // The state is created on first use, so even a query may change the page.
  if (!page.GetLangInfo()) page.ChrStrucInit();
  return *page.GetLangInfo();
}

uint32_t SetsAt(CPage& page, int index) { return index == kNoCharacter ? 0 : StateOf(page).zone_sets[index]; }

}  // namespace

RECERR ChrPageSetLanguages(CPage& page, const LANG_ENA languages, LanguageLevel level, RECERR status) {
  HCHR& state = StateOf(page);
  ChrStateSetLanguages(state, languages);
  state.dirty = 1;
  state.language_mode = level;
  page.SetLanguageStatus(status);
  // Only the recognition level takes over the global flags at once; at other levels the caller has
  // to combine them.
  return level == LanguageLevel::kRecognition ? ChrPageCombChrAndLangData(page) : REC_OK;
}

RECERR ChrPageCombChrAndLangData(CPage& page) {
  constexpr uint8_t kPageOwn = kChrLanguage | kChrEnabled;
  const HCHR global = GlobalCharacterState();
  HCHR& state = StateOf(page);
  for (int index = 0; index < kCharacterCount; ++index) {
    // The language and enabled bits stay the page's own, and all other bits are replaced by the
    // global ones.
    state.flags[index] = static_cast<uint8_t>((state.flags[index] & kPageOwn) | (global.flags[index] & ~kPageOwn));
  }
  state.enabled_count = 0;
  state.language_count = 0;
  state.dirty = 1;
  return REC_OK;
}

RECERR ChrPageSetSectionEnabled(CPage& page, const char16_t* characters, bool with_partners) {
  HCHR& state = StateOf(page);
  state.dirty = 1;
  CharacterSet section;
  // Null leaves `section` empty, which clears the section flag of every character. If parsing
  // fails, the function returns before the flag is assigned, so the former section stays.
  if (characters) RETURN_IF_FAILED(ChrParseCharString(characters, section, with_partners));
  state.AssignFlag(kChrSection, section);
  return REC_OK;
}

HCHR& ChrPageUpdate(CPage& page) {
  HCHR& state = StateOf(page);
  if (state.dirty) {
    // The languages go first, so that the enabled characters are worked out from the current ones.
    ChrStateApplyLanguages(state);
    ChrRecomputeEnabled(state);
  }
  return state;
}

RECERR ChrPageGetNumberOfEnabled(CPage& page, uint16_t* count) {
  Store(count, ChrPageUpdate(page).enabled_count);
  return REC_OK;
}

RECERR ChrPageIsChrenabled(CPage& page, CHR_CODE code, uint32_t* enabled) {
  // The answer is stored even for an unknown code, together with the error; ChrPageUIsChrenabled
  // leaves the output alone in that case.
  Store(enabled, ChrPageIsEnabled(page, code));
  return ChrCodeToIndex(code) == kNoCharacter ? CHR_CHARACTER_ERR : REC_OK;
}

RECERR ChrPageUIsChrenabled(CPage& page, char16_t character, uint32_t* enabled) {
  const bool answer = ChrPageUIsEnabled(page, character);
  if (!ChrIsUnicode(character)) return CHR_CHARACTER_ERR;
  Store(enabled, answer);
  return REC_OK;
}

bool ChrPageIsEnabled(CPage& page, CHR_CODE code) { return ChrPageUpdate(page).IsEnabled(ChrCodeToIndex(code)); }

bool ChrPageUIsEnabled(CPage& page, char16_t character) {
  return ChrPageUpdate(page).IsEnabled(ChrUnicodeToIndex(character));
}

RECERR ChrPageSetZoneCharset(CPage& page, uint32_t set) {
  HCHR& state = ChrPageUpdate(page);
  // A selection is saved under exactly one bit: 4 is accepted, 0 and 6 are refused.
  if (!std::has_single_bit(set)) return CHR_RANGE_ERR;
  for (int index = 0; index < kCharacterCount; ++index) {
    // Only the bit of `set` changes. With `set` 2, a character in sets 5 goes to 7 if enabled;
    // with `set` 4, it drops to 1 if not.
    state.zone_sets[index] = state.IsEnabled(index) ? state.zone_sets[index] | set : state.zone_sets[index] & ~set;
  }
  TraceEnabled(state, set);
  return REC_OK;
}

RECERR ChrPageIsChrenabledInSet(CPage& page, CHR_CODE code, uint32_t* sets) {
  const int index = ChrCodeToIndex(code);
  // This reads the saved selection without an update, so a later change of languages shows only
  // after ChrPageSetZoneCharset has run again.
  Store(sets, SetsAt(page, index));
  return index == kNoCharacter ? CHR_CHARACTER_ERR : REC_OK;
}

uint32_t ChrPageUIsEnabledInSet(CPage& page, char16_t character) { return SetsAt(page, ChrUnicodeToIndex(character)); }

int ChrPageGetNumberOfEnabledInSet(CPage& page, uint32_t sets) {
  // `sets` may combine several bits; a character that is in more than one of them counts once.
  return static_cast<int>(std::ranges::count_if(StateOf(page).zone_sets, [&](uint32_t own) { return own & sets; }));
}

void ChrPageUGetEnabledInSet(CPage& page, uint32_t sets, char16_t* characters) {
  const HCHR& state = StateOf(page);
  for (int index = 0; index < kCharacterCount; ++index) {
    // No terminator is written, and the buffer must have room for as many characters as
    // ChrPageGetNumberOfEnabledInSet counts for the same `sets`.
    if (state.zone_sets[index] & sets) *characters++ = CharacterAt(index).unicode;
  }
}

RECERR ChrPageRecommendLanguage(CPage& page, int module, LANGUAGES* language) {
  Store(language, RecommendLanguage(ChrPageUpdate(page), module));
  return REC_OK;
}

RECERR ChrPageModify2Language(CPage& page, LANGUAGES language, size_t capacity_bytes, CHR_CODE* text,
                              const uint8_t* pairs) {
  // The capacity is in bytes; a remainder too small for a whole code is left out.
  const std::span codes(text, capacity_bytes / sizeof(CHR_CODE));
  return ReplaceByLookAlike(ChrPageUpdate(page), language, codes, pairs) ? REC_OK : CHR_NOTINCODEPAGE_WARN;
}

}  // namespace velmora
