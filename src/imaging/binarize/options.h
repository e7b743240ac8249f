// What binarization needs to know of the page that an image belongs to. BinarizeOptionsOf (page/images/) fills it in.
#pragma once

#include <optional>

#include "image/convert/enlarge.h"

namespace velmora {

inline constexpr int kFastTradeOff = 2;  // TO_FAST

struct BinarizeOptions {
  GrayWeights weights;                     // those of the drop-out colour
  std::optional<Enlargement> enlargement;  // what the page asks of RE_STANDARD; without it the resolution decides
  unsigned filter = 0;                     // of the enlargement: kFilterDefault, kFilterSet1 or kFilterSet2
  bool fast = false;                       // the preprocessing trade-off is kFastTradeOff
};

// For an image without a page: the weights and the trade-off of the current settings collection.
BinarizeOptions BinarizeOptionsFromSettings();

// The side of a cell of the local thresholds and of a threshold map, in pixels: a multiple of 8.
int CoarseCellSize();

}  // namespace velmora
