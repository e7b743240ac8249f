// The one lower-casing of the classifier's texts: document words, stop words, n-grams and meta-word patterns meet in
// this form, so that they compare code unit by code unit.
#pragma once

#include <velmora/languages.h>

#include <string>

#include "support/unicode.h"

namespace velmora::DC {

constexpr bool UsesTurkishCase(LANGUAGES language) { return language == LANG_TUR; }

// One code unit; a surrogate stays as it is, so a text never changes its length.
inline char16_t LowerCodeUnit(char16_t unit, bool turkish) {
  const char32_t lower = tolower_uni(unit, turkish);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

inline void LowerInPlace(std::u16string& text, LANGUAGES language) {
  const bool turkish = UsesTurkishCase(language);
  for (char16_t& unit : text) unit = LowerCodeUnit(unit, turkish);
}

}  // namespace velmora::DC
