// The fonts that a page's resources name, as Poppler reads them.
#pragma once

#include <GfxFont.h>
#include <PDFDoc.h>

#include <memory>
#include <vector>

namespace velmora::pdfread {

// The fonts of the page's own resources (1-based page number); fonts of its forms and patterns are not among them.
std::vector<std::shared_ptr<GfxFont>> PageFonts(PDFDoc* doc, int page_number);

}  // namespace velmora::pdfread
