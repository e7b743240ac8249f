/*
 * Applies the 3D correction to a page or a lone image, or just reports its matrix; all three
 * entries get their result from Image3DDeskew. For a page, the corrected picture replaces the
 * current one, the page's matrix takes in the change, and images and zones made from the old
 * picture are dropped. DetectAgain has to run last, because it measures skew and orientation on a
 * black-and-white image of the new picture. An empty target after a successful call means that
 * there is no picture to put in place.
 */
#include "preprocess/deskew3d/deskew3d.h"

#include <algorithm>
#include <cmath>

#include "core/settings/keys/image.h"
#include "image/convert/enlarge.h"
#include "image/image_error.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/inverse_print.h"
#include "page/characters/page_languages.h"
#include "page/images/binarize_inputs.h"
#include "page/images/page_image_edit.h"
#include "page/images/page_image_settings.h"
#include "page/page.h"
#include "preprocess/derived_images.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/deskew3d/deskew3d_driver.h"
#include "preprocess/skew/skew_detection.h"

namespace velmora {
namespace {

constexpr double kEnhRateTolerance = 0.1;
constexpr size_t kMatrixCoefficients = std::tuple_size_v<TransformMatrix>;
constexpr uint32_t kAppliedMask = 0x80000000u;  // the 3D correction changed the image
constexpr uint32_t kInversionMask = 0x803, kInversionDone = 0x802;

bool NoPerspective() { return !sts_ImgDeskew3DEnablePerspectiveCorrection; }

double EnhancementFactor(Enlargement step) {
  switch (step) {
    case Enlargement::kOneAndHalf: return 1.5;
    case Enlargement::kDouble: return 2.0;
    case Enlargement::kTriple: return 3.0;
    default: return 1.0;
  }
}

// Skew and orientation of the new image, with the black-and-white image that they were measured on.
RECERR DetectAgain(CPage& page) {
  CImage* bw = nullptr;
  ImagePtr owned;
  RETURN_IF_FAILED(GetBWImgForDetect(&page, &bw, &owned));
  bool is_new = owned != nullptr;
  if (is_new && !page.Attach(II_BW, std::move(owned))) return GetImgErrorCode();
  if (page.GetInversion()) {
    if (!page.SeparateImage(II_BW)) return LastError();
    bw = page.GetImage(II_BW);
    ImageInvert(bw, nullptr);
  }
  POINT point = {};
  if (!ImageSkewDetect(&page, bw, ROT_NO, &point, nullptr, 0)) {
    // Taken before the image is dropped, so that the code returned is that of the detection.
    const RECERR code = GetImgErrorCode();
    if (is_new) page.DropImage(II_BW);
    return code;
  }
  if (!is_new) {
    Enlargement step = Enlargement::kNone;
    const CImage* current = page.GetImage(II_CURRENT);
    // A black-and-white image that was not made for this call is kept only if its enlargement
    // still fits: with a rate of 1.5 on the page and a step of kDouble, the gap of 0.5 exceeds 0.1
    // and the image is made anew.
    if (current && !Failed(ImgCheckResEnhStep(current, page.GetResEnh(), BinarizeOptionsOf(&page), &step)) &&
        std::abs(EnhancementFactor(step) - page.GetEnhRatePre2Ocr()) > kEnhRateTolerance) {
      is_new = true;
    }
  }
  if (is_new) {
    page.DropImage(II_BW);
    bw = GetBWImg(&page);
    if (!bw) return GetImgErrorCode();
  }
  if (page.GetInversion()) {
    // A freshly made image has not been through the inversion above, while a kept one has;
    // inverting that one again would undo it.
    if (is_new) ImageInvert(bw, nullptr);
    page.SetPreprocFlags(kInversionMask, kInversionDone);
  }
  IMG_ROTATE rotation = ROT_NO;
  // Runs only where the setting leaves the orientation to detection. A failed detection is no
  // error here and leaves the page unturned.
  if (ImgGetRotation(&page) == ROT_AUTO && ImageOrientDetect(&page, bw, 1000, &rotation, 0) && rotation != ROT_NO)
    RETURN_IF_FAILED(ImgRotate(page, rotation));
  if (page.GetImage(II_THUMBNAIL)) {
    page.DropImage(II_THUMBNAIL);
    GetTNImg(&page);
  }
  return REC_OK;
}

}  // namespace

RECERR Img3DDeskew(CPage& page, bool no_perspective, int* slope) {
  if (!page.GetImage(II_CURRENT) || IsDetectSingleLanguage()) return SetImgErrorCode(API_PARAMETER_ERR);
  RETURN_IF_FAILED(SetImgErrorCode(FillPageLanguage(page, LanguageLevel::kRecognition, false)));
  CImage target;
  CTransform correction;
  float x_height = 0;
  bool rotation_only = false;
  RETURN_IF_FAILED(
      Image3DDeskew(page.GetImage(II_CURRENT), &target, &correction, &x_height, no_perspective, slope, &rotation_only));
  if (rotation_only) {
    page.AdjustSlope(*slope);
    page.SetActSlope(0);
  } else {
    page.SetPreprocFlags(kAppliedMask, kAppliedMask);
  }
  // Scaled by the page's enhancement rate and rounded: 20.3 at a rate of 1.5 is 30.45, stored as
  // 30. Without a measurement it is 0.
  page.SetXHeight(static_cast<uint16_t>(x_height * page.GetEnhRatePre2Ocr() + 0.5f));

  if (target.HasPixels()) {
    const bool preserve = GetPreserveOriginalImg(page);
    if (preserve && !page.SeparateImage(II_CURRENT)) return LastError();
    if (!page.GetImage(II_CURRENT)->Attach(target)) return GetImgErrorCode();
    // Copied before the adjustment below, because AddWarp is given the matrix as it stood without
    // this correction.
    TransformMatrix before;
    std::copy_n(page.GetTransformMatrix(), before.size(), before.begin());
    // The correction leads from the new image back to the old one, while the adjustment takes the
    // step from old to new, hence the inverse.
    page.AdjustTransformMatrix(Invert(correction).GetMatrix());
    // Points then follow the curved lines to where they were straightened, and back.
    if (correction.GetPSI()) page.AddWarp(correction, before.data());
    page.SetPageFlag(PageFlag::k3DDeskewApplied, correction.GetPSI() != nullptr);
    // One object may serve as both images; it then stays, as it is the current picture.
    if (!preserve && page.GetImage(II_ORIGINAL) && page.GetImage(II_ORIGINAL) != page.GetImage(II_CURRENT))
      page.DropImage(II_ORIGINAL);
  }
  page.DropImage(II_BW);
  page.DropImage(II_OCR);
  page.DeletePdfInfoAndBGLayer();
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  return DetectAgain(page);
}

RECERR Img3DDeskew(CImage* source, ImagePtr* result) {
  auto image = std::make_unique<CImage>();
  int slope = 0;
  bool rotation_only = false;
  RETURN_IF_FAILED(Image3DDeskew(source, image.get(), nullptr, nullptr, NoPerspective(), &slope, &rotation_only));
  // A page that needs no correction comes back as it was rather than blank.
  if (!image->HasPixels() && !image->GetImageArea(source, nullptr)) return GetImgErrorCode();
  *result = std::move(image);
  return REC_OK;
}

RECERR ImgDetect3DDeskew(CPage* page, double* matrix, float* x_height) {
  std::fill(matrix, matrix + kMatrixCoefficients, 1.0);
  if (!page || !page->GetImage(II_CURRENT)) return SetImgErrorCode(API_PARAMETER_ERR);
  CTransform correction;
  int slope = 0;
  bool rotation_only = false;
  // Without a target, Image3DDeskew stops once the output frame is fitted and warps nothing.
  RETURN_IF_FAILED(Image3DDeskew(page->GetImage(II_CURRENT), nullptr, &correction, x_height, NoPerspective(), &slope,
                                 &rotation_only, true));
  const CTransform inverse = Invert(correction);
  std::copy(inverse.GetMatrix(), inverse.GetMatrix() + kMatrixCoefficients, matrix);
  return REC_OK;
}

}  // namespace velmora
