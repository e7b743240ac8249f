// Despeckling by density: the image is blurred to gray and binarized anew.
#include "image/convert/enlarge.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/kernels/row_arithmetic.h"
#include "imaging/binarize/gradient/gradient_binarizer.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"
#include "imaging/bwres/low_resolution.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/pixel_counts.h"
#include "imaging/filters/separable_filter.h"

namespace velmora {
namespace {

constexpr int kBlurLevel = 3;  // the other levels count in a window
constexpr int kWindowOfLevel[] = {0, 3, 5, 0, 7};
constexpr int kFineWindow = 3, kThresholdWindow = 5;

RECERR DensityAsGray(const CImage& image, int window, bool enlarge, CImage& gray) {
  RETURN_IF_FAILED(Numof1s(&image, &gray, window));
  const ByteTable grays =
      MakeByteTable([pixels = window * window](int count) { return std::max(255 - 255 * count / pixels, 0); });
  for (int y = 0; y < gray.Height(); ++y) {
    for (uint8_t& pixel : std::span(gray.Row(y), gray.Width())) pixel = grays[pixel];
  }
  if (!enlarge) return REC_OK;
  CImage larger;
  RETURN_IF_FAILED(Img3_2_Res(&larger, &gray, nullptr, false));
  return ImgResult(gray.Attach(larger));
}

// The cut of the cells that find no threshold, as those of light print whose strokes the dither left sparse: the
// page's own, between the paper and the windows that hold a dot, from the histogram of every window. Refined on the
// extremes of its runs, it would part the dither's sparse windows from its dense ones, and the white holes between the
// dots of a stroke would go with the paper; and rows sampled at a pitch that divides the period of an ordered dither
// see only some of its phases, whose windows hold more dots or fewer than the page's.
RECERR CutOfPaper(const CImage& fine, int& cut) {
  GrayHistogram counts{};
  if (!ImageHistogram(&fine, nullptr, counts.data())) return GetImgErrorCode();
  cut = OtsuThreshold(counts);
  return REC_OK;
}

RECERR Binarize(const CImage& gray, CImage* result, GradientOutcome& outcome) {
  return BinColorImage(&gray, RE_NO, kNeutralBrightness, BinarizeOptionsFromSettings(), {.dotted_tints = true}, result,
                       outcome);
}

RECERR BlurAndBinarize(const CImage& image, CImage& result) {
  ImagePtr gray;
  RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, 8, &gray));
  RETURN_IF_FAILED(SeparableFilter(gray.get(), nullptr, {kSoftBlurWeights}, {kSoftBlurWeights}));
  GradientOutcome outcome;
  return Binarize(*gray, &result, outcome);
}

}  // namespace

RECERR DensityBinarize(const CImage* image, CImage* result, int window, bool enlarge) {
  if (image->GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage gray;
  GradientOutcome outcome;
  if (window != kFineWindow) {
    RETURN_IF_FAILED(DensityAsGray(*image, window, false, gray));
    return Binarize(gray, result, outcome);
  }
  // The finest window has too few grays to find thresholds in, so a wider one lends them.
  enlarge = enlarge && IsLowEvenResolution(image->GetResolution());
  RETURN_IF_FAILED(DensityAsGray(*image, kThresholdWindow, enlarge, gray));
  RETURN_IF_FAILED(Binarize(gray, nullptr, outcome));
  CImage fine;
  RETURN_IF_FAILED(DensityAsGray(*image, kFineWindow, enlarge, fine));
  int cut = 0;
  RETURN_IF_FAILED(CutOfPaper(fine, cut));
  return ImgConvert2BW_1ExAtGlobal(&fine, CNV_AUTO, kNeutralBrightness, 0, RE_NO, BinarizeOptionsFromSettings(), result,
                                   ThresholdsOf(outcome.map, fine.GetSize()), cut, nullptr);
}

RECERR DespeckleByDensity(CImage* image, int level, bool enlarge, const RECT* rect) {
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  if (level < 1 || level >= std::ssize(kWindowOfLevel) || !image->RectValidate(rect))
    return SetImgErrorCode(API_PARAMETER_ERR);
  return WorkOnArea(*image, rect, [&](CImage& area) {
    CImage result;
    RETURN_IF_FAILED(level == kBlurLevel ? BlurAndBinarize(area, result)
                                         : DensityBinarize(&area, &result, kWindowOfLevel[level], enlarge && !rect));
    return ImgResult(result.GetSize() == area.GetSize() ? area.nsW32_CopyRect(nullptr, &result, nullptr)
                                                        : area.Attach(result));
  });
}

}  // namespace velmora
