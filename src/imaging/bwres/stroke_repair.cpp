/*
 * Mends broken or thin strokes in 1-bit images by enlarging, thickening and smoothing them. One
 * path blurs a gray copy and binarizes it again; the others double a page or a zone and choose
 * their filters by splittiness and by StrokeDensity. Zones are first cleaned by ZoneStrokeCleanup,
 * which keeps only what lies under a cover grown from the letters, and end with their contours
 * smoothed. The steps pass images on in place, so density is measured at a fixed point and handed
 * along.
 */
#include "imaging/bwres/stroke_repair.h"

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "image/convert/transform.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/convolution.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/dotted_rules.h"
#include "imaging/despeckle/row_doubling.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/morphology.h"
#include "imaging/filters/run_end_erosion.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

constexpr int kBrokenSplittiness = 21;
constexpr int kShatteredSplittiness = 200;
constexpr double kHairlineDensity = 5, kSolidDensity = 25, kBoldDensity = 50;

// Ink spreads up and to the left, since a pixel turns black for ink in the square at its lower
// right.
constexpr Table3x3 kGrow = MakeTable3x3([](Window3x3 window) { return window.HasAny(Window3x3::kLowerRightSquare); });
// Neither this table nor kSideways asks for the pixel's own colour, so ink can vanish from its old
// place. MakeTextCover therefore adds the letters again after using them.
constexpr Table3x3 kShiftDown = MakeTable3x3([](Window3x3 window) { return window.HasAny(Window3x3::kTop); });
constexpr Table3x3 kSideways = MakeTable3x3([](Window3x3 window) { return window.HasAny(Window3x3::kBeside); });
// Fills a pixel whose only two neighbours lie on opposite sides.
constexpr Table3x3 kBridge = MakeTable3x3([](Window3x3 window) {
  // Each shape sets two bits, for a pair of neighbours one step away from being opposite.
  constexpr Window3x3::Shapes kNearlyLevel = {0140, 0041, 0410, 0014}, kNearlyUpright = {0204, 0201, 0402, 0102};
  return window.IsBlack() || window.NeighboursAreOneOf(Window3x3::kOpposites) ||
         window.NeighboursAreOneOf(kNearlyLevel) || window.NeighboursAreOneOf(kNearlyUpright);
});

RECERR Filter(CImage& image, const Table3x3& table, int times = 1) {
  for (int i = 0; i < times; ++i) RETURN_IF_FAILED(ImgCustomFilt9(&image, table.data()));
  return REC_OK;
}

int64_t BlackPixels(const CImage& image) {
  uint32_t counts[2];
  // A failure counts as no black at all.
  return ImageHistogram(&image, nullptr, counts) ? counts[1] : 0;
}

RECERR RemoveSpecksIfSolid(CImage& image, int splittiness, double density) {
  // Strokes that are broken or thin are left alone, because their fragments may be as small as
  // specks.
  if (splittiness > 0 || density <= kSolidDensity) return REC_OK;
  return DespecklePepperSalt(&image, nullptr, kPepper | kSalt, 1);
}

RECERR Doubled(const CImage& image, int extra, ImagePtr* result) {
  const SIZE size{2 * image.Width() + extra, 2 * image.Height() + extra};
  return ImgTransform(&image, nullptr, &size, 1, result);
}

RECERR ReshapeStrokes(CImage& doubled, int splittiness, double density) {
  // With splittiness 30 and density 10 the strokes grow once before the erosion and twice after
  // it; with splittiness 10 and the same density they grow only once, afterwards.
  const bool broken = splittiness >= kBrokenSplittiness;
  if ((broken && density < kBoldDensity) || (splittiness <= 0 && density < kHairlineDensity)) {
    RETURN_IF_FAILED(Filter(doubled, kGrow));
  }
  RETURN_IF_FAILED(ErosionForMRC(&doubled));
  return Filter(doubled, kGrow, broken ? 2 : 1);
}

// Black over the letters and a little beside them, but not over small things that stand alone.
RECERR MakeTextCover(CImage& cover, int passes) {
  constexpr int kLargestSpeck = 6;
  // Growing first joins the parts of letters, so that they exceed the speck limit when the
  // despeckling comes; single specks stay small and go.
  RETURN_IF_FAILED(Filter(cover, kGrow, 2));
  for (int i = 0; i < 2; ++i) RETURN_IF_FAILED(ImgErosion3(&cover));
  RETURN_IF_FAILED(DespeckleM(&cover, nullptr, kPepper, kLargestSpeck));
  ImgDilatation8N(&cover, 2);
  // Copied before the shift, which would otherwise lose the upper edge of the letters.
  const ImagePtr letters = cover.Copy();
  if (!letters) return GetImgErrorCode();
  RETURN_IF_FAILED(Filter(cover, kShiftDown));
  if (!OrImgs(&cover, letters.get())) return GetImgErrorCode();
  RETURN_IF_FAILED(Filter(cover, kSideways, passes));
  return ImgResult(OrImgs(&cover, letters.get()));
}

}  // namespace

RECERR CreateBWEnhance_MGray(const CImage* image, ImagePtr* result) {
  static constexpr std::array<int, 9> kOnes = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  result->reset();
  ImagePtr gray;
  CImage doubled;
  RETURN_IF_FAILED(ImgTransform(image, nullptr, nullptr, 8, &gray));
  RETURN_IF_FAILED(ImgDup_old(&doubled, gray.get(), nullptr));
  // Nine equal weights divided by nine give the mean, so a white pixel with three black ones in
  // its square becomes 170 and edges gain gray levels for the new threshold.
  const ImagePtr blurred = convolution(&doubled, {kOnes, 3, 3, 0, 9});
  if (!blurred) return GetImgErrorCode();
  // Three quarters of the doubled size: the page comes out at one and a half times its resolution, never below it.
  const SIZE size{3 * doubled.Width() / 4, 3 * doubled.Height() / 4};
  // A width of 100 is doubled to 200 and comes out as 150.
  RETURN_IF_FAILED(ImgTransform(blurred.get(), nullptr, &size, 8, &gray));
  auto repaired = std::make_unique<CImage>();
  RETURN_IF_FAILED(BinarizeByMethod(gray.get(), sts_ImgBinarizationSecondaryModeAutoMethod, kNeutralBrightness, 0,
                                    RE_NO, BinarizeOptionsFromSettings(), repaired.get()));
  // The blur takes a light rule that a bilevel print dithered into lone dots below the threshold with the specks.
  if (const ImageReadLock reading(*image); reading) DrawDitheredRules(*image, *repaired);
  *result = std::move(repaired);
  return REC_OK;
}

double StrokeDensity(const CImage& image) {
  const ImagePtr eroded = image.Copy();
  // The erosions work on a copy. A failure returns 0, which the callers treat like hairline print.
  if (!eroded || Failed(ImgErosion4(eroded.get())) || Failed(ImgErosion4(eroded.get()))) return 0;
  // In an image of 1000 x 1000 pixels, 30,000 black ones left give 30, which is above
  // kSolidDensity.
  return 1000.0 * BlackPixels(*eroded) / Area(image.Bounds());
}

RECERR DoublePageStrokes(CImage& image, int splittiness, ImagePtr* result) {
  // Measured before the specks go, and the same value steers ReshapeStrokes on the doubled image.
  const double density = StrokeDensity(image);
  RETURN_IF_FAILED(RemoveSpecksIfSolid(image, splittiness, density));
  RETURN_IF_FAILED(Doubled(image, 1, result));
  (*result)->SetResolution({2 * image.GetResolution().cx, 2 * image.GetResolution().cy});
  return ReshapeStrokes(**result, splittiness, density);
}

RECERR RepairZoneStrokes(const CImage& zone, int splittiness, ImagePtr* result) {
  constexpr int kSoundResolution = 300, kCleanupPasses = 3;
  // ZoneStrokeCleanup reports whole thousandths, so this limit is passed from 2 upwards.
  constexpr double kMuchRemoved = 1.9;
  // Only doubled, to the scale of the doubled page into which it goes.
  if (zone.GetResolution().cx == kSoundResolution) return Doubled(zone, 0, result);
  const ImagePtr cleaned = zone.Copy();
  if (!cleaned) return GetImgErrorCode();
  double removed = 0;
  RETURN_IF_FAILED(ZoneStrokeCleanup(cleaned.get(), splittiness, kCleanupPasses, &removed));
  // Where much went, the cleaned zone is only doubled, unless its splittiness is 200 or more.
  if (splittiness < kShatteredSplittiness && removed > kMuchRemoved) return Doubled(*cleaned, 0, result);

  // Density is taken from the cleaned zone, so removed dirt does not make the print seem bold.
  const double density = StrokeDensity(*cleaned);
  RETURN_IF_FAILED(RemoveSpecksIfSolid(*cleaned, splittiness, density));
  // Bridging comes before the doubling, while a gap is still one pixel wide.
  if (splittiness > kShatteredSplittiness && density < kBoldDensity) RETURN_IF_FAILED(Filter(*cleaned, kBridge));
  RETURN_IF_FAILED(Doubled(*cleaned, 0, result));
  CImage& doubled = **result;
  RETURN_IF_FAILED(ReshapeStrokes(doubled, splittiness, density));
  // The contours are traced on a copy, because smoothing changes the doubled image during the
  // walk.
  const ImagePtr outlined = doubled.Copy();
  const ImageWriteLock writing(doubled);
  if (!outlined || !writing) return GetImgErrorCode();
  ImageSegmentContour(outlined.get(), nullptr, ContourMode::Tree, [&](const Contour& contour) {
    SmoothContourNotches(contour, doubled);
    return 0;
  });
  return REC_OK;
}

RECERR ZoneStrokeCleanup(CImage* zone, int splittiness, int passes, double* removed) {
  const ImagePtr cover = zone->Copy();
  if (!cover) return GetImgErrorCode();
  RETURN_IF_FAILED(MakeTextCover(*cover, passes));
  const int64_t before = BlackPixels(*zone);
  if (!AndImgs(zone, cover.get())) return GetImgErrorCode();
  // In a zone of 1000 x 200 pixels with splittiness 100, 700 removed pixels leave an excess of
  // 650, or 3 thousandths after rounding down. A negative excess is reported as 0. The zone must
  // have an area, as it is the divisor.
  const int64_t excess = before - BlackPixels(*zone) - splittiness / 2;
  *removed = static_cast<double>(std::max<int64_t>(excess * 1000 / Area(zone->Bounds()), 0));
  return REC_OK;
}

bool SmoothContourNotches(const Contour& contour, CImage& image) {
  constexpr size_t kShortestSmoothed = 31;
  bool changed = TrimTips(contour, kShortestSmoothed, image);
  // The |= evaluates the call even when something has already changed, so no hole is passed over;
  // the recursion also reaches contours within holes.
  for (const Contour* inner = contour.holes; inner; inner = inner->next) changed |= SmoothContourNotches(*inner, image);
  return changed;
}

}  // namespace velmora
