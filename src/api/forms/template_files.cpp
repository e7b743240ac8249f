// The exported calls that save, load and free form templates, and name them.
#include "forms/template/template_files.h"
#include "forms/template/template_check.h"

#include <optional>

#include "api/forms/form_call.h"

using namespace velmora;

namespace {

// A missing output or file name is answered, not put on record.
RECERR LoadTemplate(int sid, HFORMTEMPLATE* ph, const char* file, const char* name, bool letters_to_text,
                    const char* function = __builtin_FUNCTION()) {
  // Filled in only by the body below, but declared here so that it outlives the whole call chain.
  std::optional<SavedError> unrecorded;
  return ApiCall(sid, {"sid=%i, phFormTemplatePage=%p, pTemplateFilename=%s", function}, sid, ph, file)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        // Cleared ahead of the argument check, so a missing file name still leaves the caller with
        // a null handle. This happens inside the body: a call that ends before it does not touch
        // *ph.
        if (ph) *ph = nullptr;
        if (!ph || !file) {
          unrecorded.emplace();
          return API_PARAMETER_ERR;
        }
        CFormTemplate* loaded = nullptr;
        // The handle is written whatever the result, so the caller gets just what LoadFormTemplate
        // left in loaded, which starts as null. The template then belongs to the host, which gives
        // it back through kRecFreeFormTemplate.
        const RECERR result = LoadFormTemplate(file, name, letters_to_text, &loaded);
        *ph = HandleOf(loaded);
        return result;
      });
}

RECERR LoadLibrary(int sid, const char* path, INTBOOL load_settings, HFORMTEMPLATE** array, int* length,
                   const char* function = __builtin_FUNCTION()) {
  // Both outputs are required, because the body writes to them without a further test. They are
  // set to null and 0 before loading, so a failed load reports an empty array.
  return ApiCall(sid, {"sid=%i, pTmplLib=%s, bLoadSTS=%d, pphFormTmplArray=%p, pLength=%p", function}, sid, path,
                 load_settings, array, length)
      .NeedsLibrary()
      .Needs(array && length)
      .Run([&]() -> RECERR {
        *array = nullptr;
        *length = 0;
        std::vector<CFormTemplate*> loaded;
        const RECERR result = LoadFormTemplateLibrary(path, load_settings != 0, &loaded);
        if (Failed(result)) return result;
        std::vector<HFORMTEMPLATE> handles;
        // The caller gets a copy of the handles, in the order of loading: three templates give an
        // array of three handles and a length of 3. The host then owns both the array and each
        // template in it.
        for (CFormTemplate* entry : loaded) handles.push_back(HandleOf(entry));
        *array = CopyForCaller(std::span(handles));
        if (!*array) {
          // The vector holds bare pointers and frees nothing itself. Without the array the host
          // could never reach these templates, so they are deleted here, and *length is still 0.
          for (CFormTemplate* entry : loaded) delete entry;
          return SetError(MEM_NOMEMORY_ERR);
        }
        *length = static_cast<int>(handles.size());
        // Returns the loader's own result, not REC_OK, so that a warning that did not count as a
        // failure still reaches the host.
        return result;
      });
}

template <class Char>
RECERR GetInfo(HFORMTEMPLATE handle, Char** full_name, Char** form_path, int* form_page,
               const char* function = __builtin_FUNCTION()) {
  // Each output may be null if the host does not want it. Those given are reset before the chain,
  // with -1 standing for no page number.
  if (full_name) *full_name = nullptr;
  if (form_path) *form_path = nullptr;
  if (form_page) *form_page = -1;
  return ApiCall({"hFormTemplatePage=%p, pFullName=%p, pFormPath=%p, pFormPage=%p", function}, handle, full_name,
                 form_path, form_page)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        const CFormTemplate& form_template = RequireTemplate(handle);
        if (full_name) RETURN_IF_FAILED(HandOutWholeText(std::u16string_view(form_template.name), full_name));
        // The path and the page both come from splitting the stored name. The page is written
        // last, so it is still -1 if copying the path fails.
        const TemplateNameParts parts = SplitTemplateName(form_template.name);
        if (form_path) RETURN_IF_FAILED(HandOutWholeText(std::u16string_view(parts.formPath), form_path));
        if (form_page) *form_page = parts.formPage;
        return REC_OK;
      });
}

template <class Char>
RECERR GetTemplateName(HPAGE hPage, Char** name, const char* function = __builtin_FUNCTION()) {
  return ApiCall({"hPage=%p, pTemplateName=%p", function}, hPage, name).WithPage(hPage, [&](CPage& page) {
    RequirePointers(name);
    const char* stored = page.GetTemplateName();
    // A page without a name gives empty text, not an error. The converted string is a temporary
    // that lives to the end of this return expression, so the view into it holds while
    // HandOutWholeText runs.
    return HandOutWholeText(std::u16string_view(ToUtf16(stored ? stored : "")), name);
  });
}

// All three forms trace under the wide form's name, which is the name that hosts' logs have always shown.
RECERR SetTemplateName(HPAGE hPage, const char* name) {
  // The name is fixed by hand, where the other helpers take it from __builtin_FUNCTION(). The name
  // argument is traced as a pointer, which for the wide form is that of the converted text.
  CallSite site("hPage=%p, pTemplateName=%p", "kRecSetFormTemplateNameW");
  site.keeps_form = true;
  return ApiCall(site, hPage, name).WithPage(hPage, [&](CPage& page) {
    // SetTemplateName tells only whether it worked, so the code has to be read from the error
    // record at once, before another call can change it.
    return page.SetTemplateName(name) ? REC_OK : LastError();
  });
}

}  // namespace

RECERR kRecSaveFormTemplateU8(int sid, HPAGE hPage, const char* pTemplateFilename) {
  // A missing file name is answered, not put on record.
  std::optional<SavedError> unrecorded;
  return ApiCall(sid, "sid=%i, hPage=%p, pTemplateFilename=%s", sid, hPage, pTemplateFilename)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        // Tested inside the body, so the exception for a missing file name applies only once the
        // page has been accepted.
        if (!pTemplateFilename) {
          unrecorded.emplace();
          return API_PARAMETER_ERR;
        }
        return SaveFormTemplate(page, pTemplateFilename);
      });
}
RECERR kRecSaveFormTemplateA(int sid, HPAGE hPage, const char* pTemplateFilename) {
  return kRecSaveFormTemplateU8(sid, hPage, pTemplateFilename);
}
RECERR kRecSaveFormTemplateW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename) {
  // The conversion is written inside the call so that a temporary it makes lasts until the call
  // returns. A pointer taken from it into a variable first could dangle.
  return kRecSaveFormTemplateU8(sid, hPage, Utf8Str(pTemplateFilename));
}

// All three load forms pass no name and false for letters_to_text.
RECERR kRecLoadFormTemplateU8(int sid, HFORMTEMPLATE* phFormTemplatePage, const char* pTemplateFilename) {
  return LoadTemplate(sid, phFormTemplatePage, pTemplateFilename, nullptr, false);
}
RECERR kRecLoadFormTemplateA(int sid, HFORMTEMPLATE* phFormTemplatePage, const char* pTemplateFilename) {
  return LoadTemplate(sid, phFormTemplatePage, pTemplateFilename, nullptr, false);
}
RECERR kRecLoadFormTemplateW(int sid, HFORMTEMPLATE* phFormTemplatePage, const WCHAR* pTemplateFilename) {
  return LoadTemplate(sid, phFormTemplatePage, Utf8Str(pTemplateFilename), nullptr, false);
}

RECERR kRecLoadFormTemplateLibraryU8(int sid, const char* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                     int* pLength) {
  return LoadLibrary(sid, pTmplLib, bLoadSTS, pphFormTmplArray, pLength);
}
RECERR kRecLoadFormTemplateLibraryA(int sid, const char* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                    int* pLength) {
  return LoadLibrary(sid, pTmplLib, bLoadSTS, pphFormTmplArray, pLength);
}
RECERR kRecLoadFormTemplateLibraryW(int sid, const WCHAR* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                    int* pLength) {
  return LoadLibrary(sid, Utf8Str(pTmplLib), bLoadSTS, pphFormTmplArray, pLength);
}

RECERR kRecFreeFormTemplate(HFORMTEMPLATE hFormTemplatePage) {
  return ApiCall("hFormTemplatePage=%p", hFormTemplatePage).NeedsLibrary().Run([&] {
    // RequireTemplate turns the handle into a reference, and its address is what gets deleted. The
    // handle came by value, so the host's own variable still holds the old value and must not be
    // used again.
    delete &RequireTemplate(hFormTemplatePage);
  });
}

RECERR kRecFreeFormTemplateArray(HFORMTEMPLATE* phFormTmplArray, int Length, INTBOOL bFreeArray) {
  return ApiCall("phFormTmplArray=%p, Length=%d, bFreeArray=%d", phFormTmplArray, Length, bFreeArray)
      .NeedsLibrary()
      .Needs(Length >= 0, "Length")
      .Run([&]() -> RECERR {
        // A null array is accepted as nothing to free, whatever Length says, as long as it is not
        // negative.
        if (!phFormTmplArray) return REC_OK;
        RECERR result = REC_OK;
        // A bad handle does not stop the loop. With a good handle, a null and a bad handle in the
        // array, the first is deleted, the second skipped and the third makes the result
        // PAGE_HANDLE_ERR; all three entries end up null.
        for (int i = 0; i < Length; ++i) {
          if (!phFormTmplArray[i]) continue;
          if (CFormTemplate* entry = CFormTemplate::CheckHandle(phFormTmplArray[i])) {
            delete entry;
          } else {
            result = PAGE_HANDLE_ERR;
          }
          // Cleared for good and bad handles alike, so a later call over the same array skips the
          // entry.
          phFormTmplArray[i] = nullptr;
        }
        // The array is released even if one of its handles was bad. A host that passes an array of
        // its own, say on the stack, must give 0 for bFreeArray.
        if (bFreeArray) D_RmFree(phFormTmplArray);
        // The record is reset only if no handle was bad; otherwise it stays as the loop left it.
        if (result == REC_OK) SetError(REC_OK);
        return result;
      });
}

RECERR kRecGetFormTemplateInfoW(HFORMTEMPLATE hFormTemplatePage, WCHAR** pFullName, WCHAR** pFormPath, int* pFormPage) {
  return GetInfo(hFormTemplatePage, pFullName, pFormPath, pFormPage);
}
RECERR kRecGetFormTemplateInfoA(HFORMTEMPLATE hFormTemplatePage, char** pFullName, char** pFormPath, int* pFormPage) {
  return GetInfo(hFormTemplatePage, pFullName, pFormPath, pFormPage);
}
RECERR kRecGetFormTemplateInfoU8(HFORMTEMPLATE hFormTemplatePage, char** pFullName, char** pFormPath, int* pFormPage) {
  return GetInfo(hFormTemplatePage, pFullName, pFormPath, pFormPage);
}

RECERR kRecGetFormTemplateNameW(HPAGE hPage, WCHAR** pTemplateName) { return GetTemplateName(hPage, pTemplateName); }
RECERR kRecGetFormTemplateNameA(HPAGE hPage, char** pTemplateName) { return GetTemplateName(hPage, pTemplateName); }
RECERR kRecGetFormTemplateNameU8(HPAGE hPage, char** pTemplateName) { return GetTemplateName(hPage, pTemplateName); }

// Converts first, then joins the other two forms, which pass their bytes on as they are.
RECERR kRecSetFormTemplateNameW(HPAGE hPage, const WCHAR* pTemplateName) {
  return SetTemplateName(hPage, Utf8Str(pTemplateName));
}
RECERR kRecSetFormTemplateNameA(HPAGE hPage, const char* pTemplateName) {
  return SetTemplateName(hPage, pTemplateName);
}
RECERR kRecSetFormTemplateNameU8(HPAGE hPage, const char* pTemplateName) {
  return SetTemplateName(hPage, pTemplateName);
}

RECERR kRecCheckFormTemplate(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [&](CPage& page) {
    return CheckFormTemplate(page);
  });
}
