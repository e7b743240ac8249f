// The prefixes by which a language's name tells its kind.
#pragma once

#include "support/text.h"

namespace velmora {

inline constexpr std::string_view kLanguageIdPrefix = "LANG_";
inline constexpr std::string_view kLocalePrefix = "LCID_";

// False when the text does not begin with the prefix.
inline bool RemovePrefixNoCase(std::string_view& text, std::string_view prefix) {
  if (!EqualsNoCase(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace velmora
