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
