#include "output/content/common_writer.h"
#include "output/page_facts.h"
#include "output/writers.h"
#include "support/log.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// The image that the page's coordinates are given in, or why it cannot be described.
RECERR DescribeImage(CPage& page, IMAGEINDEX ii, IMG_INFO& info) {
  RECERR result = InfoOf(page, ii, info);
  // An original that was never loaded is known only by its size.
  if (!Failed(result) && info.BitsPerPixel == 0) result = IMG_NOIMAGE_ERR;
  if (Failed(result)) LogError(LogModule::kOutput, "Error in kRecGetImgInfo, rc=%x", result);
  return result;
}

}  // namespace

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
  const auto failed = [&](RECERR code) {
    if (Failed(code)) page_failure = code;
    return Failed(code);
  };
  // A page whose content cannot be built whole is written as far as it was built.
  const auto write_page = [&](CPage& page) {
    IMG_INFO info{};
    failed(DescribeImage(page, ii, info));
    writer->BeginPage(page, index++, info);
    const ScopeExit end_page([&] { writer->EndPage(); });
    cpc::PageContent content(page, ii);
    if (const RECERR code = content.TraversePageLetters(); failed(code))
      LogError(LogModule::kOutput, "Error in TraversePageLetters rc=%x", code);
    if (const RECERR code = content.QueryGraphcalElements(); failed(code))
      LogError(LogModule::kOutput, "Error in QueryGraphcalElements, rc=%x", code);
    try {
      writer->WriteCommonPageContent(content);
    } catch (RECERR code) {
      failed(code);
      LogError(LogModule::kOutput, "Error in WriteCommonPageContent, rc=%x", code);
    }
  };
  const RECERR result = WriteEachPage(pages, write_page, API_INTERNAL_ERR);
  RETURN_IF_FAILED(writer->EndDocument());
  return result == REC_OK ? page_failure : result;
}

}  // namespace velmora
