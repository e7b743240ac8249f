#include <velmora/languages.h>

#include "core/api_call.h"
#include "support/text.h"

using namespace velmora;

RECERR kRecFindLanguageU8(const char* pLangName, LANGUAGES* pLanguage) {
  return ApiCall("pLangName=%s, pLanguage=%p", pLangName, pLanguage).Needs(pLangName && pLanguage).Run([&] {
    const RECERR result = ChrSelectLanguage(LANGCODE_ALL, pLangName, pLanguage, nullptr);
    ApiCall::Detail("Found language: %i", *pLanguage);
    return result;
  });
}

RECERR kRecFindLanguageA(const char* pLangName, LANGUAGES* pLanguage) {
  return kRecFindLanguageU8(pLangName, pLanguage);
}

RECERR kRecFindLanguageW(const WCHAR* pLangName, LANGUAGES* pLanguage) {
  return kRecFindLanguageU8(Utf8Str(pLangName), pLanguage);
}

RECERR kRecGetOcrLanguagesCapa(int sid, LANG_ENA pOcrLanguages) {
  const CallSite site("sid=%i, pOcrLanguages=%p", "kRecGetOcrLanguagesCapa -- doesn't do anything yet");
  return ApiCall(sid, site, sid, pOcrLanguages).Run([] {});
}
