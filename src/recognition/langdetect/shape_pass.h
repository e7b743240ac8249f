// The page side of shape-based script detection: the temporary page that is analysed, and the passes over it.
#pragma once

#include <velmora/image_types.h>
#include <velmora/languages.h>

#include <memory>

namespace velmora {

class CPage;
struct PdfTextScriptStats;

// How the detection page gets its image: a view of the page's, or a copy cleaned of single-pixel noise.
enum class DetectImage { kMapped, kCleanCopy };

// A page with the black-and-white image and OCR zones of `page`. `out` holds what was made even after a failure.
RECERR MakeShapeDetectPage(CPage& page, int level, DetectImage image, std::unique_ptr<CPage>& out);

// The script and orientation of the page from its glyphs, or from its text layer for a textual PDF page
// (CHR_MULTIPLELANGUAGES_WARN when that does not decide). `detection_page` may be null.
RECERR DetectScriptByShape(CPage& page, int* language, int* second_language, IMG_ROTATE* direction,
                           CPage* detection_page, const LANG_ENA candidates, int script_mask, bool decision_flag,
                           const PdfTextScriptStats& stats);

}  // namespace velmora
