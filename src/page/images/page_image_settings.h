// The image settings as they apply to one page, and what preprocessing has found there.
#pragma once

#include "image/kernels/gray.h"
#include "imaging/binarize/methods.h"
#include "page/page.h"

namespace velmora {

GrayWeights ImgGetDropOutColorWeights(const CPage& page);

enum class ScreenCaptureMode { kNo = 0, kAuto = 1, kYes = 2 };  // Kernel.Img.ScreenCapture

// A screen capture is neither inverted nor turned, whatever the settings.
IMG_INVERT ImgGetInvert(CPage* page);
IMG_ROTATE ImgGetRotation(CPage* page);

// The method of automatic binarization: that of the setting, or one of the last two for pages that were never printed.
int ImgGetBinarizationSecondaryModeAutoMethod(CPage* page, IMG_CONVERSION conversion);

// These leave the output as it is for a bad handle.
RECERR ImgAskFaxCorrection(HPAGE handle, int* corrected);
RECERR ImgAskInversion(HPAGE handle, int* inverted);
RECERR ImgAskRotation(HPAGE handle, IMG_ROTATE* rotation);
RECERR ImgAskSlope(HPAGE handle, int* slope);
RECERR ImgAskResEnh(HPAGE handle, int* percent);  // the size of the OCR image against the current one

}  // namespace velmora
