// The constant table of the recognition languages.
#pragma once

#include <velmora/languages.h>

#include <span>
#include <string_view>

namespace velmora {

constexpr bool IsLanguage(int value) { return value >= 0 && value < LANG_SIZE; }

// Indexed by LANGUAGES.
std::span<const LANGUAGE_INFO, LANG_SIZE> LanguageRows();
// Null for a value that is no language.
const LANGUAGE_INFO* GetLanguageRow(int language);

// The name of a LANGUAGES value, LANG_NO, LANG_AUTO and LANG_UD included; null for any other.
const char* LanguageEnumName(int value);

// The part of a row's BCP 47 field after the comma and "=", or the whole field when it has no comma.
std::string_view FullTagOf(const LANGUAGE_INFO& row);

}  // namespace velmora
