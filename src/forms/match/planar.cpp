/*
 * Does the geometry by which the finder rates how a candidate lies against its expected place.
 * LocationQuality multiplies a direction rating, which AngleQuality derives from PointD::Angle, by
 * a length rating. The area ratios of RectD rest on Intersection, which gives an empty rectangle
 * for rectangles that lie apart. The reference point functions leave the choice of the point to
 * the template's anchor.
 */
#include "forms/match/planar.h"

#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Nothing is tested on the way, so the template index and the anchor index must both lead to a
// zone that has anchor information.
const CAnchor& AnchorOf(const CFormTemplateCollection& collection, int template_index, int anchor) {
  return *collection.Template(template_index)->anchorZones[anchor]->GetAnchorInfo();
}

}  // namespace

PointD PointD::Normalize(const PointD& a) {
  const double length = Length(a);
  if (length == 0) return a;
  const double factor = 1 / length;
  return {a.x * factor, a.y * factor};
}

double PointD::Angle(const PointD& a, const PointD& b) {
  double cosine = Dot(a, b) / (Length(a) * Length(b));
  // A zero vector gives 0 / 0, and rounding may pass 1: both mean the same direction. Rounding past -1 is held too.
  if (std::isnan(cosine) || cosine > 1) cosine = 1;
  cosine = std::max(cosine, -1.0);
  return std::acos(cosine);
}

// With x 10.6 and width 5.6 the left edge becomes 10 and the right one 15, although Right() is
// 16.2.
RECT RectD::ToRECT() const {
  RECT rect;
  rect.left = static_cast<int>(x);
  rect.top = static_cast<int>(y);
  rect.right = static_cast<int>(rect.left + width);
  rect.bottom = static_cast<int>(rect.top + height);
  return rect;
}

RectD RectD::Intersection(const RectD& a, const RectD& b) {
  const PointD near(std::max(a.x, b.x), std::max(a.y, b.y));
  const PointD far(std::min(a.Right(), b.Right()), std::min(a.Bottom(), b.Bottom()));
  // Rectangles apart in both axes would otherwise get two negative sides, whose product is a
  // positive area.
  if (far.x < near.x || far.y < near.y) return {};
  return {near, far};
}

RectD RectD::Union(const RectD& a, const RectD& b) {
  return {PointD(std::min(a.x, b.x), std::min(a.y, b.y)),
          PointD(std::max(a.Right(), b.Right()), std::max(a.Bottom(), b.Bottom()))};
}

double RectD::OverlapRatio(const RectD& a, const RectD& b) {
  const double shared = Intersection(a, b).Area();
  // Written as a negation, the test also turns away a NaN area. Past it the divisor is positive.
  if (!(shared > 0)) return 0;
  return shared / std::max(a.Area(), b.Area());
}

double RectD::CoverRatio(const RectD& a, const RectD& b) {
  const double shared = Intersection(a, b).Area();
  if (!(shared > 0)) return 0;
  return shared / b.Area();
}

// If a covers 8 of b's 10 units of width and 3 of its 12 of height, the result is 0.8. Both sides
// of b must be nonzero, as they are divisors.
double RectD::AxisCoverRatio(const RectD& a, const RectD& b) {
  const double near_x = std::max(a.x, b.x), far_x = std::min(a.Right(), b.Right());
  const double near_y = std::max(a.y, b.y), far_y = std::min(a.Bottom(), b.Bottom());
  if (far_x < near_x || far_y < near_y) return 0;
  return std::max((far_x - near_x) / b.width, (far_y - near_y) / b.height);
}

double AngleQuality(const PointD& a, const PointD& b, double exponent) {
  return std::pow(1 - PointD::Angle(a, b) / std::numbers::pi, exponent);
}

double LocationQuality(const PointD& a, const PointD& b, double scale, double angle_exponent, double length_exponent) {
  // A zero vector has no direction, yet Angle returns 0 for it, which would rate as a perfect
  // match.
  if (PointD::Length(a) == 0 || PointD::Length(b) == 0) return 0;
  const double direction = AngleQuality(a, b, angle_exponent);
  const double expected = scale * PointD::Length(a);
  const double observed = PointD::Length(b);
  // The smaller length over the larger makes too short and too long cost the same: against an
  // expected 100, both 80 and 125 give 0.8, or about 0.26 with an exponent of 6.
  const double ratio = observed > expected ? expected / observed : observed / expected;
  return direction * std::pow(ratio, length_exponent);
}

PointD AnchorRefPoint(const RECT& rect, const CFormTemplateCollection& collection, int template_index, int anchor) {
  const AnchorPoint point = AnchorOf(collection, template_index, anchor).GetRefPoint(rect);
  return {point.x, point.y};
}

PointD AnchorRefPointD(const CFormTemplateCollection& collection, int template_index, int anchor, const RectD& rect) {
  const AnchorPoint point =
      AnchorOf(collection, template_index, anchor).GetRefPoint(rect.x, rect.y, rect.width, rect.height);
  return {point.x, point.y};
}

}  // namespace velmora
