/*
 * Makes a new page from an enlarged gray rendering of a page's current image. If the page has a
 * black-and-white image, an enlarged counterpart is made too, by comparing that image with a gray
 * reference of its own size and applying the result to the enlarged gray. The source page keeps
 * its images.
 */
#include <cmath>

#include "geometry/rect.h"
#include "image/convert/resize.h"
#include "image/convert/transform.h"
#include "image/kernels/resolution.h"
#include "imaging/binarize/color_despeckle.h"
#include "imaging/binarize/rebinarize.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/despeckle.h"
#include "preprocess/derived_images.h"
#include "preprocess/images/slot_access.h"
#include "preprocess/page_images.h"

namespace velmora {
namespace {

// The current image in gray, much as it was when the black-and-white image of that size was cut from it.
RECERR MakeReference(const CPage& page, const CImage& current, SIZE size, ImagePtr* reference) {
  // Counting in halves turns the rate into a whole number that can be compared: 1.5 gives 3 and
  // 2.0 gives 4. Another rate leaves the size to the transform below.
  const long halves = std::lround(2 * page.GetEnhRatePre2Ocr());
  const Enlargement step = halves == 3   ? Enlargement::kOneAndHalf
                           : halves == 4 ? Enlargement::kDouble
                                         : Enlargement::kNone;
  RETURN_IF_FAILED(ImgConvert2GrayResEnh(&current, reference, step, kFilterSet1));
  if ((*reference)->GetSize() == size) return REC_OK;
  // The gray image is moved out first because the transform writes its result to the same
  // `reference` that held its source.
  const ImagePtr gray = std::move(*reference);
  return ImgTransform(gray.get(), nullptr, &size, 8, reference);
}

// `smoothed` stays empty when the reference has no noise.
RECERR SmoothAndResize(const CPage& page, const CImage& reference, SIZE size, CImage& smoothed) {
  CImage rendering;
  ImagePtr noise_map;
  RETURN_IF_FAILED(ImgConvert2BW_1(&reference, CNV_GLOBAL, kNeutralBrightness, 0, RE_NO, {}, &rendering));
  RETURN_IF_FAILED(MakeDespeckleNoisemap(&page, &rendering, &noise_map));
  if (!noise_map) return REC_OK;
  // The filter works on a copy, since the caller still needs the unsmoothed reference to compare
  // with the black-and-white image.
  const ImagePtr copy = reference.Copy();
  if (!copy) return GetImgErrorCode();
  FilterMean2x2Color(copy.get(), noise_map.get());
  return ImgResizeImg(copy.get(), size, &smoothed);
}

RECERR Rebinarize(const CPage& page, const CImage& current, const CImage& bw, const CImage& enlarged, CImage& result) {
  ImagePtr reference;
  CImage smoothed;
  RETURN_IF_FAILED(MakeReference(page, current, bw.GetSize(), &reference));
  // Specks that were removed from the black-and-white image are still in the gray one, and are
  // smoothed there so that they do not return in the enlargement.
  if (page.GetPreprocFlags(Preproc::kDespeckleMask) == Preproc::kSpecksRemoved) {
    RETURN_IF_FAILED(SmoothAndResize(page, *reference, enlarged.GetSize(), smoothed));
    // The smoothed image takes the place of `enlarged` below, so it must have the same resolution
    // as well as the same size.
    smoothed.SetResolution(enlarged.GetResolution());
  }
  const bool inverted = page.GetPreprocFlags(Preproc::kAutoInversionMask) == Preproc::kAutoInversionApplied;
  // An absence of noise leaves `smoothed` without pixels, and the plain enlargement is used.
  return RebinarizeBlocks(*reference, bw, inverted, smoothed.HasPixels() ? smoothed : enlarged, result);
}

}  // namespace

RECERR ImgEnlargePage(CPage* page, int factor, std::unique_ptr<CPage>* result) {
  const CImage* current = GetPreImg(page);
  if (!current) return GetImgErrorCode();
  if (factor != 2 && factor != 3) return SetImgErrorCode(API_PARAMETER_ERR);
  ImagePtr enlarged, enlarged_bw;
  // The cast relies on the check above, which lets only 2 and 3 through.
  RETURN_IF_FAILED(ImgConvert2GrayResEnh(current, &enlarged, static_cast<Enlargement>(factor), kFilterSet1));
  if (const CImage* bw = page->GetImage(II_BW)) {
    enlarged_bw = std::make_unique<CImage>();
    // Has to come before MakePageOf, which takes `enlarged` away.
    RETURN_IF_FAILED(Rebinarize(*page, *current, *bw, *enlarged, *enlarged_bw));
  }
  RETURN_IF_FAILED(MakePageOf(std::move(enlarged), II_CURRENT, result));
  return ImgResult(!enlarged_bw || (*result)->Attach(II_BW, std::move(enlarged_bw)));
}

}  // namespace velmora
