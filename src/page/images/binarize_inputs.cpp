#include "page/images/binarize_inputs.h"

#include "image/kernels/resolution.h"
#include "imaging/binarize/histograms.h"
#include "page/page.h"

namespace velmora {
namespace {

std::optional<Enlargement> EnlargementOf(uint32_t ocr_resolution) {
  if (ocr_resolution & Preproc::kOcrResDouble) return Enlargement::kDouble;
  if (ocr_resolution & Preproc::kOcrResOneAndHalf) return Enlargement::kOneAndHalf;
  if (ocr_resolution & Preproc::kOcrResSame) return Enlargement::kNone;
  return std::nullopt;
}

unsigned FilterOf(uint32_t filter_type) {
  if (filter_type & Preproc::kFilterType1) return kFilterSet1;
  return filter_type & Preproc::kFilterType2 ? kFilterSet2 : kFilterDefault;
}

}  // namespace

BinarizeOptions BinarizeOptionsOf(const CPage* page) {
  if (!page) return BinarizeOptionsFromSettings();
  GrayWeights weights;
  page->GetDropOutColorWeights(&weights.red, &weights.green, &weights.blue);
  return {weights, EnlargementOf(page->GetOcrRes()), FilterOf(page->GetFilterType()),
          page->GetTradeOff() == kFastTradeOff};
}

bool ImageHistogram(const CPage* page, IMAGEINDEX ii, const RECT* rect, uint32_t* histogram) {
  const CImage* image = page->GetImage(ii);
  return image ? ImageHistogram(image, rect, histogram) : SetImgErrorCodeB(IMG_NOIMAGE_ERR);
}

}  // namespace velmora
