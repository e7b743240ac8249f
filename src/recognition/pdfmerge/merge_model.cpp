/*
 * Computes the merge mode from the current settings.
 */
#include "recognition/pdfmerge/merge_model.h"

#include "core/settings/keys/recognition.h"
#include "vote/vote.h"

namespace velmora {

// In converter mode the value of PdfMergeMode() has no effect.
MergeMode CurrentMergeMode() {
  return MergeModeOf(PdfConverterMode(), static_cast<uint32_t>(PdfMergeMode()), sts_PdfRecMode.As<int>());
}

}  // namespace velmora
