// The page's side of the choice among the binarizers, and the conversions of whole images.
#include "core/settings/keys/image.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/camera.h"
#include "imaging/binarize/emphasis.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/shading.h"
#include "imaging/binarize/threshold.h"
#include "page/characters/page_scripts.h"
#include "page/images/binarize_inputs.h"
#include "page/images/page_image_edit.h"
#include "page/images/page_image_settings.h"
#include "page/letters/letter_store.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "preprocess/images/slot_access.h"
#include "preprocess/protect_contours.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

constexpr int kScreenResolution = 100;

bool HasLargeText(const CPage& page) {
  const float x_height = page.GetXHeight() / page.GetEnhRatePre2Ocr();
  return x_height >= 31 && x_height < 200;
}

RECERR BinarizeCameraImage(const CPage& page, const CImage* source, int method, ConversionRequest& request,
                           const BinarizeOptions& options, FunctionRef<RECERR(const CImage*)> binarize,
                           CImage& result) {
  ImagePtr halved;
  if (request.res_enh != RE_NO && request.res_enh != RE_YES && HasLargeText(page)) {
    const SIZE size{source->Width() / 2, source->Height() / 2};
    RETURN_IF_FAILED(ImgTransform(source, nullptr, &size, 8, &halved));
    source = halved.get();
    request.res_enh = RE_NO;
  }
  if (method == kCameraMethod) {
    return ImgResult(Camera2BWImg(source, CoarseCellSize(), page.GetXHeight(), request.res_enh, options, &result));
  }
  CImage corrected;
  if (!ShadingCorrImgNew(source, &corrected, ShadingStrength())) return GetImgErrorCode();
  request.brightness = ShadedBrightness(request.brightness);
  return binarize(&corrected);
}

GradientSetup GradientSetupOf(const CPage* page) {
  if (!page) return {};
  const bool asian = sts_asnUseGradBinMethod && GetPageAsianKind(*page) == AsianKind::kCjk;
  const bool scanned = !page->isTextualPdf();
  const bool known_clean = page->GetPreprocFlags(Preproc::kDespeckleMask) == Preproc::kNoSpecks;
  return {.analysis = asian ? AnalysisMode::kSimple : AnalysisMode::kFull,
          .despeckle = page->GetDespeckle() && scanned && !known_clean,
          .use_map = scanned,
          .marks_white = true,
          .page = page};
}

void TakeOutcome(CPage& page, const GradientOutcome& outcome, CImage& result) {
  if (outcome.had_specks) {
    page.SetPreprocFlags(Preproc::kDespeckleMask, *outcome.had_specks ? Preproc::kSpecksRemoved : Preproc::kNoSpecks);
  }
  if (outcome.gray && page.isTextualPdf() && page.GetPdfLetters()->Count() > 0) {
    BuildTextProtectMask(&page, *outcome.gray, result);
  }
}

}  // namespace

ConversionRequest ConversionRequestOf(const CPage& page) {
  return {static_cast<IMG_CONVERSION>(page.GetBinMode()), page.GetBrightness(), page.GetThreshold(), page.GetResEnh()};
}

RECERR BinarizePageImage(CPage* page, const CImage* source, const CImage* gray, ConversionRequest request, int method,
                         ImagePtr* result, bool* complete) {
  result->reset();
  const bool automatic = page && request.conversion == CNV_AUTO;
  if (automatic && method == kScreenCaptureAutoMethod &&
      std::max(page->GetActOriginalDPI().cx, page->GetActOriginalDPI().cy) > kScreenResolution) {
    page->SetImgResolution({kScreenResolution, kScreenResolution}, false);
  }
  const BinarizeOptions options = BinarizeOptionsOf(page);
  auto image = std::make_unique<CImage>();
  GradientOutcome outcome;
  const auto binarize = [&](const CImage* prepared) {
    if (gray) request.res_enh = RE_NO;
    return BinarizeByMethod(prepared, method, request, options, GradientSetupOf(page), image.get(), outcome);
  };
  if (gray) source = gray;
  const RECERR code = automatic && page->Has(PageFlag::kCameraImage)
                          ? BinarizeCameraImage(*page, source, method, request, options, binarize, *image)
                          : binarize(source);
  if (Failed(code)) return SetImgErrorCode(code);
  if (page) TakeOutcome(*page, outcome, *image);
  if (complete) *complete = outcome.complete;
  *result = std::move(image);
  return REC_OK;
}

RECERR ImgConvert2BW(const CImage* source, IMG_CONVERSION conversion, int brightness, int threshold, IMG_RESENH res_enh,
                     ImagePtr* result) {
  result->reset();
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  CPage* page = source->GetParentPage();
  return BinarizePageImage(page, source, nullptr, {conversion, brightness, threshold, res_enh},
                           ImgGetBinarizationSecondaryModeAutoMethod(page, conversion), result);
}

RECERR ImgConvert2BW(CPage* page, IMG_CONVERSION conversion, int brightness, int threshold, IMG_RESENH res_enh) {
  CImage* current = page->GetImage(II_CURRENT);
  if (!current || current->GetBitsPerPixel() == 1) return REC_OK;
  ImagePtr result;
  RETURN_IF_FAILED(ImgConvert2BW(current, conversion, brightness, threshold, res_enh, &result));
  const double scale = static_cast<double>(result->GetResolution().cx) / current->GetResolution().cx;
  const double former_rate = page->GetEnhRatePre2Ocr();
  // Dropping the followers first separates the current image from an original that is to be kept.
  if (!page->DropImageAfter(II_CURRENT) || !page->GetImage(II_CURRENT)->Attach(*result)) return GetImgErrorCode();
  if (!GetPreserveOriginalImg(*page)) page->DropImage(II_ORIGINAL);

  const double scaling[] = {scale, 0, 0, 0, scale, 0, 0, 0};
  page->AdjustTransformMatrix(scaling);
  page->TransformUserZones(scale / former_rate);
  page->SetEnhRatePre2Ocr(false);
  if (page->OCRZoneCount() > 0) page->FreeOCRZoneBuffer();
  page->SetPdfInfo(nullptr);
  return REC_OK;
}

RECERR ImgConvert2BWFromPage(HPAGE handle, IMAGEINDEX ii, const ConversionRequest& request,
                             std::unique_ptr<CPage>* result) {
  result->reset();
  return WithPageImage(handle, ii, [&](CPage&, const CImage& image) -> RECERR {
    ImagePtr converted;
    RETURN_IF_FAILED(
        ImgConvert2BW(&image, request.conversion, request.brightness, request.threshold, request.res_enh, &converted));
    return MakePageOf(std::move(converted), II_ORIGINAL, result);
  });
}

RECERR ImgDetectThreshold(const CImage* image, const RECT* rect, int* threshold) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  return ImgResult(RequireDepth(*image, {4, 8, 24}) && image->RectValidate(rect) &&
                   ImageCutGlobal(nullptr, image, threshold, rect, BinarizeOptionsOf(*image).weights));
}

RECERR CreateBwForLineDet(CPage* page, CImage* target) {
  const CImage* current = GetPreImg(page);
  if (!current) return GetImgErrorCode();
  CImage gray;
  RETURN_IF_FAILED(ImgConvert2BResEnh(current, page->GetResEnh(), BinarizeOptionsOf(page), &gray));
  RETURN_IF_FAILED(EmphasiseRules(gray));
  ImagePtr result;
  RETURN_IF_FAILED(BinarizePageImage(page, &gray, nullptr, {CNV_AUTO, page->GetBrightness(), page->GetThreshold()},
                                     ImgGetBinarizationSecondaryModeAutoMethod(page, CNV_AUTO), &result));
  return ImgResult(target->Attach(*result));
}

}  // namespace velmora
