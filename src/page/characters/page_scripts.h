// Which of the scripts that need engines of their own are enabled on a page.
#pragma once

#include "page/page.h"

namespace velmora {

inline bool IsLanguageEnabled(const CPage& page, LANGUAGES language) {
  const int* enabled = page.GetEnabledLanguages();
  return enabled && enabled[language];
}

inline bool IsArabicPage(const CPage& page) { return IsLanguageEnabled(page, LANG_ARA); }
inline bool IsHebrewPage(const CPage& page) { return IsLanguageEnabled(page, LANG_HEB); }
inline bool IsThaiPage(const CPage& page) { return IsLanguageEnabled(page, LANG_THA); }

// Whether most letters of the page that have a direction, those of its PDF text layer where it has one, are Hebrew or
// Arabic: the text that a PDF states is what its author wrote, whatever languages recognition reads in.
bool TextReadsRightToLeft(const CPage& page);
// Whether the page reads its columns from the right: it is read in Hebrew or Arabic, or its text is written so.
bool ReadsRightToLeft(const CPage& page);

enum class AsianKind { kNone = 0, kCjk = 1, kThaiOrHebrew = 2 };

inline AsianKind GetPageAsianKind(const CPage& page) {
  for (const LANGUAGES language : {LANG_JPN, LANG_CHS, LANG_CHT, LANG_KRN}) {
    if (IsLanguageEnabled(page, language)) return AsianKind::kCjk;
  }
  return IsThaiPage(page) || IsHebrewPage(page) ? AsianKind::kThaiOrHebrew : AsianKind::kNone;
}

inline bool IsThaiOrHebrewPage(const CPage& page) { return GetPageAsianKind(page) == AsianKind::kThaiOrHebrew; }
inline bool IsAsianOrArabicPage(const CPage& page) {
  return GetPageAsianKind(page) == AsianKind::kCjk || IsArabicPage(page);
}

}  // namespace velmora
