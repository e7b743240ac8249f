// Which bitmaps of a PDF page belong together.
#pragma once

#include <span>

#include "page/pdf/pdf_info.h"

namespace velmora {

// Group 0 is the page's background: bitmaps under much text, a single one of the page's size, stray glyph images,
// and what touches those. Every other group is a figure made of touching bitmaps.
struct PdfBitmapTagInfo {
  std::span<const PDBITMAP> bitmaps;  // the PDF information's
  std::vector<uint32_t> groups;       // one for each
};

PdfBitmapTagInfo CreatePdfBitmapTagInfoFromPdfInfo(const PDFINFO& info);

// The top is the larger y. API_PARAMETER_ERR, and an empty rectangle, for a bad index.
RECERR GetPdfBitmapUserSpaceRect(const PdfBitmapTagInfo& info, unsigned index, RECT& rect);

}  // namespace velmora
