// What a page loaded from a PDF or XPS file takes along beside its pixels: its page information with the text
// layers, the background that the text was drawn on, and a share of the open file.
#pragma once

#include "imagefile/pdf/pdf_file.h"

namespace velmora {

RECERR TakePdfPageContent(CPDF& file, int page_number, CPage& page);

}  // namespace velmora
