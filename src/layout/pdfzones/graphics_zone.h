// Whether a PDF page that carries only a header or a footer as text is a graphic: its text blocks lie at one edge,
// and its image holds much more text than they do.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

enum class PdfGraphicsZone { kFound = 0, kNone = 1, kFailed = -1 };

// kFound gives in `zone` the text rectangle that stands for the page's text layer.
PdfGraphicsZone FindPdfGraphicsZone(CPage& page, RECT& zone);

// The test behind the page's PDF graphics mode, run without the page's user zones.
RECERR ImgDetectPdfGraphicsMode(CPage& page, bool* graphics_only);

}  // namespace velmora
