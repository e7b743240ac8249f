// The language of texts for the user, kept in the setting Global.UILanguage.
#pragma once

#include <string>

namespace velmora {

inline constexpr char kEnglishCode[] = "eng";

// Creates the setting, with the system's language as its default, unless it exists. Shut-down deletes it.
void EnsureUILangSetting();

struct UiLanguage {
  std::string code;  // three letters; English when the setting names no language
  bool known;
};

// Resolves the setting's value, and in a started library replaces it by the code.
UiLanguage FindUILangName();

}  // namespace velmora
