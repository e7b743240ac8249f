/*
 * Supplies binarization with the colour weights and trade-off of the current settings, and with
 * the cell size from a tunable.
 */
#include "imaging/binarize/options.h"

#include <algorithm>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "image/image_settings.h"

namespace velmora {
namespace {

constexpr int kLargestCellSize = 4096;

INT_THRESHOLD img_bin_coarsecellsize("img_bin_coarsecellsize", 64);

// Nothing reads these two; threshold files may name them.
INT_THRESHOLD img_time1("img_time1", 0);
INT_THRESHOLD img_time2("img_time2", 0);

}  // namespace

BinarizeOptions BinarizeOptionsFromSettings() {
  return {.weights = {sts_ImgDropoutColorRed, sts_ImgDropoutColorGreen, sts_ImgDropoutColorBlue},
          .fast = ImgGetPreProcTradeOff() == kFastTradeOff};
}

// Clamped before it is rounded down to a multiple of 8, so the result lies from 8 to 4096: 100
// gives 96, and 3 gives 8.
int CoarseCellSize() { return std::clamp(img_bin_coarsecellsize.Get(), 8, kLargestCellSize) / 8 * 8; }

}  // namespace velmora
