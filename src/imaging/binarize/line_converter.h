// Turns lines of any depth, as they are decoded, into a finished image: black and white, gray or as they are, and
// enlarged on the way if need be. A page is so binarized without ever being held in gray.
#pragma once

#include <memory>

#include "imaging/binarize/methods.h"
#include "imaging/binarize/threshold.h"

namespace velmora {

// The bits of LineConvSetup::flags.
struct ConvFlag {
  enum : unsigned {
    kBottomUp = 0x1,
    kMirrored = 0x2,
    // At most one of these three, for 24-bit lines.
    kPlanesByLine = 0x4,   // each image line arrives as three lines, one for each channel
    kPlanesByImage = 0x8,  // all lines of the first channel, then of the second, then of the third
    kBlueFirst = 0x10,
    kInterlaced = 0x20,  // rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...
    kFullResolution = kConvFullResolution,
    kFilter1 = 0x100,
    kFilter2 = 0x200,
    // What RE_STANDARD does, whatever the resolution.
    kDouble = 0x800,
    kOneAndHalf = 0x1000,
    kNoEnlargement = 0x2000,
    kFillerLast = 0x10000,  // 32-bit pixels are blue, green, red, filler, not filler, red, green, blue
  };
};

struct LineConvSetup {
  SIZE size = {};          // the height may be 0 when it is not known
  int bits_per_pixel = 8;  // 1, 2, 4, 8, 16, 24, 32 or 64
  SIZE resolution = kDefaultResolution;
  unsigned flags = 0;
  IMG_CONVERSION mode = CNV_NO;
  int threshold = kMiddleThreshold;
  int brightness = kNeutralBrightness;
  IMG_RESENH res_enh = RE_NO;
  const uint8_t* palette = nullptr;           // red, green, blue for each value of the depth; 256 entries for 24 bits
  bool progress = false;                      // reported through ImgCallback, which can cancel
  int auto_method = kCellHistogramMethod;     // a BIN_ method; a negative one is the default
  ThresholdMap map;                           // the caller's, until the conversion is stopped
  int fallback_threshold = kMiddleThreshold;  // for cells that find none
  GrayWeights weights;
  std::optional<bool> fast;  // the trade-off that RE_AUTO follows, if not that of the settings
};

class CLineConv;
struct LineConvDeleter {
  void operator()(CLineConv* converter) const;
};
// Dropping it abandons the conversion.
using LineConvPtr = std::unique_ptr<CLineConv, LineConvDeleter>;

// Sets `converter` only on success.
RECERR StartConv(const LineConvSetup& setup, LineConvPtr* converter);

// After a failure every further line, and the stop, gives the same code.
RECERR LineConv(CLineConv* converter, const uint8_t* line);

// `target` takes the image over. `map_complete` tells whether every cell used had a threshold. Both may be null.
RECERR StopConv(LineConvPtr converter, CImage* target, bool* map_complete = nullptr);

}  // namespace velmora
