// The resolution at which a PDF page is loaded: that of the scan that it draws, so that a page of pixels is read at the
// resolution it was scanned at rather than stretched or squeezed to the rendering resolution; for a page of text, one
// fine enough for the size of its print.
#pragma once

#include "page/pdf/pdf_info.h"

namespace velmora {

// (0, 0) for the rendering resolution of the file. `no_image` is set for a page that is loaded without pixels.
SIZE GetPdfLoadDPI(const PDFINFO& info, bool* no_image);

// A resolution finer than the default for a page whose letters are mostly small or medium print, or (0, 0).
SIZE GetTextBasedDPI(const PDFINFO& info);

// Whether a bitmap of the page is drawn larger or smaller than its own pixels at the resolution the page was read at.
bool HoldsScaledBitmap(const PDFINFO& info);

}  // namespace velmora
