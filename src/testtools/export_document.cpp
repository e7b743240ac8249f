/*
 * Passes a page to the document library, converts the resulting document and closes it, with all
 * state in one process-wide DocumentLibrary object. ExportViaQuorvantor has LoadExportLibrary load
 * and start the module, then opens a document, inserts the page, saves on request and converts.
 * While the session's export is pending, the document stays open between calls and later pages
 * join it. A page that does not reach the document is freed on the failing path, so the caller
 * gives it up in every case. NoteFailure puts the name of a failing entry into a tunable.
 */
#include "testtools/export_document.h"

#include <velmora/image_files.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/settings_tree.h>

#include <filesystem>
#include <string>

#include "core/tunables/by_name.h"
#include "testtools/document_entries.h"
#include "testtools/named_settings.h"
#include "testtools/test_session.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

constexpr int kTemporaryPathLength = 4095;
// Taken when use_codepage_in_tovra is negative.
constexpr int kDefaultExportCodePage = 5000;

// The module handle and the entries outlive QuitExportLibrary; `started` tells separately whether
// RecInitPlusA has succeeded since the last stop.
struct DocumentLibrary {
  HMODULE module = nullptr;
  RecInitPlusA_t RecInitPlusA = nullptr;
  RecQuitPlus_t RecQuitPlus = nullptr;
  RecCreateDocA_t RecCreateDocA = nullptr;
  RecDeleteDocA_t RecDeleteDocA = nullptr;
  RecInsertPage_t RecInsertPage = nullptr;
  RecSetOutputFormatA_t RecSetOutputFormatA = nullptr;
  RecConvert2DocA_t RecConvert2DocA = nullptr;
  RecDeletePage_t RecDeletePage = nullptr;
  RecUpdatePage_t RecUpdatePage = nullptr;
  RecCloseDoc_t RecCloseDoc = nullptr;
  RecSaveDocA_t RecSaveDocA = nullptr;
  RecOpenDocA_t RecOpenDocA = nullptr;
  RecSetOutputLevel_t RecSetOutputLevel = nullptr;
  RecGetOutputSettingsHandle_t RecGetOutputSettingsHandle = nullptr;

  bool started = false;
  HDOC document = nullptr;
  // Set only for a document created under a temporary name. A non-empty path therefore means that
  // the file must be deleted once the document is closed.
  std::string temporary_path;
};

DocumentLibrary& Library() {
  static DocumentLibrary library;
  return library;
}

template <class Entry>
bool Resolve(HMODULE module, const char* name, Entry& entry) {
  void* address = nullptr;
  if (kRecGetModuleprocaddr(module, name, &address) != REC_OK) return false;
  entry = reinterpret_cast<Entry>(address);
  return true;
}

// Needs `library.module` to be set, and stops at the first entry that cannot be found.
bool ResolveAll(DocumentLibrary& library) {
  const HMODULE module = library.module;
  return Resolve(module, "RecInitPlusA", library.RecInitPlusA) && Resolve(module, "RecQuitPlus", library.RecQuitPlus) &&
         Resolve(module, "RecCreateDocA", library.RecCreateDocA) &&
         Resolve(module, "RecDeleteDocA", library.RecDeleteDocA) &&
         Resolve(module, "RecInsertPage", library.RecInsertPage) &&
         Resolve(module, "RecSetOutputFormatA", library.RecSetOutputFormatA) &&
         Resolve(module, "RecConvert2DocA", library.RecConvert2DocA) &&
         Resolve(module, "RecDeletePage", library.RecDeletePage) &&
         Resolve(module, "RecUpdatePage", library.RecUpdatePage) &&
         Resolve(module, "RecCloseDoc", library.RecCloseDoc) && Resolve(module, "RecSaveDocA", library.RecSaveDocA) &&
         Resolve(module, "RecOpenDocA", library.RecOpenDocA) &&
         Resolve(module, "RecSetOutputLevel", library.RecSetOutputLevel) &&
         Resolve(module, "RecGetOutputSettingsHandle", library.RecGetOutputSettingsHandle);
}

// Names the entry that failed, so that the page's error text shows it.
RECERR NoteFailure(RECERR result, const char* entry) {
  if (result != REC_OK) SetTunableText("force_fail_engine", entry);
  return result;
}

RECERR OpenDocument(DocumentLibrary& library, HPAGE page, const char* stored_document) {
  // A document left open by a pending set takes the next page too; `stored_document` is not looked
  // at then.
  if (library.document) return REC_OK;
  RECERR result = REC_OK;
  if (stored_document && *stored_document) {
    // With no temporary path, the cleanup after closing leaves the caller's stored file alone.
    library.temporary_path.clear();
    result = NoteFailure(library.RecOpenDocA(0, stored_document, &library.document), "RecOpenDocA");
  } else {
    char path[kTemporaryPathLength + 1] = "";
    result = kRecGetTmpFileNameU8(nullptr, "NR", "qvd", path, kTemporaryPathLength);
    // Kept before the document is created, so that the failure branch below can delete whatever
    // was made under this name.
    library.temporary_path = path;
    if (result == REC_OK) {
      result = NoteFailure(library.RecCreateDocA(0, path, &library.document, doc_folder_mode), "RecCreateDocA");
    }
  }
  if (result != REC_OK) {
    // The page has no document to belong to, so it is released here.
    if (page) kRecFreeImg(page);
    if (!library.temporary_path.empty()) library.RecDeleteDocA(library.temporary_path.c_str());
    library.temporary_path.clear();
    // A handle left over from a failed open would make the next call return early with REC_OK.
    library.document = nullptr;
  }
  return result;
}

// Best effort: when the settings handle or the CodePage setting cannot be had, the conversion goes
// on without it. A tunable of 0 changes nothing, 1252 is passed on as 1252, and -1 selects 5000.
void SetOutputCodePage(DocumentLibrary& library) {
  if (use_codepage_in_tovra == 0) return;
  HSETTING output = nullptr, code_page = nullptr;
  INTBOOL has_setting = 0;
  if (library.RecGetOutputSettingsHandle(0, &output) != REC_OK) return;
  if (kRecSettingGetHandle(output, "CodePage", &code_page, &has_setting) != REC_OK || !has_setting) return;
  kRecSettingSetInt(0, code_page, use_codepage_in_tovra > 0 ? use_codepage_in_tovra.Get() : kDefaultExportCodePage);
}

RECERR Convert(DocumentLibrary& library, const char* output_format, const char* output_file) {
  const char* format = output_format && *output_format ? output_format : kTextConverter;
  RECERR result = NoteFailure(library.RecSetOutputFormatA(0, format), "RecSetOutputFormatA");
  if (result == REC_OK) result = NoteFailure(library.RecSetOutputLevel(0, output_level), "RecSetOutputLevel");
  if (result != REC_OK) return result;
  SetOutputCodePage(library);
  if (output_file && *output_file) {
    result = NoteFailure(library.RecConvert2DocA(0, library.document, output_file), "RecConvert2DocA");
  }
  // A successful return from the conversion is not enough; the file must exist. A null or empty
  // output name skips the conversion and so also ends with PDF_NOFILE_ERR.
  if (result == REC_OK && !(output_file && std::filesystem::exists(output_file))) {
    SetTunableText("force_fail_engine", "VantorNoFile");
    result = PDF_NOFILE_ERR;
  }
  return result;
}

}  // namespace

RECERR LoadExportLibrary() {
  DocumentLibrary& library = Library();
  if (library.started) return REC_OK;
  // After QuitExportLibrary the module is still loaded, so a restart goes straight to
  // RecInitPlusA.
  if (!library.module) {
    HMODULE module = nullptr;
    if (const RECERR loaded = kRecLoadInternalModule(kDocumentLibrary, &module); loaded != REC_OK) {
      LogUserVisible("Vantor");
      return NoteFailure(loaded, kDocumentLibrary);
    }
    // ResolveAll reads the handle from the library object, so it is stored first.
    library.module = module;
    if (!ResolveAll(library)) {
      LogUserVisible("Vantor");
      return NoteFailure(SetError(API_MODULEENTRY_ERR, kDocumentLibrary), kDocumentLibrary);
    }
  }
  const RECERR started = library.RecInitPlusA(nullptr, nullptr);
  if (started != REC_OK) {
    LogUserVisible("Vantor init");
    return NoteFailure(started, "RecInitPlusA");
  }
  // Set only after a successful start, so that a failed one is tried again by the next call and
  // never matched by a RecQuitPlus.
  library.started = true;
  return REC_OK;
}

void QuitExportLibrary() {
  DocumentLibrary& library = Library();
  if (library.started) library.RecQuitPlus();
  library.started = false;
  // A handle from the stopped library must not be taken for an open document by OpenDocument.
  library.document = nullptr;
}

RECERR ExportViaQuorvantor(HPAGE page, const char* stored_document, const char* save_file, const char* output_format,
                           const char* output_file) {
  DocumentLibrary& library = Library();
  if (const RECERR loaded = LoadExportLibrary(); loaded != REC_OK) {
    if (page) kRecFreeImg(page);
    return loaded;
  }
  RETURN_IF_FAILED(OpenDocument(library, page, stored_document));
  RECERR result = REC_OK;
  if (page) {
    result = NoteFailure(library.RecInsertPage(0, library.document, page, -1), "RecInsertPage");
    // The caller lets the page go either way; one that the document refused is freed here.
    if (result != REC_OK) kRecFreeImg(page);
  }
  if (result == REC_OK && save_file && *save_file) {
    result = NoteFailure(library.RecSaveDocA(0, library.document, save_file), "RecSaveDocA");
  }
  // A runner's file set collects its pages into the one document, which the end of the set converts.
  if (Session().export_pending) return result;
  // Conversion is skipped after an earlier failure, but the cleanup below runs either way.
  if (result == REC_OK) result = Convert(library, output_format, output_file);
  library.RecDeletePage(0, library.document, 0);
  const RECERR closed = library.RecCloseDoc(0, library.document);
  // A failure to close is reported only when nothing failed before it, so the first error is the
  // one returned.
  if (result == REC_OK && closed != REC_OK) result = NoteFailure(closed, "RecCloseDoc");
  library.document = nullptr;
  // The file goes only after its document has been closed; a stored document has no temporary path
  // and stays.
  if (!library.temporary_path.empty()) library.RecDeleteDocA(library.temporary_path.c_str());
  library.temporary_path.clear();
  return result;
}

}  // namespace velmora::testtools
