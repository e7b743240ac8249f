// The exported calls on a project's text databases, logs, cache and debug streams, and the list of image-file
// extensions.
#include <velmora/classifier.h>
#include <velmora/imf.h>
#include <velmora/library.h>

#include <set>

#include "classifier/api/dc_call.h"
#include "classifier/project/project_settings.h"
#include "core/api_call.h"
#include "support/thread_state.h"

using namespace velmora;
using namespace velmora::DC;

namespace {

// The formats whose extensions the full list gathers: every one but the stored page.
constexpr int kAllFormats = 46;
// The number is left out only when the full list is gathered; asked for by itself, it is looked up
// like the other formats.
constexpr int kStoredPageFormat = 40;

// A getter hands out the text whatever the model answered.
RECERR HandOutXml(RECERR result, const std::u16string& xml, WCHAR** out) {
  // HandOut throws when it gets no memory for the copy, so that error then replaces the getter's
  // result. Otherwise the caller gets the text together with the getter's code, even when that
  // code is a failure.
  HandOut(xml, out);
  return result;
}

using ProjectGetter = RECERR (DCProject::*)(LANGUAGES, std::u16string&) const;
using ProjectSetter = RECERR (DCProject::*)(LANGUAGES, const std::u16string&);
using ProjectClear = RECERR (DCProject::*)(LANGUAGES);

// The format text in `site` has to name the handle, the language and the out-pointer in this
// order, because these three values are passed along with it. A getter is a const member and
// changes nothing, so a read-only project is accepted.
RECERR GetFromProject(CallSite site, HDCPROJECT hDCProject, LANGUAGES lang, WCHAR** out, ProjectGetter getter) {
  return ApiCall(site, hDCProject, lang, out).Run([&]() -> RECERR {
    // The out-pointer is checked and nulled before the handle is looked at, so a call with a bad
    // handle leaves the caller a null pointer and not a stale one.
    RequireOut(out);
    *out = nullptr;
    const DCProject& project = ProjectOf(hDCProject);
    std::u16string xml;
    const RECERR result = (project.*getter)(lang, xml);
    return HandOutXml(result, xml, out);
  });
}

// The checks run in the order handle, read-only, text: a read-only project is refused with
// DC_HANDLE_ERR even if the text is null as well. The format text in `site` names only the handle
// and the language; the text itself is not passed to it.
RECERR SetInProject(CallSite site, HDCPROJECT hDCProject, LANGUAGES lang, const WCHAR* text, ProjectSetter setter) {
  return ApiCall(site, hDCProject, lang).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    // RequireOut serves here for an input: a null text gives API_PARAMETER_ERR. Passing null is
    // therefore no way to empty a database; that is what ClearInProject is for.
    RequireOut(text);
    return (project.*setter)(lang, std::u16string(text));
  });
}

// Clearing counts as a change, so it passes the same read-only check as setting.
RECERR ClearInProject(CallSite site, HDCPROJECT hDCProject, LANGUAGES lang, ProjectClear clear) {
  return ApiCall(site, hDCProject, lang).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    return (project.*clear)(lang);
  });
}

// A path or file name as the project keeps it: UTF-8.
std::string Utf8Path(const char* path) { return path; }
// The two overloads let GetLogFileName be written once for both character types: the compiler
// picks the conversion by the type of the path.
std::string Utf8Path(const char16_t* path) { return ToUtf8(path); }

// A path handed out in the form of the call.
void HandOutPath(const std::string& path, char** out) { HandOut(path, out); }
// Picked by the type of the out-pointer, so a wide call gets UTF-16 made from the same UTF-8 name.
void HandOutPath(const std::string& path, char16_t** out) { HandOutAsUtf16(path, out); }

using DefaultGetter = RECERR (*)(LANGUAGES, std::u16string&);

// The built-in data of a language, which need no project.
RECERR GetDefaults(CallSite site, LANGUAGES lang, WCHAR** out, DefaultGetter getter) {
  // The getters given here are static members of DCProject, which is why a plain function pointer
  // holds them and no handle is checked.
  return ApiCall(site, lang, out).Run([&]() -> RECERR {
    RequireOut(out);
    *out = nullptr;
    std::u16string xml;
    const RECERR result = getter(lang, xml);
    return HandOutXml(result, xml, out);
  });
}

// One body for the narrow and the wide call. The caller's format text must fit Char: %s for char,
// %S for WCHAR.
template <class Char>
RECERR GetLogFileName(CallSite site, HDCPROJECT hDCProject, const Char* pFileName, int nPage, Char** pLogFileName) {
  return ApiCall(site, hDCProject, pFileName, nPage).Run([&] {
    RequireOut(pLogFileName);
    *pLogFileName = nullptr;
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(pFileName);
    std::string name;
    // When the project has no name to give, the out-pointer stays null and the body reports no
    // error of its own, so callers must test the pointer as well as the result.
    if (project.GetLogFileName(Utf8Path(pFileName), nPage, name)) HandOutPath(name, pLogFileName);
  });
}

// The extension texts of the formats, each once, in byte order, each followed by ';'.
RECERR ExtensionList(IMF_FORMAT filetype, std::string& list) {
  // The set removes duplicates and sorts: formats that answer "tif", "bmp" and "tif" give
  // "bmp;tif;".
  std::set<std::string> texts;
  const auto add = [&](int format) -> RECERR {
    char* text = nullptr;
    // One format that fails makes the whole list fail. `list` is still untouched then, as it is
    // cleared only after every lookup has succeeded.
    RETURN_IF_FAILED(ImfGetExtension(static_cast<IMF_FORMAT>(format), &text));
    // The text is copied into the set before it is freed. A null text counts as an empty string,
    // which sorts first and shows as a lone ';' at the front of the list.
    texts.insert(text == nullptr ? std::string() : std::string(text));
    if (text != nullptr) kRecFree(text);
    return REC_OK;
  };
  if (filetype == kAllFormats) {
    // Runs through 0 to 45; kAllFormats is itself the request for the full list and never looked
    // up as a format.
    for (int format = 0; format < kAllFormats; ++format) {
      if (format != kStoredPageFormat) RETURN_IF_FAILED(add(format));
    }
  } else {
    RETURN_IF_FAILED(add(filetype));
  }
  list.clear();
  for (const std::string& text : texts) list.append(text).append(";");
  return REC_OK;
}

}  // namespace

extern "C" {

// Needs a language only, so it can be called before any project is created or opened.
RECERR kRecGetDCDefaultMetaWords(LANGUAGES lang, WCHAR** ppMetaWords) {
  return GetDefaults({"lang=%i, ppMetaWords=%p"}, lang, ppMetaWords, &DCProject::GetDefaultMetaWordsToXml);
}

// The get, set and clear calls for meta words and stop words differ only in the member they pass
// on. A new rule for all of them belongs in the shared helpers above.
RECERR kRecGetDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang, WCHAR** ppMetaWords) {
  return GetFromProject({"hDCProject=%p, lang=%i, ppMetaWords=%p"}, hDCProject, lang, ppMetaWords,
                        &DCProject::GetMetaWordsToXml);
}
RECERR kRecSetDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang, const WCHAR* pMetaWords) {
  return SetInProject({"hDCProject=%p, lang=%i"}, hDCProject, lang, pMetaWords, &DCProject::SetMetaWordsFromXml);
}
RECERR kRecClearDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang) {
  return ClearInProject({"hDCProject=%p, lang=%i"}, hDCProject, lang, &DCProject::ClearMetaWords);
}

RECERR kRecGetDCDefaultStopWords(LANGUAGES lang, WCHAR** ppStopWords) {
  return GetDefaults({"lang=%i, ppStopWords=%p"}, lang, ppStopWords, &DCProject::GetDefaultStopWordsToXml);
}
RECERR kRecGetDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang, WCHAR** ppStopWords) {
  return GetFromProject({"hDCProject=%p, lang=%i, ppStopWords=%p"}, hDCProject, lang, ppStopWords,
                        &DCProject::GetStopWordsToXml);
}
RECERR kRecSetDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang, const WCHAR* pStopWords) {
  return SetInProject({"hDCProject=%p, lang=%i"}, hDCProject, lang, pStopWords, &DCProject::SetStopWordsFromXml);
}
RECERR kRecClearDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang) {
  return ClearInProject({"hDCProject=%p, lang=%i"}, hDCProject, lang, &DCProject::ClearStopWords);
}

// N-grams are addressed by a class handle, so the shared project helpers do not fit. The order of
// steps is the same as theirs: out-pointer, handle, getter, text.
RECERR kRecGetDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang, WCHAR** ppNGrams) {
  return ApiCall("hDCClass=%p, lang=%i, ppNGrams=%p", hDCClass, lang, ppNGrams).Run([&]() -> RECERR {
    RequireOut(ppNGrams);
    *ppNGrams = nullptr;
    const DCClass& owner = ClassOf(hDCClass);
    std::u16string xml;
    // The project does the work and is told by `&owner` which class is meant. ProjectOfClass
    // checks the project handle too, so a class without a valid project ends in DC_HANDLE_ERR.
    const RECERR result = ProjectOfClass(owner).GetClassNGramsToXml(lang, &owner, xml);
    return HandOutXml(result, xml, ppNGrams);
  });
}

RECERR kRecSetDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang, const WCHAR* pNGrams) {
  return ApiCall("hDCClass=%p, lang=%i", hDCClass, lang).Run([&]() -> RECERR {
    DCClass& owner = ClassOf(hDCClass);
    DCProject& project = ProjectOfClass(owner);
    // A class carries no read-only state that is asked here; the project that it belongs to
    // decides.
    RequireWritable(project);
    RequireOut(pNGrams);
    return project.SetClassNGramsFromXml(lang, &owner, std::u16string(pNGrams));
  });
}

// Follows kRecSetDCClassNGrams up to the read-only check, then clears for this language and class.
RECERR kRecClearDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang) {
  return ApiCall("hDCClass=%p, lang=%i", hDCClass, lang).Run([&]() -> RECERR {
    DCClass& owner = ClassOf(hDCClass);
    DCProject& project = ProjectOfClass(owner);
    RequireWritable(project);
    return project.ClearClassNGrams(lang, &owner);
  });
}

// ---- Logs, cache and debug ----

RECERR kRecSetDCLogLevel(int sid, int level) {
  // The level is stored as given and is tied to no project handle.
  return ApiCall(sid, "sid=%i, level=%i", sid, level).Run([&] { sts_DCLogLevel = level; });
}

RECERR kRecGetDCLogFileNameU8(HDCPROJECT hDCProject, const char* pFileName, int nPage, char** pLogFileName) {
  return GetLogFileName({"hDCProject=%p, pFileName=%s, nPage=%i"}, hDCProject, pFileName, nPage, pLogFileName);
}
// The narrow call is the U8 call under another name: the bytes go through unchanged and the name
// comes back as UTF-8.
RECERR kRecGetDCLogFileNameA(HDCPROJECT hDCProject, const char* pFileName, int nPage, char** pLogFileName) {
  return kRecGetDCLogFileNameU8(hDCProject, pFileName, nPage, pLogFileName);
}
RECERR kRecGetDCLogFileNameW(HDCPROJECT hDCProject, const WCHAR* pFileName, int nPage, WCHAR** pLogFileName) {
  return GetLogFileName({"hDCProject=%p, pFileName=%S, nPage=%i"}, hDCProject, pFileName, nPage, pLogFileName);
}

RECERR kRecGetDCTextProcessorResultW(HDCPROJECT hDCProject, const WCHAR* pFileName, int nPage, int phase,
                                     WCHAR** pResult) {
  return ApiCall("hDCProject=%p, pFileName=%S, nPage=%i, phase=%i", hDCProject, pFileName, nPage, phase).Run([&] {
    RequireOut(pResult);
    *pResult = nullptr;
    DCProject& project = ProjectOf(hDCProject);
    // Comes after the result pointer has been nulled and the handle checked, so a null file name
    // still leaves `*pResult` null.
    RequireOut(pFileName);
    std::u16string text;
    const SavedError keep;
    // The phase number is cast directly, so callers must use the numbering of
    // DCTextProcessorPhase. Without a result the out-pointer stays null.
    if (project.GetDCTextProcessorResult(ToUtf8(pFileName), nPage, static_cast<DCTextProcessorPhase>(phase), text)) {
      HandOut(text, pResult);
    }
  });
}

RECERR kRecSetDCCacheMode(HDCPROJECT hDCProject, INTBOOL bCache) {
  return ApiCall("hDCProject=%p, bCache=%i", hDCProject, bCache).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    // The cache switch is the project's test mode. Any nonzero value turns it on, so 2 works like
    // 1.
    return project.SetTestMode(bCache != 0);
  });
}

RECERR kRecClearDCCache(HDCPROJECT hDCProject) {
  return ApiCall("hDCProject=%p", hDCProject).Run([&] {
    DCProject& project = ProjectOf(hDCProject);
    // Emptying the cache is treated as a change to the project and refused when it is read-only.
    RequireWritable(project);
    project.ClearCache();
  });
}

RECERR kRecDCSetDebug(HDCPROJECT hDCProject, int slot, void* stream) {
  return ApiCall("hDCProject=%p, slot=%i, stream=%p", hDCProject, slot, stream).Run([&] {
    // `stream` must have been a File pointer before it became void*; the cast cannot check that.
    ProjectOf(hDCProject).SetDebug(slot, static_cast<File*>(stream));
  });
}

// ---- Image-file extensions ----

RECERR kRecGetImgFileExtensionsU8(IMF_FORMAT filetype, char** pExtensions) {
  return ApiCall("filetype=%i, pExtensions=%p", filetype, pExtensions).Run([&]() -> RECERR {
    RequireOut(pExtensions);
    *pExtensions = nullptr;
    std::string list;
    // On failure the macro returns before anything is handed out, so the caller sees the null set
    // above.
    RETURN_IF_FAILED(ExtensionList(filetype, list));
    HandOut(list, pExtensions);
    return REC_OK;
  });
}
RECERR kRecGetImgFileExtensionsA(IMF_FORMAT filetype, char** pExtensions) {
  return kRecGetImgFileExtensionsU8(filetype, pExtensions);
}
RECERR kRecGetImgFileExtensionsW(IMF_FORMAT filetype, WCHAR** pExtensions) {
  return ApiCall("filetype=%i, pExtensions=%p", filetype, pExtensions).Run([&]() -> RECERR {
    RequireOut(pExtensions);
    *pExtensions = nullptr;
    char* list = nullptr;
    // Goes through the exported U8 call, so both forms build the same list. After success `list`
    // is not null, because HandOut throws when it has no copy to give.
    RETURN_IF_FAILED(kRecGetImgFileExtensionsU8(filetype, &list));
    // The text is copied and its buffer freed before the wide copy is made: HandOutAsUtf16 can
    // throw, and the buffer would then be lost.
    const std::string narrow(list);
    kRecFree(list);
    HandOutAsUtf16(narrow, pExtensions);
    return REC_OK;
  });
}

}  // extern "C"
