// The prefixes by which a language's name tells its kind.
#pragma once

#include "support/text.h"

namespace velmora {

inline constexpr std::string_view kLanguageIdPrefix = "LANG_";
inline constexpr std::string_view kLocalePrefix = "LCID_";

}  // namespace velmora
