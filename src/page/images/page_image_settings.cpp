/*
 * Answers what the image settings mean for a given page and reports what was found on it. The
 * ImgGet functions for inversion, rotation and method let properties of the page override the
 * setting, and fall back to the setting when the page is null. The ImgAsk functions take a handle
 * instead and share Ask, which resolves it and runs a small question on the page.
 */
#include "page/images/page_image_settings.h"

#include "core/settings/keys/image.h"
#include "imaging/binarize/pdf_like.h"
#include "page/page_ref.h"

namespace velmora {
namespace {

// The answer is written only after the handle has proved good. The CPageRef lives until the
// question has been answered.
template <class Value, class Question>
RECERR Ask(HPAGE handle, Value* answer, Question question) {
  const CPageRef page(handle);
  if (!page) return SetImgErrorCode(PAGE_HANDLE_ERR);
  *answer = question(*page);
  return REC_OK;
}

}  // namespace

GrayWeights ImgGetDropOutColorWeights(const CPage& page) {
  GrayWeights weights;
  page.GetDropOutColorWeights(&weights.red, &weights.green, &weights.blue);
  return weights;
}

IMG_INVERT ImgGetInvert(CPage* page) {
  return page && page->IsScreenCapture() ? INV_NO : sts_ImgInvert.As<IMG_INVERT>();
}

IMG_ROTATE ImgGetRotation(CPage* page) {
  return page && page->IsScreenCapture() ? ROT_NO : sts_imgRotation.As<IMG_ROTATE>();
}

// The page has a say only under CNV_AUTO. The screen capture test comes first and so wins over the
// PDF test; a screen capture flagged as a camera image passes on to the PDF test. With neither,
// the setting decides.
int ImgGetBinarizationSecondaryModeAutoMethod(CPage* page, IMG_CONVERSION conversion) {
  if (page && conversion == CNV_AUTO) {
    if (page->IsScreenCapture() && !page->Has(PageFlag::kCameraImage)) return kScreenCaptureAutoMethod;
    if (sts_ImgBinarizationUseGBRbin > 0 &&
        (page->isTextualPdf_binarization() || IsPDFhistLike_for_GBRbin(page->GetImage(II_CURRENT)))) {
      return kGbrAutoMethod;
    }
  }
  return sts_ImgBinarizationSecondaryModeAutoMethod;
}

RECERR ImgAskFaxCorrection(HPAGE handle, int* corrected) {
  return Ask(handle, corrected, [](const CPage& page) { return page.GetFaxCorrection(); });
}

RECERR ImgAskInversion(HPAGE handle, int* inverted) {
  return Ask(handle, inverted, [](const CPage& page) { return page.GetInversion(); });
}

RECERR ImgAskRotation(HPAGE handle, IMG_ROTATE* rotation) {
  return Ask(handle, rotation, [](const CPage& page) { return page.GetRotation(); });
}

RECERR ImgAskSlope(HPAGE handle, int* slope) {
  return Ask(handle, slope, [](const CPage& page) { return page.GetSlope(); });
}

RECERR ImgAskResEnh(HPAGE handle, int* percent) {
  // The cast cuts off the fraction: a rate of 1.5 gives 150, one of 1.337 gives 133.
  return Ask(handle, percent, [](const CPage& page) { return static_cast<int>(page.GetEnhRatePre2Ocr() * 100); });
}

}  // namespace velmora
