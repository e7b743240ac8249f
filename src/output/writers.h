// The writer of each format, and what they share. Each opens, writes and closes its file.
#pragma once

#include <velmora/image_types.h>
#include <velmora/output.h>
#include <velmora/page.h>

#include <span>
#include <string>

#include "support/error.h"
#include "support/function_ref.h"

namespace velmora {

class CPage;
using Pages = std::span<CPage* const>;

RECERR DTXT_TXT_Write2File(DTXTOUTPUTFORMATS format, Pages pages, const std::string& path);
RECERR DTXT_BIN_Write2File(Pages pages, const std::string& path);
RECERR DTXT_XMS_Write2File(Pages pages, IMAGEINDEX ii, const std::string& path);
RECERR DTXT_XSD_Write2File(Pages pages, IMAGEINDEX ii, const std::string& path);
RECERR DTXT_GTXML_Write2File(Pages pages, const std::string& path);
RECERR DTXT_Common_Write2File(DTXTOUTPUTFORMATS format, Pages pages, IMAGEINDEX ii, const std::string& path);

// The whole PDF document, and the merge of text into the pages of an existing one.
RECERR DTXT_PDF_Write2File(int format, Pages pages, IMAGEINDEX ii, int page_format, const char* path);
RECERR DTXT_PDF_MakePageSearchable(const char* path, int from_page, const HPAGE* pages, int count, IMAGEINDEX ii);

// Calls `write` with each page locked. An exception ends only its page, and makes the result `failure`.
RECERR WriteEachPage(Pages pages, FunctionRef<void(CPage&)> write, RECERR failure = FILE_WRITE_ERR);

}  // namespace velmora
