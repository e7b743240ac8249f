// How a page is turned and skewed, found from the letters in its 1-bit image. The detectors may also correct the
// page's resolution and set its x-height; false means an image error.
#pragma once

#include <velmora/image_types.h>

#include <span>

#include "core/tunables/tunable.h"
#include "imaging/skew/slope.h"
#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_MinLetterNum;  // Kernel.Img.Deskew.SkewDetect.MinLetterNum

class CImage;
class CPage;

enum SkewFlag : int {
  kSkewSilent = 0x1,           // no PreprocCallback
  kSkewOrientationOnly = 0x2,  // the skew is not measured
  kSkewNoRetry = 0x10,         // one test by recognition; a weak answer leaves the page as it is
  kSkewNoMargin = 0x20,
  kSkewTrustPortrait = 0x40,  // a page whose lines run across is upright
  kSkewIgnoreAsian = 0x8000,  // the page's Asian, Thai and Hebrew languages
};

// In place of a skew: it is to be measured.
inline constexpr int kMeasureSlope = 1000;

// A rotation other than ROT_AUTO is taken as given. `slope` is a slope point; `confidence`, 0 to 100, may be null.
bool ImageSkewDetect(CPage* page, CImage* image, IMG_ROTATE rotation, POINT* slope, int* confidence, int flags);
// The turn that sets the page upright; `confidence`, 0 to 100, may be null.
bool ImageOrientDetect(CPage* page, CImage* image, int slope, IMG_ROTATE* rotation, int flags,
                       int* confidence = nullptr);

// Rows per column of a line of characters, or for a vertical one columns per row; 0 when it cannot be fitted.
double LineSkewdetect(std::span<const RECT> characters);

// Resolutions below this are taken as wrong.
extern INT_THRESHOLD img_incorrectdpi;

}  // namespace velmora
