// The resolution at which a PDF page is loaded: that of the scan that it draws, so that a page of pixels is read at the
// resolution it was scanned at rather than stretched or squeezed to the rendering resolution.
#pragma once

#include "page/pdf/pdf_info.h"

namespace velmora {

// (0, 0) for the rendering resolution of the file. `no_image` is set for a page that is loaded without pixels.
SIZE GetPdfLoadDPI(const PDFINFO& info, bool* no_image);

// Whether a bitmap of the page is drawn larger or smaller than its own pixels at the resolution the page was read at.
bool HoldsScaledBitmap(const PDFINFO& info);

}  // namespace velmora
