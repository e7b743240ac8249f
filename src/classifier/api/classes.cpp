// The exported calls on the classes of a project and on their documents.
#include <velmora/classifier.h>

#include "classifier/api/dc_call.h"
#include "core/api_call.h"
#include "page/page.h"
#include "support/thread_state.h"

using namespace velmora;
using namespace velmora::DC;

extern "C" {

// ---- Classes ----

RECERR kRecAddDCClassW(HDCPROJECT hDCProject, const WCHAR* pName, HDCCLASS* hDCClass) {
  return ApiCall("hDCProject=%p, pName=%S, hDCClass=%p", hDCProject, pName, hDCClass).Run([&]() -> RECERR {
    // The pointer is checked before anything is written through it. Once it is cleared, a call
    // that fails further down leaves the caller a null handle and not an old one.
    RequireOut(hDCClass);
    *hDCClass = nullptr;
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    DCClass* created = nullptr;
    // A std::u16string cannot be built from a null pointer, so a missing name is passed to
    // CreateClass as an empty one. The new class goes to a local first, which keeps the caller's
    // handle null when CreateClass fails.
    RETURN_IF_FAILED(project.CreateClass(pName == nullptr ? std::u16string() : std::u16string(pName), &created));
    *hDCClass = created;
    return REC_OK;
  });
}
RECERR kRecAddDCClassU8(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass) {
  // The converted name has to live only as long as this call, because the wide form copies it into
  // a string of its own.
  return kRecAddDCClassW(hDCProject, Utf8toUtf16(pName), hDCClass);
}
RECERR kRecAddDCClassA(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass) {
  // The bytes go on unchanged, so names given to the A form are read as UTF-8 and not in the code
  // page of the system.
  return kRecAddDCClassU8(hDCProject, pName, hDCClass);
}

RECERR kRecDeleteDCClass(HDCCLASS hDCClass) {
  return ApiCall("hDCClass=%p", hDCClass).Run([&]() -> RECERR {
    DCClass& deleted = ClassOf(hDCClass);
    // An alien class is refused as a bad handle, before the project is asked whether it may be
    // changed.
    if (deleted.IsAlien()) return SetError(DC_HANDLE_ERR);
    // The project is taken from the class while the class still exists. Nothing may use the
    // deleted class after DeleteClass, so anything needed from it has to be read above that call.
    DCProject& project = ProjectOfClass(deleted);
    RequireWritable(project);
    project.DeleteClass(&deleted, true);
    return REC_OK;
  });
}

RECERR kRecGetDCClassCount(HDCPROJECT hDCProject, int* pCount) {
  return ApiCall("hDCProject=%p, pCount=%p", hDCProject, pCount).Run([&] {
    // Clearing comes before the project is looked up, so a bad project handle does not leave an
    // old count behind. The pointer itself is required only later, so when both arguments are bad
    // the handle is the one reported.
    Clear(pCount);
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(pCount);
    *pCount = static_cast<int>(project.GetClassCount());
  });
}

RECERR kRecGetDCClassHandleW(HDCPROJECT hDCProject, const WCHAR* pName, HDCCLASS* hDCClass) {
  return ApiCall("hDCProject=%p, pName=%S, hDCClass=%p", hDCProject, pName, hDCClass).Run([&]() -> RECERR {
    RequireOut(hDCClass);
    *hDCClass = nullptr;
    const DCProject& project = ProjectOf(hDCProject);
    // A null name is looked up as an empty one, the same reading that kRecAddDCClassW gives it.
    DCClass* found = project.GetClass(pName == nullptr ? std::u16string_view() : std::u16string_view(pName));
    // A name that no class has is an error and not a success with a null handle. The caller gets
    // DC_NOCLASS_ERR and a null handle together.
    if (found == nullptr) return SetError(DC_NOCLASS_ERR);
    *hDCClass = found;
    return REC_OK;
  });
}
RECERR kRecGetDCClassHandleU8(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass) {
  return kRecGetDCClassHandleW(hDCProject, Utf8toUtf16(pName), hDCClass);
}
RECERR kRecGetDCClassHandleA(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass) {
  return kRecGetDCClassHandleU8(hDCProject, pName, hDCClass);
}

RECERR kRecGetDCAlienClassHandle(HDCPROJECT hDCProject, HDCCLASS* hDCClass) {
  return ApiCall("hDCProject=%p, hDCClass=%p", hDCProject, hDCClass).Run([&]() -> RECERR {
    RequireOut(hDCClass);
    *hDCClass = nullptr;
    DCClass* alien = ProjectOf(hDCProject).GetAlienClass();
    // A project can be without an alien class, and then the call fails in the same way as a search
    // for an unknown name.
    if (alien == nullptr) return SetError(DC_NOCLASS_ERR);
    *hDCClass = alien;
    return REC_OK;
  });
}

RECERR kRecGetFirstDCClass(HDCPROJECT hDCProject, HDCCLASS* hDCClass) {
  return ApiCall("hDCProject=%p, hDCClass=%p", hDCProject, hDCClass).Run([&]() -> RECERR {
    RequireOut(hDCClass);
    *hDCClass = nullptr;
    DCClass* next = nullptr;
    // A null predecessor asks for the start of the list. The result is not tested here: handle and
    // code are passed on together, so whatever GetNextClass reports for an empty project reaches
    // the caller unchanged.
    const RECERR result = ProjectOf(hDCProject).GetNextClass(nullptr, &next);
    *hDCClass = next;
    return result;
  });
}

RECERR kRecGetNextDCClass(HDCCLASS hDCPrevClass, HDCCLASS* hDCClass) {
  return ApiCall("hDCPrevClass=%p, hDCClass=%p", hDCPrevClass, hDCClass).Run([&]() -> RECERR {
    RequireOut(hDCClass);
    *hDCClass = nullptr;
    // The walk keeps no state between calls; the position is the previous class itself. A loop
    // that deletes classes must therefore fetch the next handle first, while the previous one can
    // still be resolved.
    DCClass& previous = ClassOf(hDCPrevClass);
    DCClass* next = nullptr;
    const RECERR result = ProjectOfClass(previous).GetNextClass(&previous, &next);
    *hDCClass = next;
    return result;
  });
}

RECERR kRecHideDCClass(HDCCLASS hDCClass) {
  return ApiCall("hDCClass=%p", hDCClass).Run([&] {
    DCClass& hidden = ClassOf(hDCClass);
    DCProject& project = ProjectOfClass(hidden);
    // Hiding counts as a change of the project and needs the same permission as deleting.
    // kRecIsDCClassHidden just reads and does not ask for it.
    RequireWritable(project);
    project.HideClass(&hidden);
  });
}

RECERR kRecUnhideDCClass(HDCCLASS hDCClass) {
  return ApiCall("hDCClass=%p", hDCClass).Run([&] {
    DCClass& shown = ClassOf(hDCClass);
    DCProject& project = ProjectOfClass(shown);
    RequireWritable(project);
    // The class is changed through its project and not directly, as in kRecHideDCClass, so both
    // directions take the same route.
    project.UnhideClass(&shown);
  });
}

RECERR kRecIsDCClassHidden(HDCCLASS hDCClass, INTBOOL* bHidden) {
  return ApiCall("hDCClass=%p, bHidden=%p", hDCClass, bHidden).Run([&] {
    Clear(bHidden);
    const DCClass& owner = ClassOf(hDCClass);
    RequireOut(bHidden);
    *bHidden = owner.IsHidden() ? 1 : 0;
  });
}

RECERR kRecGetDCClassNameW(HDCCLASS hDCClass, WCHAR** ppName) {
  return ApiCall("hDCClass=%p, ppName=%p", hDCClass, ppName).Run([&] {
    RequireOut(ppName);
    *ppName = nullptr;
    // The caller owns the text that arrives in ppName and releases it with kRecFree, as
    // ClassifyPageTW does with the class name it asks for.
    HandOut(ClassOf(hDCClass).Name(), ppName);
  });
}
RECERR kRecGetDCClassNameU8(HDCCLASS hDCClass, char** ppName) {
  return ApiCall("hDCClass=%p, ppName=%p", hDCClass, ppName).Run([&] {
    RequireOut(ppName);
    *ppName = nullptr;
    // The class keeps its name in UTF-16, so this form converts it while the wide form hands it
    // out as it is.
    HandOutAsUtf8(ClassOf(hDCClass).Name(), ppName);
  });
}
RECERR kRecGetDCClassNameA(HDCCLASS hDCClass, char** ppName) { return kRecGetDCClassNameU8(hDCClass, ppName); }

RECERR kRecSetDCClassNameW(HDCCLASS hDCClass, const WCHAR* pName) {
  return ApiCall("hDCClass=%p, pName=%S", hDCClass, pName).Run([&]() -> RECERR {
    DCClass& renamed = ClassOf(hDCClass);
    RequireWritable(ProjectOfClass(renamed));
    // Unlike in kRecAddDCClassW, a null name is refused and not taken as empty. The test has to
    // come before Rename, which is given the bare pointer.
    RequireOut(pName);
    return renamed.Rename(pName);
  });
}
RECERR kRecSetDCClassNameU8(HDCCLASS hDCClass, const char* pName) {
  return kRecSetDCClassNameW(hDCClass, Utf8toUtf16(pName));
}
RECERR kRecSetDCClassNameA(HDCCLASS hDCClass, const char* pName) { return kRecSetDCClassNameU8(hDCClass, pName); }

RECERR kRecGetDCClassFolderU8(HDCCLASS hDCClass, char** ppFolder) {
  return ApiCall("hDCClass=%p, ppFolder=%p", hDCClass, ppFolder).Run([&] {
    RequireOut(ppFolder);
    *ppFolder = nullptr;
    // Paths are kept as narrow text, the reverse of names: here the U8 form hands out the stored
    // text and the wide form has to convert.
    HandOut(ClassOf(hDCClass).GetPath(), ppFolder);
  });
}
RECERR kRecGetDCClassFolderW(HDCCLASS hDCClass, WCHAR** ppFolder) {
  return ApiCall("hDCClass=%p, ppFolder=%p", hDCClass, ppFolder).Run([&] {
    RequireOut(ppFolder);
    *ppFolder = nullptr;
    HandOutAsUtf16(ClassOf(hDCClass).GetPath(), ppFolder);
  });
}
RECERR kRecGetDCClassFolderA(HDCCLASS hDCClass, char** ppFolder) { return kRecGetDCClassFolderU8(hDCClass, ppFolder); }

RECERR kRecGetDCClassWarningsW(HDCCLASS hDCClass, WCHAR** pWarnings) {
  return ApiCall("hDCClass=%p, pWarnings=%p", hDCClass, pWarnings).Run([&] {
    RequireOut(pWarnings);
    *pWarnings = nullptr;
    std::u16string log;
    // GetLog of a class fills a string that the caller supplies, so a local one holds the text
    // until it is handed out. The log of a document is returned directly and needs no such step.
    ClassOf(hDCClass).GetLog(log);
    HandOut(log, pWarnings, true);
  });
}

// ---- Documents ----

RECERR kRecAddDCDocumentU8(int sid, HDCCLASS hDCClass, const char* pFileName, int nPage, HDCDOCUMENT* hDCDocument) {
  return ApiCall(sid, "sid=%i, hDCClass=%p, pFileName=%s, nPage=%i, hDCDocument=%p", sid, hDCClass, pFileName, nPage,
                 hDCDocument)
      .Run([&]() -> RECERR {
        RequireOut(hDCDocument);
        *hDCDocument = nullptr;
        DCClass& owner = ClassOf(hDCClass);
        // The permission is asked of the project that owns the class, since the call itself is
        // given no project handle.
        RequireWritable(ProjectOfClass(owner));
        // The name must be known to be non-null before the std::string below is built from it, as
        // a null pointer there would be undefined behaviour.
        RequireOut(pFileName);
        DCDocument* added = nullptr;
        // A failed AddDocument returns at this line, so the caller's handle keeps the null written
        // above and is set only for a document that was really added.
        RETURN_IF_FAILED(owner.AddDocument(std::string(pFileName), nPage, false, &added, nullptr));
        *hDCDocument = added;
        return REC_OK;
      });
}
RECERR kRecAddDCDocumentA(int sid, HDCCLASS hDCClass, const char* pFileName, int nPage, HDCDOCUMENT* hDCDocument) {
  return kRecAddDCDocumentU8(sid, hDCClass, pFileName, nPage, hDCDocument);
}
RECERR kRecAddDCDocumentW(int sid, HDCCLASS hDCClass, const WCHAR* pFileName, int nPage, HDCDOCUMENT* hDCDocument) {
  // File names are worked with as UTF-8, so the wide name is converted and the U8 form does all
  // the checks and the work.
  return kRecAddDCDocumentU8(sid, hDCClass, Utf8Str(pFileName), nPage, hDCDocument);
}

RECERR kRecAddDCDocumentFromHPAGE(int sid, HDCCLASS hDCClass, HPAGE hPage, HDCDOCUMENT* hDCDocument) {
  return ApiCall(sid, "sid=%i, hDCClass=%p, hPage=%p, hDCDocument=%p", sid, hDCClass, hPage, hDCDocument)
      .Run([&]() -> RECERR {
        RequireOut(hDCDocument);
        *hDCDocument = nullptr;
        DCClass& owner = ClassOf(hDCClass);
        RequireWritable(ProjectOfClass(owner));
        DCDocument* added = nullptr;
        // The page handle is not tested in this body; AddDocument gets it as it came and its error
        // code becomes the result of the call.
        RETURN_IF_FAILED(owner.AddDocument(hPage, &added));
        *hDCDocument = added;
        return REC_OK;
      });
}

RECERR kRecAddDCDocumentFromHIMGFILE(int sid, HDCCLASS hDCClass, HIMGFILE hIFile, int iPage, HDCDOCUMENT* hDCDocument) {
  return ApiCall(sid, "sid=%i, hDCClass=%p, hIFile=%p, iPage=%i, hDCDocument=%p", sid, hDCClass, hIFile, iPage,
                 hDCDocument)
      .Run([&]() -> RECERR {
        RequireOut(hDCDocument);
        *hDCDocument = nullptr;
        DCClass& owner = ClassOf(hDCClass);
        RequireWritable(ProjectOfClass(owner));
        DCDocument* added = nullptr;
        // File handle and page number go on unchecked to AddDocument, which decides whether such a
        // page exists. As in the other forms, the new handle is written only on success.
        RETURN_IF_FAILED(owner.AddDocument(hIFile, iPage, &added));
        *hDCDocument = added;
        return REC_OK;
      });
}

RECERR kRecDeleteDCDocument(HDCDOCUMENT hDCDocument) {
  return ApiCall("hDCDocument=%p", hDCDocument).Run([&] {
    DCDocument& document = DocumentOf(hDCDocument);
    // The owning class is looked up while the document still exists, because the deletion is done
    // by the class and the document must not be used afterwards.
    DCClass& owner = ClassOfDocument(document);
    RequireWritable(ProjectOfClass(owner));
    owner.DeleteDocument(&document, true);
  });
}

RECERR kRecMoveDCDocument(HDCDOCUMENT hDCDocument, HDCCLASS hDCClass) {
  return ApiCall("hDCDocument=%p, hDCClass=%p", hDCDocument, hDCClass).Run([&]() -> RECERR {
    DCDocument& document = DocumentOf(hDCDocument);
    DCClass& target = ClassOf(hDCClass);
    // Moving a document into the class it is in already is a success that changes nothing. It
    // returns before the permission is asked, so it also succeeds on a project that may not be
    // changed.
    if (document.GetClass() == &target) return REC_OK;
    DCClass& source = ClassOfDocument(document);
    DCProject& project = ProjectOfClass(source);
    // Documents move only within one project. With a document of project 1 and a target class of
    // project 2 the call ends with DC_HANDLE_ERR, before either project is changed.
    if (target.GetProject() != &project) return SetError(DC_HANDLE_ERR);
    RequireWritable(project);
    return project.MoveDocument(&document, &target);
  });
}

RECERR kRecGetFirstDCDocument(HDCCLASS hDCClass, HDCDOCUMENT* hDCDocument) {
  return ApiCall("hDCClass=%p, hDCDocument=%p", hDCClass, hDCDocument).Run([&]() -> RECERR {
    RequireOut(hDCDocument);
    *hDCDocument = nullptr;
    DCDocument* next = nullptr;
    // Starts the walk over the documents of one class, with null standing for "before the first".
    // The code is handed back together with the handle, even when no document was found.
    const RECERR result = ClassOf(hDCClass).GetNextDocument(nullptr, &next);
    *hDCDocument = next;
    return result;
  });
}

RECERR kRecGetNextDCDocument(HDCDOCUMENT hDCPrevInput, HDCDOCUMENT* hDCDocument) {
  return ApiCall("hDCPrevInput=%p, hDCDocument=%p", hDCPrevInput, hDCDocument).Run([&]() -> RECERR {
    RequireOut(hDCDocument);
    *hDCDocument = nullptr;
    DCDocument& previous = DocumentOf(hDCPrevInput);
    DCDocument* next = nullptr;
    // The class is found through the previous document, so the walk stays within that class.
    // Moving the previous document to another class between two calls makes the walk go on there.
    const RECERR result = ClassOfDocument(previous).GetNextDocument(&previous, &next);
    *hDCDocument = next;
    return result;
  });
}

RECERR kRecHideDCDocument(HDCDOCUMENT hDCDocument) {
  return ApiCall("hDCDocument=%p", hDCDocument).Run([&] {
    DCDocument& document = DocumentOf(hDCDocument);
    DCClass& owner = ClassOfDocument(document);
    RequireWritable(ProjectOfClass(owner));
    // The owning class does the hiding, and the project of that class has to allow changes, so the
    // lookup runs from document to class to project.
    owner.HideDocument(&document);
  });
}

RECERR kRecUnhideDCDocument(HDCDOCUMENT hDCDocument) {
  return ApiCall("hDCDocument=%p", hDCDocument).Run([&] {
    DCDocument& document = DocumentOf(hDCDocument);
    DCClass& owner = ClassOfDocument(document);
    RequireWritable(ProjectOfClass(owner));
    owner.UnhideDocument(&document);
  });
}

RECERR kRecIsDCDocumentHidden(HDCDOCUMENT hDCDocument, INTBOOL* bHidden) {
  return ApiCall("hDCDocument=%p, bHidden=%p", hDCDocument, bHidden).Run([&] {
    Clear(bHidden);
    const DCDocument& document = DocumentOf(hDCDocument);
    RequireOut(bHidden);
    *bHidden = document.IsHidden() ? 1 : 0;
  });
}

RECERR kRecGetDCDocumentType(HDCDOCUMENT hDCDocument, int* docType) {
  return ApiCall("hDCDocument=%p, docType=%p", hDCDocument, docType).Run([&] {
    const DCDocument& document = DocumentOf(hDCDocument);
    // The type is written only after both arguments have passed their checks, so a failed call
    // leaves the caller's variable as it was.
    RequireOut(docType);
    *docType = static_cast<int>(document.GetType());
  });
}

RECERR kRecGetDCDocumentOriginalPathU8(HDCDOCUMENT hDCDocument, char** ppPath, int* nPage) {
  return ApiCall("hDCDocument=%p, ppPath=%p, nPage=%p", hDCDocument, ppPath, nPage).Run([&] {
    RequireOut(ppPath);
    *ppPath = nullptr;
    const DCDocument& document = DocumentOf(hDCDocument);
    HandOut(document.GetOriginalPath(), ppPath);
    // The page number is optional: a caller that wants just the path passes null. It is written
    // last, so it stays untouched when handing out the path fails.
    if (nPage != nullptr) *nPage = document.GetPageIndex();
  });
}
RECERR kRecGetDCDocumentOriginalPathA(HDCDOCUMENT hDCDocument, char** ppPath, int* nPage) {
  return kRecGetDCDocumentOriginalPathU8(hDCDocument, ppPath, nPage);
}
RECERR kRecGetDCDocumentOriginalPathW(HDCDOCUMENT hDCDocument, WCHAR** ppPath, int* nPage) {
  return ApiCall("hDCDocument=%p, ppPath=%p, nPage=%p", hDCDocument, ppPath, nPage).Run([&] {
    RequireOut(ppPath);
    *ppPath = nullptr;
    const DCDocument& document = DocumentOf(hDCDocument);
    // The stored path is narrow, so this form cannot forward to the U8 one without a second text
    // to free; it converts straight into the caller's buffer.
    HandOutAsUtf16(document.GetOriginalPath(), ppPath);
    if (nPage != nullptr) *nPage = document.GetPageIndex();
  });
}

RECERR kRecGetDCDocumentWarningsW(HDCDOCUMENT hDCDocument, WCHAR** pWarnings) {
  return ApiCall("hDCDocument=%p, pWarnings=%p", hDCDocument, pWarnings).Run([&] {
    RequireOut(pWarnings);
    *pWarnings = nullptr;
    HandOut(DocumentOf(hDCDocument).GetLog(), pWarnings, true);
  });
}

RECERR kRecLoadDCImg(int sid, HDCDOCUMENT hDCDocument, HPAGE* hPage) {
  return ApiCall(sid, "sid=%i, hDCDocument=%p, hPage=%p", sid, hDCDocument, hPage).Run([&] {
    RequireOut(hPage);
    *hPage = nullptr;
    DCDocument& document = DocumentOf(hDCDocument);
    // Loading is treated as a change of the project, but a document that belongs to no project has
    // nobody to ask and is loaded without the check.
    if (document.GetProject() != nullptr) RequireWritable(ProjectOf(document.GetProject()));
    const SavedError keep;
    // A load that gives no page is not turned into an error here: the body returns no code and
    // hPage stays null. Callers have to test the handle as well as the result.
    CPage* page = document.LoadPage();
    *hPage = page == nullptr ? nullptr : page->Handle();
  });
}

RECERR kRecFreeDCImg(HDCDOCUMENT hDCDocument) {
  // The counterpart of kRecLoadDCImg takes the document and not the page handle, so the caller
  // need not have kept the handle.
  return ApiCall("hDCDocument=%p", hDCDocument).Run([&] { DocumentOf(hDCDocument).FreePage(); });
}

}  // extern "C"
