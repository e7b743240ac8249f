// Despeckling by density: the image is blurred to gray and binarized anew.
#include <algorithm>
#include <vector>

#include "image/convert/enlarge.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/row_arithmetic.h"
#include "imaging/binarize/gradient/gradient_binarizer.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"
#include "imaging/bwres/low_resolution.h"
#include "imaging/despeckle/checker_discs.h"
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

// Within a screen's tint the densities of 3 x 3 pixels, which hold a period of the screen or part of one, spread far
// wider than those of 5 x 5: a screen of 85 lines at 200 dpi makes windows of 3 x 3 as dark as the strokes of print
// that the threshold of the coarser density parts from the tint, and these windows, cut with it, make rings and rows
// of specks all over the tint. Where the coarser density is lighter than the threshold all around a pixel, the pixel
// stays white unless its own window is clearly darker than the threshold. The strokes of print on paper keep the
// finer cut, since some paper, whose density is near white, lies within a few pixels of each of them, where a tint is
// paper nowhere; and so does a tint that the threshold cuts through, whose dots the coarser density leaves dark here
// and there, so that its darker parts are not left as a mesh.
constexpr int kTintWindowSpread = 30;          // gray levels, about one dot of the 3 x 3 window
constexpr int kPaperWithinPerInch = 60;        // how near a stroke its paper lies: 5 pixels at 300 dpi
constexpr int kTintAroundPerInch = 150;        // how far a tint left white reaches: 2 pixels at 300 dpi
constexpr int kPaperDensity = 255 - 255 / 25;  // a window of 5 x 5 with a dot or none

// The lightest or the darkest density within `reach` pixels of each pixel.
template <typename Pick>
std::vector<uint8_t> ExtremeAround(const CImage& gray, int reach, Pick pick) {
  const int width = gray.Width(), height = gray.Height();
  std::vector<uint8_t> across(static_cast<size_t>(width) * height), around(across.size());
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = gray.Row(y);
    for (int x = 0; x < width; ++x) {
      uint8_t most = row[x];
      for (int u = std::max(x - reach, 0); u < std::min(x + reach + 1, width); ++u) most = pick(most, row[u]);
      across[static_cast<size_t>(y) * width + x] = most;
    }
  }
  for (int y = 0; y < height; ++y) {
    const int from = std::max(y - reach, 0), to = std::min(y + reach + 1, height);
    for (int x = 0; x < width; ++x) {
      uint8_t most = across[static_cast<size_t>(y) * width + x];
      for (int v = from; v < to; ++v) most = pick(most, across[static_cast<size_t>(v) * width + x]);
      around[static_cast<size_t>(y) * width + x] = most;
    }
  }
  return around;
}

// Clears the pixels of `result`, cut from `fine` by the map of `coarse`, that lie in a tint's spread (above).
RECERR KeepTintsWhite(const CImage& coarse, const CImage& fine, const CellMap& map, int cut, CImage& result) {
  if (map.cells.empty() || coarse.GetSize() != fine.GetSize() || result.GetSize() != fine.GetSize()) return REC_OK;
  const ImageReadLock reading_coarse(coarse), reading_fine(fine);
  const ImageWriteLock writing(result);
  if (!reading_coarse || !reading_fine || !writing) return GetImgErrorCode();
  const int resolution = coarse.GetResolution().cx;
  const auto lighter = [](uint8_t a, uint8_t b) { return std::max(a, b); };
  const auto darker = [](uint8_t a, uint8_t b) { return std::min(a, b); };
  const std::vector<uint8_t> lightest = ExtremeAround(coarse, std::max(resolution / kPaperWithinPerInch, 1), lighter);
  const std::vector<uint8_t> darkest = ExtremeAround(coarse, std::max(resolution / kTintAroundPerInch, 1), darker);
  const int width = fine.Width();
  for (int y = 0; y < fine.Height(); ++y) {
    const uint8_t* fine_row = fine.Row(y);
    uint8_t* row = result.Row(y);
    for (int x = 0; x < width; ++x) {
      if (!IsBitSet(row, x)) continue;
      const size_t at = static_cast<size_t>(y) * width + x;
      const int own = map.At(x, y).thr, threshold = own == kNoLevel ? cut : own;
      if (darkest[at] >= threshold && fine_row[x] >= threshold - kTintWindowSpread && lightest[at] < kPaperDensity)
        ClearRowBit(row, x);
    }
  }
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
  // The discs of a fine screen's beat are as coarse as letters, which no window evens out: they go first.
  CImage screened;
  if (!screened.Create(image->GetSize(), image->GetResolution(), 1)) return GetImgErrorCode();
  {
    const ImageReadLock reading(*image);
    const ImageWriteLock writing(screened);
    if (!reading || !writing) return GetImgErrorCode();
    for (int y = 0; y < image->Height(); ++y) std::copy_n(image->Row(y), image->RowBytes(), screened.Row(y));
  }
  RETURN_IF_FAILED(EraseCheckerDiscs(screened));
  image = &screened;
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
  RETURN_IF_FAILED(ImgConvert2BW_1ExAtGlobal(&fine, CNV_AUTO, kNeutralBrightness, 0, RE_NO,
                                             BinarizeOptionsFromSettings(), result,
                                             ThresholdsOf(outcome.map, fine.GetSize()), cut, nullptr));
  return KeepTintsWhite(gray, fine, outcome.map, cut, *result);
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
