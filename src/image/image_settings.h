// The image layer's start and stop, and its settings in the calling thread's collection. Those that depend on a page
// are in page/images/page_image_settings.h.
#pragma once

#include "image/image.h"

namespace velmora {

// Starting again changes nothing.
RECERR ImgInit();
RECERR ImgQuit();

// Resets the image settings and the image data of the collection.
RECERR ImgSetDefault();

// What a collection keeps for the image layer.
struct SessionImgData {
  static constexpr int kIdle = -1;

  // The progress of a preprocessing run.
  int step = kIdle;
  int step_count = 0;
  int reported_percent = kIdle;

  // The host's bitmap, as given to kRecSetImgMemory.
  const uint8_t* host_bitmap = nullptr;
  IMG_INFO host_info = {.Size = {},
                        .DPI = kDefaultResolution,
                        .BytesPerLine = 0,
                        .IsPalette = 0,
                        .BitsPerPixel = 1,
                        .ExifHandle = nullptr};
};

SessionImgData& ImgGetSessionImgData();
inline const uint8_t* ImgGetImgMemory() { return ImgGetSessionImgData().host_bitmap; }

// The process-wide resolutions, in dpi, by which binarization decides how far to enlarge an image.
struct EnhancementLimits {
  int lower = 160;
  int upper = 210;
};

EnhancementLimits ImgGetEnhRes();
void ImgSetEnhRes(EnhancementLimits limits);

IMG_CONVERSION ImgGetConvMode();
IMG_CONVERSION ImgGetBinarizationMode();
int ImgGetBinarizationPrimaryModeAutoMethod();
int ImgGetBrightness();
int ImgGetThreshold();
IMG_RESENH ImgGetResolEnhancement();
IMG_DESKEW ImgGetDeskew();
int ImgGetSlope();
// Preprocessing's own trade-off, or else that of recognition.
int ImgGetPreProcTradeOff();

// The form in which the host wants pixels.
IMG_STRETCHMODE ImgGetStretchMode();
IMG_LINEORDER ImgGetLineOrder();
IMG_PADDING ImgGetLinePadding();
IMG_RGBORDER ImgGetRGBOrder();

int GetReconstAngle();
void ImgSetReconstAngle(int angle);
bool ImgGetInterpolation();
void ImgSetInterpolation(bool enabled);

// The byte with which deskewing fills what it uncovers; the setting -1 stands for the image's padding value.
uint8_t GetDeskewPaddingValue(const CImage* image);
int GetDeskewPadding();
void ImgSetDeskewPaddingValue(int value);

}  // namespace velmora
