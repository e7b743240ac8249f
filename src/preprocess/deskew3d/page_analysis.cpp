/*
 * Works out how a page image must be turned or unwarped to set its text straight.
 * Prepare3DAnalysis makes a 1-bit bitmap, settles whether it is inverted and hands it through the
 * model to Analyse3DPage, which fits the horizontal direction, then the vertical one, and solves
 * model->transform from them. ClassifyTransform3D then decides whether the result amounts to a
 * plain rotation. Finding no text is not an error: it comes back as REC_OK with model->noResult
 * set, so callers must look at both.
 */
#include "preprocess/deskew3d/page_analysis.h"

#include <cmath>
#include <numbers>

#include <velmora/engines.h>

#include "image/image.h"
#include "image/image_error.h"
#include "imaging/binarize/gradient/gradient_binarizer.h"
#include "imaging/binarize/inverse_print.h"
#include "imaging/binarize/threshold.h"
#include "imaging/dewarp/text_model.h"
#include "imaging/dewarp/tunables.h"
#include "page/images/binarize_inputs.h"
#include "page/images/page_image_settings.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr int kInitialRecords = 100;
constexpr int kFastBrightness = 75;
constexpr int kFastThreshold = 128;
constexpr int kAnalysisBrightness = 51;

RECERR MakeAnalysisImage(CImage* source, CPage* page, CImage& bw) {
  if (source->GetBitsPerPixel() == 1) return bw.GetImageArea(source, nullptr) ? REC_OK : GetImgErrorCode();
  const BinarizeOptions options = BinarizeOptionsOf(page);
  if (page && page->GetTradeOff() == TO_FAST) {
    return ImgConvert2BW_1Ex(source, CNV_AUTO, kFastBrightness, kFastThreshold, RE_NO, options, &bw, {},
                             GlobalCut::kRunsAtThreshold, nullptr);
  }
  GradientSetup setup;
  setup.page = page;
  setup.correct_shading = page && page->Has(PageFlag::kCameraImage);
  GradientOutcome outcome;
  return BinColorImage(source, RE_NO, kAnalysisBrightness, options, setup, &bw, outcome);
}

// The object order as it was before the vertical-direction estimation sorted the records, with their line links.
void RestoreObjectOrder(Cimg3d& model) {
  // linkLeftTop holds the index a record had before the sort, so a record now last with
  // linkLeftTop 0 goes back to slot 0. The indices must still be a permutation of 0 to size - 1,
  // or slots would be lost or written out of range.
  std::vector<IMG3DOBJ> restored(model.objects.size());
  for (IMG3DOBJ& o : model.objects) {
    const size_t index = static_cast<size_t>(o.linkLeftTop);
    o.next = o.linkRightBottom;
    restored[index] = o;
  }
  model.objects = std::move(restored);
}

// Detection runs only for INV_AUTO, and when it fails the image counts as not inverted.
bool Inverted(CImage& bw, IMG_INVERT invert) {
  if (invert == INV_YES) return true;
  bool inverse = false;
  return invert == INV_AUTO && ImageIsInverse(&bw, nullptr, &inverse) && inverse;
}

// The model borrows bw only during the analysis and lets go before the error check, since bw is a
// local of the caller. For a perspective that was found, slope is not written and keeps its old
// value. A 300 dpi source with a 150 dpi analysis image gives scale 2.
RECERR AnalyseOnce(CImage* source, CImage& bw, Cimg3d* model, bool no_perspective, int* slope, float* scale) {
  model->image = &bw;
  const RECERR result = Analyse3DPage(model, no_perspective);
  model->image = nullptr;
  RETURN_IF_FAILED(result);
  if (no_perspective || model->kind == Correction3D::kRotation) *slope = model->slopePerMille;
  if (model->noResult) *slope = 0;
  *scale = static_cast<float>(static_cast<double>(source->GetResolution().cx) / bw.GetResolution().cx);
  return REC_OK;
}

}  // namespace

int SlopePerMille(double angle) {
  const double c = std::cos(angle), s0 = std::sin(angle);
  // Flipping the sine along with a negative cosine gives angles half a turn apart the same slope.
  // The smaller of the two is then divided by the larger, so the result stays within -1000 to
  // 1000: 0.01 gives 10, and a quarter turn less 0.01 gives -10.
  const double s = c >= 0 ? s0 : -s0;
  double t;
  if (std::abs(s) < std::abs(c))
    t = s / std::abs(c);
  else if (s >= std::abs(c))
    t = -std::abs(c) / s;
  else
    t = std::abs(c) / s;
  // The cast cuts towards zero, so a half is added away from zero first: -10.6 becomes -11.1 and
  // then -11.
  const double scaled = 1000 * t;
  return static_cast<int>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

RECERR Prepare3DAnalysis(CImage* source, Cimg3d* model, bool no_perspective, int* slope, float* scale) {
  CPage* page = source->GetParentPage();
  const IMG_INVERT invert = ImgGetInvert(page);
  CImage bw;
  RETURN_IF_FAILED(MakeAnalysisImage(source, page, bw));
  const bool inverted = Inverted(bw, invert);
  // Detection alone must leave the page as it was: the inversion flag is restored on the way out.
  const int inversion = page ? page->GetInversion() : 0;
  if (inverted) {
    ImageInvert(&bw, nullptr);
    if (page) page->SetInversion(!page->GetInversion());
  }
  RECERR result = AnalyseOnce(source, bw, model, no_perspective, slope, scale);
  // Automatic detection may have misjudged the page, so an inverted image without text is turned
  // back and tried once more. An explicit INV_YES is not second-guessed.
  if (!Failed(result) && invert == INV_AUTO && model->noResult && inverted) {
    ImageInvert(&bw, nullptr);
    if (page) page->SetInversion(!page->GetInversion());
    result = AnalyseOnce(source, bw, model, no_perspective, slope, scale);
  }
  // Reached after a failed analysis too, so the flag is restored on that path as well.
  if (page && model->keepInversion) page->SetInversion(inversion);
  return result;
}

// Clears what an earlier run left, since Prepare3DAnalysis may analyse the same model twice.
RECERR Analyse3DPage(Cimg3d* model, bool no_perspective) {
  const CImage& source = *model->srcImage;
  model->center = CTPoint(source.Width() / 2, source.Height() / 2);
  model->comps.clear();
  model->strokes.clear();
  model->baseSegs.clear();
  model->objects.clear();
  model->points = PointPool();
  model->noResult = 0;
  try {
    model->comps.reserve(kInitialRecords);
  } catch (const std::bad_alloc&) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  RETURN_IF_FAILED(FindHorizontalModel(model, no_perspective));
  // With img_3d_gradient at 2 the analysis goes on even without a horizontal result.
  if (model->noResult && img_3d_gradient != 2) return REC_OK;
  try {
    model->strokes.reserve(kInitialRecords);
  } catch (const std::bad_alloc&) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  // The sort would lose both the order and the next links, so they are parked in the corner link
  // fields for RestoreObjectOrder.
  for (size_t i = 0; i < model->objects.size(); ++i) {
    IMG3DOBJ& o = model->objects[i];
    o.linkLeftTop = static_cast<int>(i);
    o.linkRightBottom = o.next;
    o.linkLeftBottom = static_cast<int>(i);
  }
  RECERR vertical = REC_OK;
  if (!img_3d_onlyhorizontal && !no_perspective) vertical = FindVerticalModel(model);
  // Comes before the error check, so the records are back in order even when the vertical step
  // failed.
  RestoreObjectOrder(*model);
  RETURN_IF_FAILED(vertical);
  *model->transform2 = *model->transform;

  CTransform& map = *model->transform;
  // A noResult still set here is withdrawn and the horizontal vanishing point is tried alone; the
  // page is given up only if that cannot be solved either.
  if (img_3d_onlyhorizontal || model->noResult) {
    model->noResult = 0;
    if (!map.Rot3D(model->hvp, model->center)) {
      model->noResult = 1;
      return REC_OK;
    }
  } else if (no_perspective) {
    map.Rot2D(std::cos(model->angle), std::sin(model->angle), model->center);
  } else if (!map.Rot3DStretch(model->hvp, model->vvp, model->center)) {
    // A half-solved transform must not reach the warp: the driver gives up on the page.
    model->noResult = 1;
    return REC_OK;
  }
  model->kind = ClassifyTransform3D(source.GetSize(), map, model->center).kind;
  // A real perspective keeps the map solved above and gets no slope. Otherwise the measured angle
  // alone goes into Rot2D.
  if (model->kind != Correction3D::kRotation && !no_perspective) return REC_OK;
  map.Rot2D(std::cos(model->angle), std::sin(model->angle), model->center);
  model->slopePerMille = SlopePerMille(model->angle);
  return REC_OK;
}

// Follows two horizontal and two vertical lines, through the centre and through the origin, into
// the mapped plane. Where each pair meets is a vanishing point; the closer it lies, the stronger
// the perspective.
TransformClass ClassifyTransform3D(SIZE size, const CTransform& map, const CTPoint& centre) {
  TransformClass result;
  CTVector d1, d2, f1, f2;
  map.Deriv(centre.x, centre.y, 1, 0, d1.x, d1.y);
  map.Deriv(centre.x, centre.y, 0, 1, d2.x, d2.y);
  map.Deriv(0, 0, 1, 0, f1.x, f1.y);
  map.Deriv(0, 0, 0, 1, f2.x, f2.y);
  double cos_r = 0, unused = 0;
  AngleBetween(&cos_r, &result.rotSine, d1, {1, 0});
  AngleBetween(&result.axesCos, &unused, d1, d2);
  const CTPoint mapped_centre = map.XY2UV(centre), mapped_origin = map.XY2UV(CTPoint(0, 0));
  result.hvp = Intersection(mapped_centre, d1, mapped_origin, f1);
  result.vvp = Intersection(mapped_centre, d2, mapped_origin, f2);
  const double dist1 = PointDistance(centre, result.hvp), dist2 = PointDistance(centre, result.vvp);
  // Multiplied in 64 bits, since 50000 x 50000 pixels already exceed a 32-bit int.
  const double area = static_cast<double>(int64_t{size.cx} * size.cy);
  const bool planar = result.axesCos <= img_3d_grad_minshear && dist1 >= img_3d_vanishingptthreshold &&
                      dist2 >= img_3d_vanishingptthreshold && area / dist2 <= img_3d_vanishingptthreshold2 &&
                      area / dist1 <= img_3d_vanishingptthreshold2;
  result.kind = Correction3D::kPerspective;
  if (!planar) return result;
  double a = std::abs(result.rotSine);
  // Near a quarter turn the cosine is the residual: at 89 degrees 0.0175 is tested instead of
  // 0.9998, so a page on its side can still pass as a rotation.
  if (a > std::abs(cos_r)) {
    result.rotSine = cos_r;
    a = std::abs(cos_r);
  }
  // A turn above the limit is labelled kPerspective even with distant vanishing points, which
  // makes Analyse3DPage keep the full map.
  result.kind = a <= img_3d_minangle ? Correction3D::kRotation : Correction3D::kPerspective;
  return result;
}

}  // namespace velmora
