// The exported calls that read and write the image settings.
#include <velmora/preprocessing.h>

#include <algorithm>
#include <climits>

#include "core/api_call.h"
#include "core/settings/keys/image.h"
#include "image/image_settings.h"
#include "image/kernels/gray.h"
#include "support/settings/collection.h"

using namespace velmora;

namespace {

// The upper limit is itself accepted, so thresholds run from 0 to 256; 257 and -1 are refused.
constexpr int kMaxThreshold = 256;
// Also inclusive: 0 and 100 are both valid.
constexpr int kMaxBrightness = 100;

// Common path of the simple setters. The caller works out `valid` beforehand, and Needs turns a
// false one into a refusal before the setting is touched. Setters that pass no condition get the
// default and accept any value.
template <class Setting, class Value>
RECERR Store(ApiCall&& call, Setting& setting, Value value, bool valid = true) {
  return call.Needs(valid).Run([&] { setting.Set(value); });
}

// Common path of the simple getters. A null `value` is refused by Needs, so the lambda can write
// through it unchecked, and the stored value is cast to the type the host asked for.
template <class Setting, class Value>
RECERR Fetch(ApiCall&& call, const Setting& setting, Value* value, const char* detail) {
  return call.Needs(value).Run([&] {
    *value = static_cast<Value>(setting.Get());
    // Traces what the host really received, after the cast. `detail` must hold exactly one integer
    // placeholder to match.
    ApiCall::Detail(detail, *value);
  });
}

// Scales three weights so that they add up to about 256: 30, 59, 11 become 77, 151, 28. Each is
// rounded by itself, so the total can be slightly off; 1, 1, 1 give 85 each, 255 in all. The
// 64-bit parameters keep the sum and the product with 256 from overflowing for any int weights.
GrayWeights NormalizedWeights(int64_t red, int64_t green, int64_t blue) {
  constexpr int64_t kWeightSum = 256;
  const int64_t sum = red + green + blue;
  // Keeps the division below from dividing by zero. Weights that cancel out, such as 1, -1, 0,
  // land here just like 0, 0, 0 and get the weights of GetRGB.
  if (sum == 0) return GetRGB();
  // Flipping all signs keeps the proportions and makes the sum positive, so the recursion goes one
  // level deep at most: -1, -1, -2 turn into 1, 1, 2 and then 64, 64, 128.
  if (sum < 0) return NormalizedWeights(-red, -green, -blue);
  const auto scaled = [sum](int64_t weight) {
    // Integer division cuts towards zero, so half the sum is added with the sign of the weight to
    // round to the nearest value. For 3, -1, 1 the sum is 3, and the middle weight gives (-256 -
    // 1) / 3 = -85.
    const int64_t rounded = (kWeightSum * weight + (weight >= 0 ? sum : -sum) / 2) / sum;
    // Weights of mixed sign can leave a tiny sum and a huge quotient. With INT_MAX, -INT_MAX and 1
    // the sum is 1, and 256 times INT_MAX no longer fits an int without the clamp.
    return static_cast<int>(std::clamp<int64_t>(rounded, INT_MIN, INT_MAX));
  };
  return {scaled(red), scaled(green), scaled(blue)};
}

}  // namespace

RECERR kRecSetImgConvMode(int sid, IMG_CONVERSION Conversion) {
  // The check is a range over the enumerators, so it depends on their order: a new mode placed
  // between CNV_AUTO and CNV_GRAY would be accepted at once.
  return Store(ApiCall(sid, "sid=%i, Conversion=%i", sid, Conversion), sts_ImgBinarizationPrimaryMode, Conversion,
               Conversion >= CNV_AUTO && Conversion <= CNV_GRAY);
}

RECERR kRecGetImgConvMode(int sid, IMG_CONVERSION* pConversion) {
  return Fetch(ApiCall(sid, "sid=%i,pConversion=%p", sid, pConversion), sts_ImgBinarizationPrimaryMode, pConversion,
               "Conversion=%i");
}

RECERR kRecSetImgBinarizationMode(int sid, IMG_CONVERSION BWConversion) {
  // The secondary mode is checked against three named values, not a range, so modes that
  // kRecSetImgConvMode accepts can be refused here.
  return Store(ApiCall(sid, "sid=%i,BWConversion=%i", sid, BWConversion), sts_ImgBinarizationSecondaryMode,
               BWConversion, BWConversion == CNV_AUTO || BWConversion == CNV_SET || BWConversion == CNV_GLOBAL);
}

RECERR kRecGetImgBinarizationMode(int sid, IMG_CONVERSION* pBWConversion) {
  return Fetch(ApiCall(sid, "sid=%i,pBWConversion=%p", sid, pBWConversion), sts_ImgBinarizationSecondaryMode,
               pBWConversion, "BWConversion=%i");
}

RECERR kRecSetImgThreshold(int sid, int Threshold) {
  return Store(ApiCall(sid, "sid=%i,Threshold=%i", sid, Threshold), sts_ImgBinarizationThreshold, Threshold,
               Threshold >= 0 && Threshold <= kMaxThreshold);
}

RECERR kRecGetImgThreshold(int sid, int* pThreshold) {
  return Fetch(ApiCall(sid, "sid=%i,pThreshold=%p", sid, pThreshold), sts_ImgBinarizationThreshold, pThreshold,
               "Threshold=%i");
}

RECERR kRecSetImgBrightness(int sid, int Brightness) {
  return Store(ApiCall(sid, "sid=%i,Brightness=%i", sid, Brightness), sts_ImgBinarizationBrightness, Brightness,
               Brightness >= 0 && Brightness <= kMaxBrightness);
}

RECERR kRecGetImgBrightness(int sid, int* pBrightness) {
  return Fetch(ApiCall(sid, "sid=%i,pBrightness=%p", sid, pBrightness), sts_ImgBinarizationBrightness, pBrightness,
               "Brightness=%i");
}

RECERR kRecSetImgInvert(int sid, IMG_INVERT ImgInvert) {
  return Store(ApiCall(sid, "sid=%i,ImgInvert=%i", sid, ImgInvert), sts_ImgInvert, ImgInvert);
}

RECERR kRecGetImgInvert(int sid, IMG_INVERT* pImgInvert) {
  return Fetch(ApiCall(sid, "sid=%i,pImgInvert=%p", sid, pImgInvert), sts_ImgInvert, pImgInvert, "ImgInvert=%i");
}

RECERR kRecSetImgDeskew(int sid, IMG_DESKEW ImgDeskew) {
  return Store(ApiCall(sid, "sid=%i,ImgDeskew=%i", sid, ImgDeskew), sts_imgDeskew, ImgDeskew);
}

RECERR kRecGetImgDeskew(int sid, IMG_DESKEW* pImgDeskew) {
  return Fetch(ApiCall(sid, "sid=%i,pImgDeskew=%p", sid, pImgDeskew), sts_imgDeskew, pImgDeskew, "ImgDeskew=%i");
}

RECERR kRecSetImgSlope(int sid, int Slope) {
  // No condition is given, so any int is stored, negative ones included.
  return Store(ApiCall(sid, "sid=%i,Slope=%i", sid, Slope), sts_ImgDeskewSlope, Slope);
}

RECERR kRecGetImgSlope(int sid, int* pSlope) {
  return Fetch(ApiCall(sid, "sid=%i,pSlope=%p", sid, pSlope), sts_ImgDeskewSlope, pSlope, "Slope=%i");
}

RECERR kRecSetImgRotation(int sid, IMG_ROTATE ImgRotate) {
  // As with the conversion mode, validity rests on the order of the enumerators from ROT_AUTO to
  // ROT_LEFT.
  return Store(ApiCall(sid, "sid=%i,ImgRotate=%i", sid, ImgRotate), sts_imgRotation, ImgRotate,
               ImgRotate >= ROT_AUTO && ImgRotate <= ROT_LEFT);
}

RECERR kRecGetImgRotation(int sid, IMG_ROTATE* pImgRotate) {
  return Fetch(ApiCall(sid, "sid=%i,pImgRotate=%p);", sid, pImgRotate), sts_imgRotation, pImgRotate, "ImgRotate=%i");
}

RECERR kRecSetImgStretchMode(int sid, IMG_STRETCHMODE ImgStretchMode) {
  return Store(ApiCall(sid, "sid=%i, ImgStretchMode=%i", sid, ImgStretchMode), sts_ImgStretchMode, ImgStretchMode);
}

RECERR kRecGetImgStretchMode(int sid, IMG_STRETCHMODE* pImgStretchMode) {
  return Fetch(ApiCall(sid, "sid=%i, pImgStretchMode=%p", sid, pImgStretchMode), sts_ImgStretchMode, pImgStretchMode,
               "ImgStretchMode=%i");
}

RECERR kRecSetImgDespeckleMode(int sid, INTBOOL bMode) {
  // Stored as a plain yes or no: a bMode of 5 is kept as true and reads back as 1. The other
  // on/off setters below reduce their argument in the same way.
  return Store(ApiCall(sid, "sid=%i, bMode=%i", sid, bMode), sts_imgDespeckleMode, bMode != 0);
}

RECERR kRecGetImgDespeckleMode(int sid, INTBOOL* pbMode) {
  return Fetch(ApiCall(sid, "sid=%i, pbMode=%p", sid, pbMode), sts_imgDespeckleMode, pbMode, "bMode=%i");
}

RECERR kRecSetImgResolEnhancement(int sid, IMG_RESENH res) {
  return Store(ApiCall(sid, "sid=%i, res=%i", sid, res), sts_imgResolEnhancement, res);
}

RECERR kRecGetImgResolEnhancement(int sid, IMG_RESENH* pRes) {
  return Fetch(ApiCall(sid, "sid=%i, pRes=%p", sid, pRes), sts_imgResolEnhancement, pRes, "res=%i");
}

RECERR kRecSetImgDownsample(int sid, INTBOOL downsample) {
  return Store(ApiCall(sid, "sid=%i, downsample=%i", sid, downsample), sts_imgViewDownsample, downsample != 0);
}

RECERR kRecGetImgDownsample(int sid, INTBOOL* pDownsample) {
  return Fetch(ApiCall(sid, "sid=%i, pDownsample=%p", sid, pDownsample), sts_imgViewDownsample, pDownsample,
               "downsample=%i");
}

RECERR kRecSetViewImgAntialiasing(int sid, INTBOOL aliasing) {
  return Store(ApiCall(sid, "sid=%i, aliasing=%i", sid, aliasing), sts_ImgViewAntialiasing, aliasing != 0);
}

RECERR kRecGetViewImgAntialiasing(int sid, INTBOOL* pAliasing) {
  return Fetch(ApiCall(sid, "sid=%i, pAliasing=%p", sid, pAliasing), sts_ImgViewAntialiasing, pAliasing, "Aliasing=%i");
}

RECERR kRecSetPreserveOriginalImg(int sid, INTBOOL preserve) {
  return Store(ApiCall(sid, "sid=%i, preserve=%i", sid, preserve), sts_imgKeepOriginalImage, preserve != 0);
}

RECERR kRecGetPreserveOriginalImg(int sid, INTBOOL* pPreserve) {
  return Fetch(ApiCall(sid, "sid=%i, pPreserve=%p", sid, pPreserve), sts_imgKeepOriginalImage, pPreserve,
               "Preserve=%i");
}

RECERR kRecSetFaxCorrection(int sid, INTBOOL corr) {
  return Store(ApiCall(sid, "sid=%i, corr=%i", sid, corr), sts_ImgFaxCorrectionEnabled, corr != 0);
}

RECERR kRecGetFaxCorrection(int sid, INTBOOL* pCorr) {
  return Fetch(ApiCall(sid, "sid=%i, pCorr=%p", sid, pCorr), sts_ImgFaxCorrectionEnabled, pCorr, "Corr=%i");
}

RECERR kRecSetImgFormat(int sid, IMG_LINEORDER LineOrder, IMG_PADDING Padding, IMG_RGBORDER RGBOrder) {
  return ApiCall(sid, "sid=%i, LineOrder=%i, Padding=%i, RGBOrder=%i", sid, LineOrder, Padding, RGBOrder)
      .Needs(RGBOrder >= COLOR_RGB && RGBOrder <= COLOR_ARGB)
      .Run([&] {
        sts_ImgLineOrder = LineOrder;
        sts_ImgPadding = Padding;
        sts_ImgRGBOrder = RGBOrder;
      });
}

RECERR kRecGetImgFormat(int sid, IMG_LINEORDER* pLineOrder, IMG_PADDING* pPadding, IMG_RGBORDER* pRGBOrder) {
  return ApiCall(sid, "sid=%i, pLineOrder=%p, pPadding=%p, pRGBOrder=%p", sid, pLineOrder, pPadding, pRGBOrder)
      .Needs(pLineOrder && pPadding && pRGBOrder)
      .Run([&] {
        *pLineOrder = ImgGetLineOrder();
        *pPadding = ImgGetLinePadding();
        *pRGBOrder = ImgGetRGBOrder();
        // Reads the values back through the host's pointers, so the trace shows what was
        // delivered.
        ApiCall::Detail("LineOrder=%i, Padding=%i, RGBOrder=%i", *pLineOrder, *pPadding, *pRGBOrder);
      });
}

RECERR kRecSetThumbnailImgInfo(int sid, const IMG_INFO* pThumbnail, unsigned int color) {
  return ApiCall(sid, {"sid=%i, pThumbnail=%p, color=0x%x", "kRecSetThumbnailImg"}, sid, pThumbnail, color).Run([&] {
    // A null pThumbnail means an empty IMG_INFO, which resets the size and the bit depth to 0. The
    // colour is stored in either case. Of a given IMG_INFO just Size and BitsPerPixel are used.
    const IMG_INFO thumbnail = pThumbnail ? *pThumbnail : IMG_INFO{};
    sts_ImgThumbnailSizeX = thumbnail.Size.cx;
    sts_ImgThumbnailSizeY = thumbnail.Size.cy;
    sts_ImgThumbnailBitsPerPixel = thumbnail.BitsPerPixel;
    // Kept as a signed int. A colour with the top bit set turns negative here, and the getter's
    // conversion back to unsigned restores the same bits.
    sts_ImgThumbnailColor = static_cast<int>(color);
  });
}

RECERR kRecGetThumbnailImgInfo(int sid, IMG_INFO* pThumbnail, unsigned int* pColor) {
  return ApiCall(sid, {"sid=%i, pThumbnail=%p, pColor=%p", "kRecGetThumbnailImg"}, sid, pThumbnail, pColor).Run([&] {
    const SIZE size = {sts_ImgThumbnailSizeX, sts_ImgThumbnailSizeY};
    const int bits = sts_ImgThumbnailBitsPerPixel;
    // Both outputs are optional, so a host can ask for the image data or the colour alone. The
    // fields other than size and bit depth are zeroed, since no setting holds them.
    if (pThumbnail) {
      *pThumbnail = {};
      pThumbnail->Size = size;
      pThumbnail->BitsPerPixel = static_cast<uint16_t>(bits);
    }
    if (pColor) *pColor = sts_ImgThumbnailColor;
    // The trace line needs *pColor, so it is written only when both outputs were given. Its
    // constant zeros stand for the line length and resolution, which were cleared in the struct
    // above.
    if (pThumbnail && pColor) {
      ApiCall::Detail("BitsPerPixel=%i, BytesPerLine=%i, DPI={%i,%i}, Size={%i,%i}, Color=0x%x", bits, 0, 0, 0, size.cx,
                      size.cy, *pColor);
    }
  });
}

RECERR kRecSetDropoutColorWeights(int sid, int wRed, int wGreen, int wBlue) {
  return ApiCall(sid, {"sid=%i,wRed=%i,wGreen=%i,wBlue=%i", "kRecSetDroputColorWeights"}, sid, wRed, wGreen, wBlue)
      .Run([&] {
        // The scaled weights are stored, not the ones passed in, so after setting 1, 1, 2 the
        // getter returns 64, 64, 128.
        const GrayWeights weights = NormalizedWeights(wRed, wGreen, wBlue);
        sts_ImgDropoutColorRed = weights.red;
        sts_ImgDropoutColorGreen = weights.green;
        sts_ImgDropoutColorBlue = weights.blue;
      });
}

RECERR kRecGetDropoutColorWeights(int sid, int* pwRed, int* pwGreen, int* pwBlue) {
  // Asked for while a host shows its pages, so it writes no trace lines; a refusal is answered without a record.
  const ScopedCollection in(sid);
  // The session is tested before the pointers, so a bad id with null pointers gives
  // API_COLLECTION_ERR. The settings are read further down with the ScopedCollection for `sid`
  // still alive.
  if (!SessionValid(sid)) return API_COLLECTION_ERR;
  // All three pointers are tested before the first write, so a refused call changes none of the
  // outputs.
  if (!pwRed || !pwGreen || !pwBlue) return API_PARAMETER_ERR;
  *pwRed = sts_ImgDropoutColorRed;
  *pwGreen = sts_ImgDropoutColorGreen;
  *pwBlue = sts_ImgDropoutColorBlue;
  return REC_OK;
}
