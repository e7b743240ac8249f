#include "output/content/common_writer.h"
#include "output/page_facts.h"
#include "output/writers.h"
#include "support/log.h"
#include "support/scope_exit.h"

namespace velmora {

RECERR DTXT_Common_Write2File(DTXTOUTPUTFORMATS format, Pages pages, IMAGEINDEX ii, const std::string& path) {
  if (format != DTXT_ALTO && format != DTXT_HOCR) return API_INTERNAL_ERR;
  if (ii == kDefaultImage) ii = II_ORIGINAL;
  const std::unique_ptr<cpc::CommonWriter> writer = format == DTXT_ALTO ? cpc::MakeAltoWriter() : cpc::MakeHocrWriter();
  if (!writer->CheckSettings()) {
    LogError(LogModule::kOutput, "DTXT_Common_Write2File: invalid settings combination");
    return API_SETTINGS_ERR;
  }

  writer->BeginDocument(path);
  int index = 0;
  RECERR page_failure = REC_OK;
  const auto write_page = [&](CPage& page) {
    const IMG_INFO info = InfoOf(page, ii);
    if (info.BitsPerPixel == 0) page_failure = IMG_NOIMAGE_ERR;
    writer->BeginPage(page, index++, info);
    const ScopeExit end_page([&] { writer->EndPage(); });
    try {
      writer->WriteCommonPageContent(cpc::PageContent(page, ii));
    } catch (RECERR code) {
      LogError(LogModule::kOutput, "Error in WriteCommonPageContent, rc=%x", code);
      page_failure = code;
    }
  };
  const RECERR result = WriteEachPage(pages, write_page, API_INTERNAL_ERR);
  RETURN_IF_FAILED(writer->EndDocument());
  return result == REC_OK ? page_failure : result;
}

}  // namespace velmora
