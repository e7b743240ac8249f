// The exported calls that choose languages and characters.
#include <velmora/characters.h>
#include <velmora/recognition.h>

#include <algorithm>
#include <cstring>

#include "api/page_call.h"
#include "core/settings/keys/recognition.h"
#include "engine/engine_choice.h"
#include "support/text.h"
#include "text/languages/language_table.h"

using namespace velmora;

namespace {

void TraceLanguages(const char* title, const LANG_ENA languages) {
  if (!LogEnabled()) return;
  std::string list;
  for (int i = 0; i < LANG_SIZE; ++i) {
    if (languages[i]) list += Format(" [%i(%s)]=%i", i, LanguageRows()[i].id, languages[i]);
  }
  ApiCall::Detail("%s%s", title, list);
}

// The languages that `choice` stands for, as far as they can be read.
RECERR Expand(LANGUAGES choice, LANG_ENA chosen) {
  if (choice == LANG_NO) return REC_OK;
  if (IsLanguage(choice)) {
    chosen[choice] = 1;
    return OcrManageLanguages(choice) ? REC_OK : API_LANGUAGESET_ERR;
  }
  const int scripts = choice == LANG_ALL         ? ~0
                      : choice == LANG_ALL_LATIN ? +SCRIPT_LATIN
                      : choice == LANG_ALL_ASIAN ? +SCRIPT_ASIAN
                                                 : 0;
  for (int i = 0; i < LANG_SIZE; ++i) chosen[i] = (LanguageRows()[i].script & scripts) != 0;
  const bool all_readable = IsLangSetValid(chosen, chosen);
  if (std::count(chosen, chosen + LANG_SIZE, 1) > 0) return REC_OK;
  return all_readable ? API_PARAMETER_ERR : API_LANGUAGESET_ERR;
}

template <size_t kSize>
void Fill(char (&field)[kSize], std::string_view text) {
  CopyText(field, kSize, text);
}

LANGUAGE_DESCRIPTION Describe(const LANGUAGE_INFO& row) {
  LANGUAGE_DESCRIPTION description{};
  description.iLangGroup = row.script;
  description.iContinent = row.continents;
  description.LocaleId = static_cast<uint16_t>(row.lcid);
  description.modules = static_cast<uint32_t>(row.modules);
  Fill(description.EnglishName, row.english_name);
  Fill(description.Name_Internal, ViewOf(row.id).substr(sizeof "LANG_" - 1));
  Fill(description.Name_ISO_639_2B, ViewOf(row.iso_639_2b));
  Fill(description.Name_ISO_639_2T, ViewOf(row.iso_639_2t));
  Fill(description.Name_Windows, ViewOf(row.windows_code));

  const std::string_view tags = ViewOf(row.bcp47);
  if (tags.empty()) return description;
  if (tags[0] != ',') Fill(description.Name_ISO_639_1, tags.substr(0, 2));
  const bool is_bare_code = tags.size() == 2;
  Fill(description.Name_BCP_47,
       is_bare_code ? Format("%s-%c%c", tags, AsciiUpper(tags[0]), AsciiUpper(tags[1])) : FullTagOf(row));
  return description;
}

// The texts of a description as a search pattern. A text longer than its field runs on into the next one, as a host
// that wrote it with a plain string copy left it: it is read on to its end, within the record, and the field it ran
// into is not taken, since what that holds is the end of the longer text. An empty text names nothing.
class DescriptionTexts {
 public:
  explicit DescriptionTexts(const LANGUAGE_DESCRIPTION& description)
      : record_(reinterpret_cast<const char*>(&description)),
        english_(RunOn(description.EnglishName)),
        tag_(Ended(description.EnglishName) ? RunOn(description.Name_BCP_47) : ""),
        id_(Ended(description.Name_BCP_47) ? RunOn(description.Name_Internal) : ""),
        short_code_(RunOn(description.Name_ISO_639_1)),
        bibliographic_(Ended(description.Name_ISO_639_1) ? RunOn(description.Name_ISO_639_2B) : ""),
        terminology_(RunOn(description.Name_ISO_639_2T)),
        windows_(RunOn(description.Name_Windows)) {}

  LANGUAGE_INFO Pattern(const LANGUAGE_DESCRIPTION& description) const {
    LANGUAGE_INFO pattern{};
    pattern.script = static_cast<SCRIPT_GROUP>(description.iLangGroup);
    pattern.continents = description.iContinent;
    pattern.lcid = description.LocaleId;
    pattern.modules = description.modules;
    pattern.id = Wanted(id_);
    pattern.english_name = Wanted(english_);
    pattern.iso_639_2t = Wanted(terminology_);
    pattern.iso_639_2b = Wanted(bibliographic_);
    pattern.windows_code = Wanted(windows_);
    pattern.bcp47 = tag_.empty() ? Wanted(short_code_) : tag_.c_str();
    return pattern;
  }

 private:
  template <size_t kSize>
  static bool Ended(const char (&field)[kSize]) {
    return std::memchr(field, 0, kSize) != nullptr;
  }
  std::string RunOn(const char* field) const {
    const char* end = record_ + sizeof(LANGUAGE_DESCRIPTION);
    return {field, std::find(field, end, '\0')};
  }
  static const char* Wanted(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

  const char* record_;
  std::string english_, tag_, id_, short_code_, bibliographic_, terminology_, windows_;
};

// A buffer that is too small gets the text's beginning.
void CopyCharacters(RECERR (*get)(WCHAR*, size_t), WCHAR* buffer, size_t bytes) {
  std::u16string text(UINT16_MAX, 0);
  get(text.data(), text.size() * sizeof(WCHAR));
  CopyText(buffer, static_cast<ptrdiff_t>(bytes / sizeof(WCHAR)), ViewOf(text.c_str()));
}

}  // namespace

RECERR kRecSetLanguages(int sid, const LANG_ENA pOcrLanguages) {
  return ApiCall(sid, "sid=%i, pOcrLanguages=%p", sid, pOcrLanguages)
      .Needs(pOcrLanguages, "pOcrLanguages is not valid")
      .Run([&] {
        TraceLanguages("Enabled Languages:", pOcrLanguages);
        const RECERR stored = ChrSetLanguages(pOcrLanguages);
        if (!IsLangSetValid(pOcrLanguages, nullptr)) return API_LANGUAGESET_ERR;
        if (stored == API_PARAMETER_ERR) ApiCall::Complain("pOcrLanguages is not valid");
        return stored;
      });
}

RECERR kRecGetLanguages(int sid, LANG_ENA pOcrLanguages) {
  return ApiCall(sid, "sid=%i, pOcrLanguages=%p", sid, pOcrLanguages)
      .Needs(pOcrLanguages, "pOcrLanguages is not valid")
      .Run([&] {
        ChrGetLanguages(pOcrLanguages);
        TraceLanguages("Enabled Languages:", pOcrLanguages);
      });
}

RECERR kRecManageLanguages(int sid, MANAGE_LANG action, LANGUAGES OcrLanguage) {
  return ApiCall(sid, "sid=%i, action=%i, OcrLanguage=%i", sid, action, OcrLanguage).Run([&]() -> RECERR {
    LANG_ENA chosen = {}, languages = {};
    RETURN_IF_FAILED(Expand(OcrLanguage, chosen));
    if (action != SET_LANG) ChrGetLanguages(languages);
    for (int i = 0; i < LANG_SIZE; ++i) {
      if (!chosen[i]) continue;
      if (action != IS_LANG_ENABLED) {
        languages[i] = action == INVERT_LANG ? !languages[i] : action != REMOVE_LANG;
      } else if (languages[i]) {
        return ApiCall::WithoutReturnLine(REC_OK);
      }
    }
    // A question answers without a return line; nothing is stored for it.
    return action == IS_LANG_ENABLED ? ApiCall::WithoutReturnLine(CHR_LANGUAGEDISABLED_WARN)
                                     : kRecSetLanguages(sid, languages);
  });
}

RECERR kRecSetSingleLanguageDetection(int sid, INTBOOL bEnable) {
  return ApiCall(sid, "sid=%i, bEnable=%d", sid, bEnable).Run([&] { sts_OcrMgrDetectSingleLanguage = bEnable != 0; });
}

RECERR kRecGetSingleLanguageDetection(int sid, INTBOOL* pbEnable) {
  return ApiCall(sid, "sid=%i, pbEnable=%p", sid, pbEnable).Needs(pbEnable).Run([&] {
    *pbEnable = sts_OcrMgrDetectSingleLanguage.Get();
  });
}

RECERR kRecGetPageLanguages(HPAGE hPage, LANG_ENA pOcrLanguages) {
  return ApiCall("hPage=%p, pOcrLanguages=%p", hPage, pOcrLanguages)
      .NeedsFirst(hPage, "hPage is not valid")
      .NeedsFirst(pOcrLanguages, "pOcrLanguages is not valid")
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        const int* enabled = page.GetEnabledLanguages();
        if (!enabled) return IMG_MISMATCH_ERR;
        std::copy_n(enabled, LANG_SIZE, pOcrLanguages);
        TraceLanguages("Languages of page:", pOcrLanguages);
        return SetError(page.GetLanguageStatus() == LANGDET_DEFAULT_WARN ? LANGDET_DEFAULT_WARN : REC_OK);
      });
}

RECERR kRecGetLanguageInfo(LANGUAGES lang, LANGUAGE_DESCRIPTION* pInfo) {
  return ApiCall("lang=%i, pInfo=%p", lang, pInfo).Needs(pInfo).Run([&]() -> RECERR {
    *pInfo = {};
    LANGUAGE_INFO row;
    RETURN_IF_FAILED(ChrGetLanguageInfo(lang, &row));
    ApiCall::Detail("%s", row.id);
    *pInfo = Describe(row);
    return REC_OK;
  });
}

RECERR kRecFindLanguages(const LANGUAGE_DESCRIPTION* pInfo, LANG_ENA pLanguages) {
  return ApiCall("pInfo=%p, pLanguages=%p", pInfo, pLanguages).Needs(pInfo && pLanguages).Run([&] {
    const LANGUAGE_DESCRIPTION& info = *pInfo;
    ApiCall::Detail("pInfo: iLangGroup=0x%x, iContinent=0x%x, Name: E=%s, B=%s, I=%s, 1=%s, 2=%s, 3=%s, W=%s, ID=%d",
                    info.iLangGroup, info.iContinent, ViewOfField(info.EnglishName), ViewOfField(info.Name_BCP_47),
                    ViewOfField(info.Name_Internal), ViewOfField(info.Name_ISO_639_1),
                    ViewOfField(info.Name_ISO_639_2B), ViewOfField(info.Name_ISO_639_2T),
                    ViewOfField(info.Name_Windows), +info.LocaleId);
    const RECERR result = ChrSelectLanguages(pLanguages, nullptr, DescriptionTexts(info).Pattern(info));
    TraceLanguages("Found Languages:", pLanguages);
    return result;
  });
}

RECERR kRecFindLanguageExU8(int coding, const char* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages) {
  return ApiCall("coding=%#x, pLangName=%s, pLanguage=%p, pLanguages=%p", coding, pLangName, pLanguage, pLanguages)
      .Needs(pLanguage)
      .Run([&] {
        const RECERR result = ChrSelectLanguage(coding, pLangName, pLanguage, pLanguages);
        ApiCall::Detail("Found language: %i", *pLanguage);
        if (pLanguages) TraceLanguages("Found Languages:", pLanguages);
        return result;
      });
}

RECERR kRecFindLanguageExA(int coding, const char* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages) {
  return kRecFindLanguageExU8(coding, pLangName, pLanguage, pLanguages);
}

RECERR kRecFindLanguageExW(int coding, const WCHAR* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages) {
  return kRecFindLanguageExU8(coding, Utf8Str(pLangName), pLanguage, pLanguages);
}

RECERR kRecSetLanguagesPlus(int sid, const WCHAR* pOcrLplus) {
  return ApiCall(sid, "sid=%i, pOcrLplus=%S", sid, pOcrLplus)
      .Needs(pOcrLplus, "kRecSetLanguagesPlus: pOcrLplus is not valid")
      .Run([&] { return ChrSetLanguagesplus(pOcrLplus); });
}

RECERR kRecSetLanguagesPlusW(int sid, const WCHAR* pOcrLplus) { return kRecSetLanguagesPlus(sid, pOcrLplus); }

RECERR kRecGetLanguagesPlus(int sid, WCHAR* pOcrLplus, size_t iBSize) {
  return ApiCall(sid, "sid=%i, pOcrLplus=%p, iBSize=%Iu", sid, pOcrLplus, iBSize).Needs(pOcrLplus).Run([&] {
    CopyCharacters(ChrGetLanguagesplus, pOcrLplus, iBSize);
    if (iBSize >= sizeof(WCHAR)) ApiCall::Detail("pOcrLplus=%S", static_cast<const WCHAR*>(pOcrLplus));
  });
}

RECERR kRecGetLanguagesPlusW(int sid, WCHAR* pOcrLplus, size_t iBSize) {
  return kRecGetLanguagesPlus(sid, pOcrLplus, iBSize);
}

RECERR kRecSetFilterPlus(int sid, const WCHAR* pFilterPlus) {
  return ApiCall(sid, "sid=%i, pFilterPlus=%S", sid, pFilterPlus).Needs(pFilterPlus).Run([&] {
    return ChrSetEnabledplus(0, pFilterPlus);
  });
}

RECERR kRecSetFilterPlusExW(int sid, int indx, const WCHAR* pFilterPlus) {
  return ApiCall(sid, "sid=%i, indx=%i, pFilterPlus=%S", sid, indx, pFilterPlus).Needs(pFilterPlus).Run([&] {
    return ChrSetEnabledplus(indx, pFilterPlus);
  });
}

RECERR kRecSetFilterPlusExU8(int sid, int indx, const char* pFilterPlus) {
  return kRecSetFilterPlusExW(sid, indx, Utf8toUtf16(pFilterPlus));
}

RECERR kRecSetFilterPlusExA(int sid, int indx, const char* pFilterPlus) {
  return kRecSetFilterPlusExU8(sid, indx, pFilterPlus);
}

RECERR kRecGetFilterPlus(int sid, WCHAR* pFilterPlus, size_t iSize) {
  return ApiCall(sid, "sid=%i, pFilterPlus=%p, iSize=%Iu", sid, pFilterPlus, iSize).Needs(pFilterPlus).Run([&] {
    CopyCharacters(ChrGetEnabledplus, pFilterPlus, iSize);
  });
}
