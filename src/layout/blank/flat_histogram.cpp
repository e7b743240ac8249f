// The blank-page tests that only count pixels.
#include <array>

#include "geometry/rect.h"
#include "imaging/binarize/histograms.h"
#include "layout/blank/blank_page.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr int kLevels = 256;
constexpr int kLevelsOf4Bits = 16;
constexpr int kLeastPercent = 80;
constexpr int kFlatRangeBase = 150;  // less the percentage: the grays that count as one paper

using Histogram = std::array<uint32_t, kLevels>;

RECERR CountLevels(const CImage& image, const RECT& area, Histogram& histogram) {
  if (IsEmpty(area) || !Contains(image.Bounds(), area)) return SetError(API_PARAMETER_ERR);
  // Zeroed first, so that levels a shallower image does not have read as unused.
  histogram = {};
  return ImgResult(ImageHistogram(&image, &area, histogram.data()));
}

}  // namespace

RECERR HistogramIsFlat(const CImage& image, int percent, const RECT* rect, bool textual_pdf, bool& flat) {
  flat = false;
  const RECT area = rect ? *rect : image.Bounds();
  Histogram histogram;
  RETURN_IF_FAILED(CountLevels(image, area, histogram));
  if (textual_pdf) {
    // At least 255 of the 256 levels are unused, so the pixels share a single one.
    flat = std::ranges::count(histogram, 0u) >= kLevels - 1;
    return REC_OK;
  }
  // The pixels that may be ignored, rounded: of 1010 at 95 percent, 51.
  int64_t droppable = (Area(area) * (100 - percent) + 50) / 100;
  const int levels = image.GetBitsPerPixel() == 4 ? kLevelsOf4Bits : kLevels;
  int low = 0, high = levels - 1;
  // Drops the rarer of the two end levels, the upper one on a tie, until the next would exceed the
  // allowance. What stays between low and high holds the required share.
  while (low < high && (droppable -= std::min(histogram[low], histogram[high])) >= 0) {
    if (histogram[low] < histogram[high]) {
      ++low;
    } else {
      --high;
    }
  }
  // Four-bit ranges are stretched to 255, 17 for each step. At 95 percent the range must be below
  // 55: up to 54 levels of an 8-bit image, or 3 steps of a four-bit one.
  flat = (high - low) * (kLevels - 1) / (levels - 1) < kFlatRangeBase - percent;
  return REC_OK;
}

RECERR DetectBlankPageEx(CPage& page, int percent, const RECT* rect, bool& blank) {
  blank = false;
  if (percent < kLeastPercent || percent > 100) return SetError(API_PARAMETER_ERR);
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetError(IMG_NOIMAGE_ERR);
  if (current->GetBitsPerPixel() != 1 || page.isTextualPdf()) {
    return HistogramIsFlat(*current, percent, rect, page.isTextualPdf(), blank);
  }
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return SetError(API_INTERNAL_ERR);
  RECT area = image->Bounds();
  // The caller's rectangle refers to the current image and must be carried over to the
  // black-and-white one.
  if (rect) RETURN_IF_FAILED(page.TransPre2Ocr(*rect, area));
  Histogram histogram;
  RETURN_IF_FAILED(CountLevels(*image, area, histogram));
  // Entry 0 counts the white pixels; of 1000 at 95 percent, 950 are enough.
  blank = histogram[0] >= Area(area) * percent / 100;
  return REC_OK;
}

}  // namespace velmora
