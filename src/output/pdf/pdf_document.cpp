#include <velmora/output.h>

#include "output/pdf/pdf_document.h"

#include <memory>

#include "core/settings/keys/pdf_security.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/split_parts.h"
#include "page/page.h"
#include "support/file.h"
#include "support/log.h"

namespace velmora {
namespace {

// How an existing file takes the document's pages: they are added, or the file's pages get text.
constexpr int kAddPages = 1, kGiveText = 4;
constexpr int kLastPosition = 2147483647;

void HandOverAppendPassword(Karvo::CProperties& properties) {
  if (const std::string text = sts_DTxtPDFAppendFromPassword8Bit.Get(); !text.empty())
    return properties.SetPasswordA(text);
  if (const std::u16string text = sts_DTxtPDFAppendFromPassword.Get(); !text.empty()) {
    properties.SetPasswordW(text);
    return;
  }
  if (const std::string text = sts_ImfPDFSecurityAppendFromPassword8Bit.Get(); !text.empty()) {
    return properties.SetPasswordA(text);
  }
  if (const std::u16string text = sts_ImfPDFSecurityAppendFromPassword.Get(); !text.empty()) {
    properties.SetPasswordW(text);
    return;
  }
  if (const std::string text = sts_ImfPDFSecurityProcessPassword8Bit.Get(); !text.empty()) {
    return properties.SetPasswordA(text);
  }
  properties.SetPasswordW(sts_ImfPDFSecurityProcessPassword.Get());
}

RECERR DTXT_PDF_CreateInstance(DTXT_PDF_FILE& file, const char* path, int mode, bool must_exist) {
  Trace(LogModule::kOutput, "A");
  file.properties.SetWriterFlag(true);
  // A document split into parts exists as its parts: new pages follow those of the last part.
  const bool split = SplitLimits{file.properties.GetSplitMaxPages(), file.properties.GetSplitMaxSize()}.Any();
  const bool exists = FileExists(path) || (split && SplitPartsOnDisk(path) > 0);
  if (!exists && must_exist) return FILE_NOTFOUND_ERR;
  if (exists) {
    Trace(LogModule::kOutput, "B");
    file.properties.SetAppendFromFile(path);
    HandOverAppendPassword(file.properties);
    file.properties.SetExistingFileMode(mode);
    file.properties.SetExistingFileFlag(true);
    file.properties.SetAppendPosition(kLastPosition);
  }
  Trace(LogModule::kOutput, "C");
  int library_error = 0;
  if (file.create(path, &file.properties, &file.document, &library_error) != 0 || !file.document) {
    Trace(LogModule::kOutput, "D:%d", library_error);
    file.document = nullptr;
    return FILE_OPEN_ERR;
  }
  return REC_OK;
}

// Why a document could not be written: what the writer recorded, or else that the file could not be written.
RECERR WriteFailure(RECERR recorded) { return Failed(recorded) ? recorded : FILE_WRITE_ERR; }

// An error of a page is never hidden by a later page's warning.
RECERR CombinePageResults(RECERR so_far, RECERR page) {
  if (page == REC_OK || Failed(so_far)) return so_far;
  return Failed(page) || so_far == REC_OK ? page : so_far;
}

}  // namespace

extern "C" RECERR DTXT_PDF_OpenFile2Write(void** handle, INTBOOL make_searchable, int format, HPAGE* pages, int count,
                                          const char* path) {
  Trace(LogModule::kOutput, "DTXT_PDF_OpenFile2Write");
  if (!handle || !path) return API_PARAMETER_ERR;
  *handle = nullptr;
  auto file = std::make_unique<DTXT_PDF_FILE>();
  if (const RECERR loaded = file->module.LoadInternal(kKarvoModuleName); Failed(loaded)) {
    Trace(LogModule::kOutput, "Karvo ret");
    return loaded;
  }
  KarvoInitLib init = nullptr;
  file->module.Require("InitLib", init);
  init();
  file->module.Require("CreatePDFCapiInstance", file->create);
  file->module.Require("AddDefaultLanguageFonts", file->add_language_fonts);
  Trace(LogModule::kOutput, "Karvo in");

  const std::span<const HPAGE> page_list(pages, pages && count > 0 ? static_cast<size_t>(count) : 0);
  file->properties.SetRealPrecision(PdfPrecisionOfPages(page_list));
  DTXT_PDF_SetProperties(make_searchable ? 0 : format, file->properties,
                         make_searchable ? nullptr : file->compressions.data());
  SetPdfLanguageAndFonts(*file, page_list);
  // A password that cannot take the form of the encryption would lock the document with an unknown key.
  if (file->properties.PasswordRefused()) return SetError(FILE_WRITE_ERR, "password");
  // A version that cannot carry the encryption asked for would leave the document weaker than the caller believes.
  if (const char* limit = file->properties.EncryptionRefused()) return SetError(IMF_NOTSUPPORTED_ERR, limit);

  Trace(LogModule::kOutput, "DTXT_PDF_OpenFile2Write Begin() %s", path);
  const RECERR result = DTXT_PDF_CreateInstance(*file, path, make_searchable ? kGiveText : kAddPages, make_searchable);
  if (Failed(result)) {
    Trace(LogModule::kOutput, "DTXT_PDF_OpenFile2Write error: %d", static_cast<int>(result));
    return result;
  }
  *handle = file.release();
  Trace(LogModule::kOutput, "DTXT_PDF_OpenFile2Write: %d", static_cast<int>(result));
  return result;
}

extern "C" RECERR DTXT_PDF_Write2File_Pages(void* handle, HPAGE* pages, int count, IMAGEINDEX ii, int format) {
  Trace(LogModule::kOutput, "DTXT_PDF_Write2File_Pages");
  auto* file = LiveHandles<DTXT_PDF_FILE>::Find(handle);
  if (!file || !file->document || (!pages && count > 0)) return API_PARAMETER_ERR;
  RECERR result = REC_OK;
  try {
    const Karvo::CProperties* properties = nullptr;
    file->document->GetProperties(&properties);
    const bool tagged = properties && properties->IsTagged();
    if (tagged) file->document->BeginTaggedDocument(properties->GetLanguage());
    for (int i = 0; i < count; ++i) {
      RECERR page_result = REC_OK;
      {
        // The page's answer is the last code that writing it recorded, not one that an earlier call left behind.
        const SavedError saved;
        SetError(REC_OK);
        page_result = file->document->WritePage(pages[i], ii, -1, format, file->compressions.data()) != 0
                          ? FILE_WRITE_ERR
                          : ThreadError().latest;
      }
      result = CombinePageResults(result, page_result);
    }
    if (tagged) file->document->EndTaggedDocument(0);
  } catch (const RECERR code) {
    result = code;
  } catch (...) {
    result = FILE_WRITE_ERR;
  }
  Trace(LogModule::kOutput, "DTXT_PDF_Write2File_Pages ret:%d", static_cast<int>(result));
  return result;
}

extern "C" RECERR DTXT_PDF_MakePageSearchable_Pages(void* handle, int from_page, HPAGE* pages, int count,
                                                    IMAGEINDEX ii) {
  Trace(LogModule::kOutput, "DTXT_PDF_MakePageSearchable_Pages %d", count);
  auto* file = LiveHandles<DTXT_PDF_FILE>::Find(handle);
  if (!file || !file->document) return API_PARAMETER_ERR;
  CPage empty;
  RECERR result = REC_OK;
  for (int i = 0; i < count; ++i) {
    HPAGE page = pages && pages[i] ? pages[i] : empty.Handle();
    const int number = from_page + i + 1;
    Trace(LogModule::kOutput, "DTXT_PDF_MergeTextToPage %d", number);
    RECERR page_result = REC_OK;
    {
      const SavedError saved;
      SetError(REC_OK);
      const Karvo::CPageOrderParams order(1, &number, &number);
      // A page whose text the module could not merge has failed.
      page_result = file->document->MergeTextToPage(&page, ii, &order) != 0 ? FILE_WRITE_ERR : ThreadError().latest;
    }
    result = CombinePageResults(result, page_result);
  }
  Trace(LogModule::kOutput, "DTXT_PDF_MakePageSearchable_Pages ret:%d", static_cast<int>(result));
  return result;
}

namespace {

// Frees the document without writing it.
void AbandonDocument(DTXT_PDF_FILE* file) {
  delete file->document;
  file->document = nullptr;
  delete file;
}

}  // namespace

extern "C" RECERR DTXT_PDF_CloseFile(void* handle) {
  Trace(LogModule::kOutput, "DTXT_PDF_CloseFile: %d", handle != nullptr);
  auto* file = LiveHandles<DTXT_PDF_FILE>::Find(handle);
  if (!file) return API_PARAMETER_ERR;
  RECERR result = REC_OK;
  {
    const SavedError saved;
    SetError(REC_OK);
    if (file->document) {
      result = file->document->Close() == Karvo::APDFDocument::kCloseFailed ? WriteFailure(ThreadError().latest)
                                                                            : ThreadError().latest;
      delete file->document;
      file->document = nullptr;
    }
  }
  // The module's objects are gone before the module is.
  delete file;
  Trace(LogModule::kOutput, "DTXT_PDF_CloseFile ret: %d", static_cast<int>(result));
  return result;
}

RECERR DTXT_PDF_Compact(const char* path) {
  if (!path) return API_PARAMETER_ERR;
  Module module;
  RETURN_IF_FAILED(module.LoadInternal(kKarvoModuleName));
  KarvoCompactPDFFile compact = nullptr;
  if (!module.Find("CompactPDFFile", compact)) return SetError(API_MODULEENTRY_ERR, "CompactPDFFile");
  return compact(path) == 0 ? REC_OK : SetError(FILE_WRITE_ERR, path);
}

namespace {

// Of a page step and the close: a page error, then a close error, then a page warning, then the close.
RECERR CombineDocumentResults(RECERR pages, RECERR closed) {
  if (Failed(pages)) return pages;
  if (Failed(closed)) return closed;
  return pages != REC_OK ? pages : closed;
}

}  // namespace

// A document that one call writes is written whole or not at all: when a page fails, the file stays as it was, so that
// the call can be made again without the pages that did succeed being added twice to an existing document.
RECERR DTXT_PDF_Write2File(int format, Pages pages, IMAGEINDEX ii, int page_format, const char* path) {
  std::vector<HPAGE> handles;
  for (CPage* page : pages) handles.push_back(page->Handle());
  void* handle = nullptr;
  RETURN_IF_FAILED(
      DTXT_PDF_OpenFile2Write(&handle, false, format, handles.data(), static_cast<int>(handles.size()), path));
  const RECERR written =
      DTXT_PDF_Write2File_Pages(handle, handles.data(), static_cast<int>(handles.size()), ii, page_format);
  if (Failed(written)) {
    AbandonDocument(static_cast<DTXT_PDF_FILE*>(handle));
    return written;
  }
  return CombineDocumentResults(written, DTXT_PDF_CloseFile(handle));
}

RECERR DTXT_PDF_MakePageSearchable(const char* path, int from_page, const HPAGE* pages, int count, IMAGEINDEX ii) {
  Trace(LogModule::kOutput, "DTXT_PDF_MakePageSearchable");
  std::vector<HPAGE> handles(pages, pages && count > 0 ? pages + count : pages);
  void* handle = nullptr;
  const RECERR opened = DTXT_PDF_OpenFile2Write(&handle, true, 0, handles.data(), count, path);
  Trace(LogModule::kOutput, "DTXT_PDF_OpenFile2Write: %d", static_cast<int>(opened));
  if (Failed(opened)) return opened;
  const RECERR merged =
      DTXT_PDF_MakePageSearchable_Pages(handle, from_page, pages ? handles.data() : nullptr, count, ii);
  Trace(LogModule::kOutput, "DTXT_PDF_MakePageSearchable_Pages: %d", static_cast<int>(merged));
  const RECERR closed = DTXT_PDF_CloseFile(handle);
  Trace(LogModule::kOutput, "DTXT_PDF_CloseFile: %d", static_cast<int>(closed));
  return CombineDocumentResults(merged, closed);
}

}  // namespace velmora
