/*
 * Maps points and rectangles of a skewed image to where they lie once the image is deskewed. The
 * slope is first split into a rotation and compared with a threshold; a smaller one leaves the
 * point as it is. Otherwise the point follows either the exact rotation or a pair of shears, and
 * the result is kept within the image.
 */
#include "imaging/skew/deskew_point.h"

#include <algorithm>
#include <cmath>
#include "core/tunables/tunable.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_settings.h"
#include "imaging/rotate/shear.h"
#include "imaging/rotate/smooth_rotation.h"
#include "imaging/skew/slope.h"

namespace velmora {
namespace {

INT_THRESHOLD img_deskew_minslope("img_deskew_minslope", 5);
INT_THRESHOLD img_deskew_minslopefast("img_deskew_minslopefast", 8);
INT_THRESHOLD img_deskew_minslopeinterpol("img_deskew_minslopeinterpol", 3);
INT_THRESHOLD img_deskew_minslopeinterpolfast("img_deskew_minslopeinterpolfast", 5);

}  // namespace

bool IsDeskewInterpolated(const CImage& image) {
  // Palette images are excluded because their pixel values are indexes, and a mean of two indexes
  // is not a mean of their colours.
  return ImgGetInterpolation() && (image.GetBitsPerPixel() == 8 || image.GetBitsPerPixel() == 24) && !image.IsPalette();
}

// Interpolated images have the lower thresholds, so smaller slopes are corrected on them.
int UsualMinSlope(bool interpolated, bool fast) {
  if (interpolated) return fast ? img_deskew_minslopeinterpolfast : img_deskew_minslopeinterpol;
  return fast ? img_deskew_minslopefast : img_deskew_minslope;
}

bool DeskewPoint(POINT* point, const CImage* image, const POINT* slope, int min_slope, SkewRotation rotation) {
  const SplitSlope split = SlopeToRotation(*slope);
  if (!split.IsCorrectable()) return SetImgErrorCodeB(API_PARAMETER_ERR);
  // A negative min_slope asks for the usual threshold, in its variant that is not fast.
  if (split.dy == 0 || split.IsBelow(min_slope < 0 ? UsualMinSlope(IsDeskewInterpolated(*image), false) : min_slope))
    return true;

  const auto [turn, dy, dx] = split;
  const double tangent = static_cast<double>(dy) / static_cast<double>(dx);
  if (rotation == SkewRotation::kExact) {
    // Width and height themselves are allowed results, since a rectangle's right and bottom edges
    // pass through here.
    const CTPoint moved = InterpolatedRotation(image->GetSize(), tangent).XY2UV(CTPoint(point->x, point->y));
    *point = {static_cast<int>(std::clamp<double>(std::round(moved.x), 0, image->Width())),
              static_cast<int>(std::clamp<double>(std::round(moved.y), 0, image->Height()))};
    return true;
  }
  // This is sine times cosine of the angle, scaled by dx: dy = 10 and dx = 100 give 9.
  const auto lean = static_cast<int64_t>(tangent / (tangent * tangent + 1) * static_cast<double>(dx));
  const int64_t centre = image->GetBitsPerPixel() == 1 ? ShearCentre(image->Width(), 1) : image->Width() / 2;
  // The vertical shear comes first. With that slope and centre 500, the point (100, 200) gets y =
  // 200 + 39 + 1 = 240.
  const int64_t y = point->x < centre ? point->y + (centre - 1 - point->x) * dy / dx + (dy < 0 ? -1 : 1)
                                      : point->y - (point->x - centre) * dy / dx;
  // The horizontal shear uses the new y, before clamping, and is measured from mid-height. In an
  // image 800 high, x = 100 becomes 100 + 21 - 36 = 85.
  const int64_t x = point->x + lean * y / dx - image->Height() * lean / (2 * dx);
  *point = {static_cast<int>(std::clamp<int64_t>(x, 0, image->Width())),
            static_cast<int>(std::clamp<int64_t>(y, 0, image->Height()))};
  return true;
}

bool DeskewRect(RECT* rect, const CImage* image, const POINT* slope, int min_slope, SkewRotation rotation) {
  POINT corners[] = {
      {rect->left, rect->top}, {rect->right, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}};
  // The corners are copies, so a failure leaves the rectangle unchanged. The result is the upright
  // box around the moved corners, which can be larger than the original.
  for (POINT& corner : corners) {
    if (!DeskewPoint(&corner, image, slope, min_slope, rotation)) return false;
  }
  *rect = {std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[1].y),
           std::max(corners[1].x, corners[3].x), std::max(corners[2].y, corners[3].y)};
  return true;
}

}  // namespace velmora
