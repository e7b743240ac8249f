#include "forms/register/page_transformation.h"

#include <algorithm>
#include <cmath>

#include "core/settings/keys/form_registration.h"
#include "forms/register/registration_fixups.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "imaging/rotate/shear.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/deskew/page_warp.h"

namespace velmora {
namespace {

constexpr double kMaxTurn = 0.17;      // of a shear rotation: the tangent that it may level or set upright
constexpr double kMaxSkewness = 0.04;  // the difference between the two, which shears cannot undo together
constexpr double kLeastShift = 4;      // pixels that a shear must move something by to be worth doing
constexpr int kShearDenominator = 1000000;

int Round(double value) { return static_cast<int>(value + 0.5); }
int RoundAwayFromZero(double value) { return static_cast<int>(value + (value < 0 ? -0.5 : 0.5)); }

RECT UserZoneBounds(const CPage& page) {
  RECT bounds = {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int>(-0x80000000LL), static_cast<int>(-0x80000000LL)};
  for (const auto& zone : page.UserZones()) {
    if (zone) RUnionRect(&bounds, &bounds, &zone->rect);
  }
  return bounds;
}

// Shrinks the canvas so that the image and the zones mapped by `zone_part` both fit on it.
void FitCanvasAroundZones(CPage& page, CTransform& transform, CTransform* image_part, CTransform& zone_part) {
  SIZE size{};
  GetImgSize(page, II_BW, size);
  const RECT box = UserZoneBounds(page);
  if (IsEmpty(box)) return;
  const CTPoint top_left = zone_part.UV2XY(CTPoint(box.left, box.top));
  const CTPoint top_right = zone_part.UV2XY(CTPoint(box.right, box.top));
  const CTPoint bottom_right = zone_part.UV2XY(CTPoint(box.right, box.bottom));
  const CTPoint bottom_left = zone_part.UV2XY(CTPoint(box.left, box.bottom));
  const int left = std::min(Round(std::min(top_left.x, bottom_left.x)), 0);
  const int top = std::min(Round(std::min(top_left.y, top_right.y)), 0);
  const int right = std::max(Round(std::max(top_right.x, bottom_right.x)), static_cast<int>(size.cx));
  const int bottom = std::max(Round(std::max(bottom_right.y, bottom_left.y)), static_cast<int>(size.cy));
  const double scale =
      std::min(static_cast<double>(size.cx) / (right - left), static_cast<double>(size.cy) / (bottom - top));
  const double shrink[8] = {scale, 0, -left * scale, 0, scale, -top * scale, 0, 0};
  CTransform canvas(shrink);
  if (image_part) *image_part = canvas * *image_part;
  zone_part = zone_part * Invert(canvas);

  // The canvas is measured on the black-and-white image, the warp works on the current one.
  CTransform enhancement;
  enhancement.Stretch(1.0 / static_cast<double>(page.GetEnhRatePre2Ocr()), 0, 0);
  canvas = (enhancement * canvas) * Invert(enhancement);
  transform = canvas * transform;
}

RECERR Warp(CPage& page, CTransform& transform, CTransform* image_part, CTransform* zone_part) {
  if (transform.IsIdentity()) return REC_OK;
  if (zone_part && page.UserZoneCount() > 0) FitCanvasAroundZones(page, transform, image_part, *zone_part);
  TransformEnvLetters(page, transform, true);
  return Img3DDeskew(page, nullptr, transform.GetMatrix(), true);
}

// The largest width and height of the user zones, each on its own; the image's size without zones.
SIZE LargestZone(const CPage& page) {
  SIZE largest = {0, 0};
  for (const auto& zone : page.UserZones()) {
    if (!zone) continue;
    largest.cx = std::max<decltype(largest.cx)>(largest.cx, Width(zone->rect));
    largest.cy = std::max<decltype(largest.cy)>(largest.cy, Height(zone->rect));
  }
  if (page.UserZoneCount() == 0 || largest.cx == 0 || largest.cy == 0) GetImgSize(page, II_BW, largest);
  return largest;
}

struct ShearAmounts {
  double level;    // the rise of horizontal lines, to be levelled
  double upright;  // the lean of vertical lines, to be set upright
};

ShearAmounts ShearOf(const CTransform& transform) {
  const double* m = transform.GetMatrix();
  const CTPoint origin = transform.UV2XY(CTPoint(0, 0));
  const CTVector across = VectorBetween(transform.UV2XY(CTPoint(1, 0)), origin);
  const CTVector down = VectorBetween(transform.UV2XY(CTPoint(0, 1)), origin);
  double scale = 0, lean = 0, rise = 0;
  if (QTM_transform_ver == 0) {
    scale = m[0], lean = m[1], rise = -m[3] / m[4];
  } else {
    scale = 1, lean = -down.x / down.y, rise = across.y / across.x;
  }
  scale -= lean * rise;
  return {rise, lean / scale};
}

bool TurnsTooMuch(const CTransform& transform) {
  const double* m = transform.GetMatrix();
  // A map that flattens an axis has no turn that shears could take out.
  if (m[0] == 0 || m[4] == 0) return true;
  const double rise = -m[3] / m[4];
  return rise > kMaxTurn || m[1] / (m[0] - m[1] * rise) > kMaxTurn || std::abs(rise - m[1] / m[0]) > kMaxSkewness;
}

RECERR ShearRotate(CPage& page, const CTransform& transform, CTransform& rest, CTransform* image_part) {
  if (TurnsTooMuch(transform)) return IMG_TRANSFORM_ERR;
  const ShearAmounts shear = ShearOf(transform);
  if (!std::isfinite(shear.level) || !std::isfinite(shear.upright)) return IMG_TRANSFORM_ERR;
  TransformMatrix applied = kIdentityMatrix;
  RETURN_IF_FAILED(ImgDetachOriginal(&page));
  const SIZE largest = LargestZone(page);
  bool rotated = false;
  if (std::abs(largest.cx * shear.level) > kLeastShift || std::abs(largest.cy * shear.upright) > kLeastShift) {
    const int level = RoundAwayFromZero(shear.level * kShearDenominator);
    const int upright = RoundAwayFromZero(shear.upright * kShearDenominator);
    CImage* current = page.GetImage(II_CURRENT);
    if (!current) return GetImgErrorCode();
    auto matrix = ImageShearRotate(*current, level, kShearDenominator, upright, kShearDenominator);
    if (!matrix) return GetImgErrorCode();
    applied = *matrix;
    CImage* black_and_white = page.GetImage(II_BW);
    if (black_and_white && black_and_white != current) {
      matrix = ImageShearRotate(*black_and_white, level, kShearDenominator, upright, kShearDenominator);
      if (!matrix) return GetImgErrorCode();
      applied = *matrix;
    }
    rotated = true;
  }
  const CTransform rotation(applied.data());
  TransformEnvLetters(page, rotation, true);
  rest = transform * Invert(rotation);
  if (rotated) {
    // The image carries the turn now; the zones take only the scale and the shift that remain.
    TransformMatrix remainder;
    std::copy_n(rest.GetMatrix(), remainder.size(), remainder.begin());
    remainder[1] = 0;
    remainder[3] = 0;
    rest.SetMatrix(remainder.data());
  }
  if (image_part) *image_part = rotation;
  return REC_OK;
}

}  // namespace

RECERR TransformPageImage(bool shear_only, CPage& page, CTransform& transform, CTransform& rest, CTransform* image_part,
                          CTransform* zone_part) {
  return shear_only ? ShearRotate(page, transform, rest, image_part) : Warp(page, transform, image_part, zone_part);
}

}  // namespace velmora
