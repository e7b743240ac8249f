/*
 * Checks arguments, keeps the pages referenced, chooses the writer by the format setting and turns
 * exceptions into return codes. DoConvert2DTXT passes its pages to WriteDocument, while the calls
 * that make or change a PDF go through one shared lock. WriteEachPage serves the writers in turn:
 * it runs their callback page by page, and a page that throws does not stop the next.
 */
#include "output/output.h"

#include <deque>
#include <mutex>
#include <vector>

#include "core/settings/keys/output.h"
#include "output/pdf/pdf_document.h"
#include "output/writers.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "support/log.h"

namespace velmora {
namespace {

CBoolSetting sts_xml_XSD("Kernel.DTxt.xml.XSD", 0, true);

std::mutex& PdfOutputLock() {
  // Never deleted, so the lock still works for a call made while static objects are being
  // destroyed.
  static auto* lock = new std::mutex;
  return *lock;
}

RECERR WriteDocument(DTXTOUTPUTFORMATS format, Pages pages, IMAGEINDEX ii, const std::string& path) {
  Trace(LogModule::kOutput, "DTXT Format:%d", format);
  switch (format) {
    case DTXT_TXTS:
    case DTXT_TXTCSV:
    case DTXT_TXTF: return DTXT_TXT_Write2File(format, pages, path);
    case DTXT_BINARY: return DTXT_BIN_Write2File(pages, path);
    case DTXT_XMLCOORD:
      return sts_xml_XSD ? DTXT_XSD_Write2File(pages, ii, path) : DTXT_XMS_Write2File(pages, ii, path);
    case DTXT_GTXML: return DTXT_GTXML_Write2File(pages, path);
    case DTXT_ALTO:
    case DTXT_HOCR: return DTXT_Common_Write2File(format, pages, ii, path);
    case DTXT_PDFIOT:
    case DTXT_IOTPDF:
    case DTXT_IOTPDF_MRC:
      // The PDF writer must not call back into a function here that takes the same lock, since a
      // std::mutex cannot be locked twice by one thread. Exceptions of the other writers reach the
      // handler of DoConvert2DTXT.
      try {
        // One PDF document is produced at a time.
        const std::lock_guard lock(PdfOutputLock());
        Trace(LogModule::kOutput, "DTXT_PDF_Write2File");
        return DTXT_PDF_Write2File(format, pages, ii, format, path.c_str());
      } catch (...) {
        LogError(LogModule::kOutput, "An unexpected exception occur!!");
        return API_EXCEPTION_ERR;
      }
  }
  return API_PARAMETER_ERR;
}

}  // namespace

RECERR DoConvert2DTXT(const HPAGE* handles, int count, IMAGEINDEX ii, const char* path) try {
  if (count <= 0 || !handles) return PAGE_NOPAGE_ERR;
  for (int i = 0; i < count; ++i) Trace(LogModule::kOutput, "cpage %p", handles[i]);
  if (!handles[0]) return PAGE_NOPAGE_ERR;
  if (!path || !*path) {
    Trace(LogModule::kOutput, "DTXT if(pFilename == NULL || *pFilename == 0)");
    return FILE_OPEN_ERR;
  }

  // The references live until the document is written, and the plain pointers in `pages` rely on
  // them. A deque does not move its elements as it grows.
  std::deque<CPageRef> references;
  std::vector<CPage*> pages;
  // Handles a, b, null, c give a document of two pages.
  for (int i = 0; i < count && handles[i]; ++i) {
    if (!references.emplace_back(handles[i])) return PAGE_HANDLE_ERR;
    pages.push_back(&*references.back());
  }

  const auto format = sts_DTxtDirectTxtFormat.As<DTXTOUTPUTFORMATS>();
  if (format != DTXT_TXTS && pages.front()->TxtProtected()) return IMF_UNKNOWNCOUNT_WARN;
  return WriteDocument(format, pages, ii, path);
} catch (...) {
  LogError(LogModule::kOutput, "An unexpected exception occur!! Error=%x", CodeOfCurrentException());
  return API_EXCEPTION_ERR;
}

RECERR DoMakePageSearchable(const char* path, int from_page, const HPAGE* pages, int count, IMAGEINDEX ii) try {
  if (!path || !*path) return FILE_OPEN_ERR;
  const std::lock_guard lock(PdfOutputLock());
  return DTXT_PDF_MakePageSearchable(path, from_page, pages, count, ii);
} catch (...) {
  LogError(LogModule::kOutput, "An unexpected exception occur!! Error=%x", CodeOfCurrentException());
  return API_EXCEPTION_ERR;
}

RECERR DoCompactPdf(const char* path) try {
  if (!path || !*path) return FILE_OPEN_ERR;
  const std::lock_guard lock(PdfOutputLock());
  return DTXT_PDF_Compact(path);
} catch (...) {
  LogError(LogModule::kOutput, "An unexpected exception occur!! Error=%x", CodeOfCurrentException());
  return API_EXCEPTION_ERR;
}

// Each page is locked only while it is written. If the second of three pages throws, the first and
// third are still written and `failure` is returned, whatever the exception was.
RECERR WriteEachPage(Pages pages, FunctionRef<void(CPage&)> write, RECERR failure) {
  RECERR result = REC_OK;
  for (CPage* page : pages) {
    try {
      const PageLock lock(*page);
      write(*page);
    } catch (...) {
      LogError(LogModule::kOutput, "An unexpected exception occur!! Can't write this page!! Error=%x",
               CodeOfCurrentException());
      result = failure;
    }
  }
  return result;
}

}  // namespace velmora
