// What steers the use of a PDF page's text layer.
#pragma once

#include "core/tunables/tunable.h"
#include "support/settings/setting.h"

namespace velmora {

// The values of Kernel.OcrMgr.PDF.ProcessingMode.
enum class PdfProcessingMode { kAuto, kNormal, kGraphicsOnly, kTextOnly, kTextOnlyExt, kAsImage };

// Kernel.IMF.PDF.PermissiveLoad. Non-zero: protected text is handed out all the same.
extern CIntSetting sts_ImfPDFPermissiveLoad;
// The fewest filled shapes that are worth examining as text.
extern INT_THRESHOLD pdfinfo_numberof_filled_shapes_min_to_text;

}  // namespace velmora
