// The enabled characters of a page and of its zones. Queries recompute a stale record in place, so the caller holds
// the page.
#pragma once

#include "text/characters/character_state.h"

namespace velmora {

class CPage;

// `status` is the result with which the languages were obtained: 0, or the warning of their detection.
RECERR ChrPageSetLanguages(CPage& page, const LANG_ENA languages, LanguageLevel level, RECERR status);
// Takes over the current collection's extra characters.
RECERR ChrPageCombChrAndLangData(CPage& page);
// Enables the characters of a user-dictionary section, or none for null. CHR_RANGE_ERR when one has no row.
RECERR ChrPageSetSectionEnabled(CPage& page, const char16_t* characters, bool with_partners);

// The page's record, brought up to date.
HCHR& ChrPageUpdate(CPage& page);

RECERR ChrPageGetNumberOfEnabled(CPage& page, uint16_t* count);
// CHR_CHARACTER_ERR without a row.
RECERR ChrPageIsChrenabled(CPage& page, CHR_CODE code, uint32_t* enabled);
RECERR ChrPageUIsChrenabled(CPage& page, char16_t character, uint32_t* enabled);
bool ChrPageIsEnabled(CPage& page, CHR_CODE code);
bool ChrPageUIsEnabled(CPage& page, char16_t character);

// Keeps the characters now enabled as one of the page's 32 sets. CHR_RANGE_ERR unless `set` is a single bit.
RECERR ChrPageSetZoneCharset(CPage& page, uint32_t set);
// The sets that hold a character.
RECERR ChrPageIsChrenabledInSet(CPage& page, CHR_CODE code, uint32_t* sets);
uint32_t ChrPageUIsEnabledInSet(CPage& page, char16_t character);
// The characters in any of `sets`: their number, and that many units without a terminator.
int ChrPageGetNumberOfEnabledInSet(CPage& page, uint32_t sets);
void ChrPageUGetEnabledInSet(CPage& page, uint32_t sets, char16_t* characters);

// As ChrRecommendLanguage, for the page's characters.
RECERR ChrPageRecommendLanguage(CPage& page, int module, LANGUAGES* language);

// Gives the first character of `text` that has a look-alike among the page's letters that look-alike's base letter;
// CHR_NOTINCODEPAGE_WARN when there is none. `pairs` holds base letters, each followed by its replacement, and is ended
// by 0; null takes those that lead to the script of `language`.
RECERR ChrPageModify2Language(CPage& page, LANGUAGES language, size_t capacity_bytes, CHR_CODE* text,
                              const uint8_t* pairs);

}  // namespace velmora
