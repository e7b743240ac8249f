// What a conversion to black and white is asked for.
#pragma once

#include <velmora/image_types.h>

namespace velmora {

// The methods of CNV_AUTO: the BIN_ values of Kernel.Img.Binarization.SecondaryMode.AutoMethod.
inline constexpr int kMethodByTradeOff = 0;
inline constexpr int kCellHistogramMethod = 1;  // the one that can work line by line
inline constexpr int kSimpleGradientMethod = 2;
inline constexpr int kFullGradientMethod = 3;
inline constexpr int kCameraMethod = 4;
inline constexpr int kBradleyMethod = 5;
inline constexpr int kScreenCaptureAutoMethod = 6;
inline constexpr int kGbrAutoMethod = 7;  // the global threshold and Bradley's together

// The brightness for an image whose shading has been corrected.
constexpr int ShadedBrightness(int brightness) { return brightness < 93 ? brightness + 7 : 100; }

struct ConversionRequest {
  IMG_CONVERSION conversion = CNV_AUTO;
  int brightness = 50;
  int threshold = 0;  // for CNV_SET
  IMG_RESENH res_enh = RE_NO;
};

}  // namespace velmora
