// Whether the text layer of a PDF page is its text, or the text lies in its bitmaps and filled shapes.
#pragma once

#include <span>

#include "page/pdf/pdf_info.h"

namespace velmora {

// The number of bands of shapes that look like lines of text.
int CountShapeTextBands(std::span<const RECT> shapes);

// True when the letters are no more than a header and a footer. With `exclude_bitmap`, many letters that lie on the
// page's only bitmap do not count, being an earlier recognition of it.
bool PdfInfoOnlyHeaderFooterTxt(const PDFINFO& info, const CLetterCont& letters, bool exclude_bitmap);

// Whether the page has so much text, as letters or shapes, that it should be binarized as text.
bool PdfInfoIsTextual(const PDFINFO& info);

// The areas of filled shapes that look like text.
std::vector<RECT> make_bounds_to_area(const PDFINFO& info);

// The areas that hold the page's content as graphics; none when its bitmaps are mere illustrations.
std::vector<RECT> PdfInfoConcatenateBitmaps(const PDFINFO& info);

}  // namespace velmora
