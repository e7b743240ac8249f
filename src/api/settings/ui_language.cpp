/*
 * Keeps the language of texts for the user in one setting and turns the name found there into a
 * language code. The setting is made when first needed, with a default taken from the locale in
 * the environment, and both exported calls reach it through a helper that makes it first. Resolve
 * maps a name to its code and falls back to English, marking the language as not known.
 * FindUILangName does this for the stored name and writes the code back in a started library. The
 * setter holds the same section around its write and that check, so that they count as one step.
 */
#include "api/settings/ui_language.h"

#include <velmora/settings.h>

#include <cstdlib>

#include "core/api_call.h"
#include "core/library_state.h"
#include "core/settings/access.h"
#include "support/critical_section.h"
#include "support/text.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

constexpr std::string_view kKey = "Global.UILanguage";

UiLanguage Resolve(const std::string& name) {
  // English needs no lookup, so the fallback does not depend on the language table.
  if (name == kEnglishCode) return {name, true};
  // A name that is not found is an ordinary answer here, so the lookup must not disturb the last
  // error that the host may still want to read.
  const SavedError unchanged;
  LANGUAGES language{};
  const bool found = !name.empty() && !Failed(ChrSelectLanguage(LANGCODE_ALL, name.c_str(), &language, nullptr));
  const LANGUAGE_INFO* row = found ? GetLanguageRow(language) : nullptr;
  return row ? UiLanguage{row->iso_639_2t, true} : UiLanguage{kEnglishCode, false};
}

// "de" for the locale "de_AT.UTF-8".
std::string SystemLanguage() {
  // The first variable with a language in it wins, in the usual order of precedence for locales.
  // An unset or empty one is passed over.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view locale = ViewOf(std::getenv(variable));
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // "C.UTF-8" is cut to "C" above and also ends here. It stops the search, so a later LANG is
    // not consulted and the result is English.
    if (language == "C" || language == "POSIX") break;
    if (!language.empty()) return std::string(language);
  }
  return kEnglishCode;
}

CBaseSettingData& UiLanguageSetting() {
  EnsureUILangSetting();
  return ValueRecord(NodeOfKey(kKey));
}

}  // namespace

void EnsureUILangSetting() {
  // A node without a setting does not count as existing: the setting is still added.
  if (const CStsTreeNode* node = StsManRoot().SearchChildNode(kKey); node && node->HasSetting()) return;
  const std::string system = SystemLanguage();
  const UiLanguage language = Resolve(system);
  // The texts fall back to English, and the host can read which language of the system was not known.
  if (!language.known) SetError(CHR_NOLANGUAGE_ERR, system);
  StsManRoot().AddChildNode(kKey, std::make_unique<CStringSettingData>(STS_RESOURCE | STS_INTERNAL, language.code));
}

UiLanguage FindUILangName() {
  const SectionLock lock(Section::kUiLanguage);
  try {
    CBaseSettingData& setting = UiLanguageSetting();
    const std::string name = setting.GetValueAsString();
    UiLanguage language = Resolve(name);
    // Writes only when the code differs from the stored name, so a value that is already a code is
    // left alone.
    if (LibraryStarted() && language.code != name) setting.SetValueAsString(language.code);
    return language;
  } catch (...) {
    // Texts for the user are never refused for their language: they are given in English.
    LogError(LogModule::kApi, "FindUILangName exception\n");
    return {kEnglishCode, false};
  }
}

}  // namespace velmora

using namespace velmora;

RECERR kRecSetUILang(const char* lang) {
  return ApiCall(CoreCallSite("lang=%s"), lang).Run([&] {
    // FindUILangName below enters this section again on the same thread, so the section has to
    // allow that.
    const SectionLock lock(Section::kUiLanguage);
    // The name is stored before it is checked. If it is unknown, FindUILangName puts the English
    // code in its place in a started library, and the host gets CHR_NOLANGUAGE_ERR.
    UiLanguageSetting().SetValueAsString(ViewOf(lang));
    return FindUILangName().known ? REC_OK : SetError(CHR_NOLANGUAGE_ERR, ViewOf(lang));
  });
}

RECERR kRecGetUILang(char* langbuff, int buffersize) {
  return ApiCall(CoreCallSite("langbuff=%p, buffersize=%i"), langbuff, buffersize).Needs(langbuff).Run([&] {
    // Gives the stored name as it is, without resolving it.
    const std::string language = UiLanguageSetting().GetValueAsString();
    CopyText(langbuff, buffersize, language);
    ApiCall::Detail("langbuff=%s", language);
  });
}
