/*
 * Registers a page onto its template from matched point pairs by changing the image, the zones, or
 * both. ApplyRegistration fits a transform to the pairs, and the method setting, the image depth
 * and the zones' extent decide who takes it. Either the image is warped whole and the zones stay,
 * or the image is at most turned by shears and MoveZones applies what remains. Stroke cleaning
 * comes last, because it needs zones and environment letters in their final places. The angle
 * functions measure how far two triangles of points differ in shape.
 */
#include "forms/register/registration_step.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/settings/keys/form_registration.h"
#include "forms/match/transform_fit.h"
#include "forms/register/anchor_log.h"
#include "forms/register/page_transformation.h"
#include "forms/register/registration_fixups.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "page/form/form_field.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {
namespace {

// The bits of Kernel.Form.ApplyFormTemplate.Method.
enum RegistrationMethod : int { kTransformImage = 1, kTransformZones = 2 };

constexpr unsigned kLayoutFlags = kKeepFieldCoords | kRescaleField | kRescaleTable;
constexpr int kOutsideParts = 4;  // a quarter inch of a zone may lie off the image
constexpr int kNearParts = 40;    // a fortieth of an inch
constexpr int kSubsetPairs = 3;
constexpr char16_t kBlank = u' ';

// The three-pair subsets that are tried, in order, when four or more pairs give a transform the image cannot take.
constexpr int kSubsets[4][kSubsetPairs] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

void OpenAnchorLog(const CPage& page) {
  if (QTM_log != 1) return;
  const std::string path = AnchorLogPath(page);
  AppendToExistingFile(path, path);
}

// Works in place, so the caller's vectors are changed too.
void ScalePoints(std::vector<CTPoint>& points, double ratio) {
  for (CTPoint& point : points) point.x *= ratio, point.y *= ratio;
}

// Runs the page transformation; when it finds no registration to make, the fit of each three of the first four
// pairs is tried in turn. A transform that turns the page too far for shears is reported as it is.
RECERR TransformImage(CPage& page, bool shear_only, CTransform& transform, CTransform& rest, int count,
                      const std::vector<CTPoint>& page_points, const std::vector<CTPoint>& template_points) {
  // No zone part is passed, so a warp does not shrink the canvas and the zones need no adjustment
  // for it.
  RECERR result = TransformPageImage(shear_only, page, transform, rest, nullptr, nullptr);
  if (result != IMG_ANCHORNOTFOUND_ERR) return result;
  // The subsets index pairs 0 to 3, so fewer than four pairs leave nothing to retry.
  if (count < 4) return IMG_ANCHORNOTFOUND_ERR;
  for (const auto& subset : kSubsets) {
    CTPoint object[kSubsetPairs], image[kSubsetPairs];
    for (int k = 0; k < kSubsetPairs; ++k) object[k] = page_points[subset[k]], image[k] = template_points[subset[k]];
    // Three pairs determine an affine transform exactly. The fit overwrites the caller's
    // transform, which after a success is therefore that of the subset; a subset that cannot be
    // fitted ends the search.
    if (!transform.SetAnchorCoords(CTransform::kAffine, object, image)) return IMG_ANCHORNOTFOUND_ERR;
    result = TransformPageImage(shear_only, page, transform, rest, nullptr, nullptr);
    if (result != IMG_ANCHORNOTFOUND_ERR) return result;
  }
  return result;
}

int Round(double value) { return static_cast<int>(value + 0.5); }

// Pulls a mapped rectangle onto the image; false when it lies too far out.
bool PullOntoImage(RECT& rect, SIZE size, SIZE dpi) {
  // At 300 dpi the allowance is 75 pixels: a left edge at -60 is pulled to 0 and accepted, one at
  // -80 is pulled as well but reported as too far out.
  const int qx = dpi.cx / kOutsideParts, qy = dpi.cy / kOutsideParts;
  const int fx = dpi.cx / kNearParts, fy = dpi.cy / kNearParts;
  const int w = size.cx, h = size.cy;
  bool inside = true;
  if (rect.left < 0) {
    if (rect.left < -qx) inside = false;
    rect.left = 0;
  } else if (rect.left > w + fx) {
    inside = false;
  }
  if (rect.top < 0) {
    if (rect.top < -qy) inside = false;
    rect.top = 0;
  } else if (rect.top > h + fy) {
    inside = false;
  }
  if (rect.right > w) {
    if (rect.right > w + qx) inside = false;
    rect.right = w;
  } else if (rect.right < fx) {
    // The rectangle must also reach a little way into the image: at 300 dpi a right edge below 7
    // is refused.
    inside = false;
  }
  if (rect.bottom > h) {
    if (rect.bottom > h + qy) inside = false;
    rect.bottom = h;
  } else if (rect.bottom < fy) {
    inside = false;
  }
  return inside;
}

// Each side is taken from its own two corners only, which gives the bounding box as long as the
// transform neither mirrors the rectangle nor turns it by more than a right angle.
RECT MapToPage(const CTransform& transform, const RECT& rect) {
  const CTPoint top_left = transform.UV2XY(CTPoint(rect.left, rect.top));
  const CTPoint top_right = transform.UV2XY(CTPoint(rect.right, rect.top));
  const CTPoint bottom_right = transform.UV2XY(CTPoint(rect.right, rect.bottom));
  const CTPoint bottom_left = transform.UV2XY(CTPoint(rect.left, rect.bottom));
  return {Round(std::min(top_left.x, bottom_left.x)), Round(std::min(top_left.y, top_right.y)),
          Round(std::max(top_right.x, bottom_right.x)), Round(std::max(bottom_right.y, bottom_left.y))};
}

// Neighbouring rectangles of a zone meet again where the mapping moved their shared edges apart.
void JoinNeighbours(std::vector<RECT>& rects) {
  // Gaps and overlaps are treated alike: a bottom at 98 and a next top at 103 both become 100.
  // Each step changes only the edges facing the next rectangle, apart from the sides handled
  // below.
  for (size_t k = 0; k + 1 < rects.size(); ++k) {
    RECT &upper = rects[k], &lower = rects[k + 1];
    if (upper.bottom != lower.top) upper.bottom = lower.top = (upper.bottom + lower.top) / 2;
    // Rectangles that have drifted apart sideways are made to touch: a left edge at 60 and a right
    // edge at 50 both become 55.
    if (upper.left > lower.right) upper.left = lower.right = (upper.left + lower.right) / 2;
    if (upper.right < lower.left) upper.right = lower.left = (upper.right + lower.left) / 2;
  }
}

RECERR MoveZones(CPage& page, const CTransform& transform) {
  Log(LogModule::kImage, LogLevel::kInfo, "A zonakat trafoltuk.\n");
  if (transform.IsIdentity()) return REC_OK;
  // This must precede the loop, since the letters' absolute places are worked out from the zones'
  // old corners.
  TransformEnvLetters(page, transform, false);
  SIZE size{}, dpi{};
  GetImgSize(page, II_BW, size);
  GetImgDPI(page, II_BW, dpi);
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const std::span<const RECT> layout = page.UserZone(i)->Rects();
    std::vector<RECT> rects;
    rects.reserve(layout.size());
    for (const RECT& rect : layout) {
      RECT mapped = MapToPage(transform, rect);
      // Zones are set one at a time, so a failure here leaves the earlier ones already moved.
      if (!PullOntoImage(mapped, size, dpi)) return IMG_ANCHORNOTFOUND_ERR;
      rects.push_back(mapped);
    }
    JoinNeighbours(rects);
    // A refusal that sets no error is passed over, and the loop goes on with the next zone.
    if (!page.SetUserZoneLayout(i, rects, kLayoutFlags) && LastError() != REC_OK) return LastError();
  }
  return REC_OK;
}

// Takes the strokes of the form's printed text out of the top band of each zone that has a field.
void CleanEnvironmentStrokes(CPage& page) {
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return;
  // One work image serves all letters; it has to match the page image in size, or the removal does
  // nothing.
  CImage work;
  if (!work.Create(black_and_white->GetSize(), black_and_white->GetResolution(), 1)) return;
  work.ClearRect(nullptr);
  for (const auto& zone : page.UserZones()) {
    const CFormField* field = zone ? zone->formField.get() : nullptr;
    if (!field) continue;
    for (const LETTER& letter : field->envLetters) {
      if (letter.code == kBlank) continue;
      StrokeRemoval context;
      RemoveStrokesAboveZone(context, page, *zone, letter, work);
    }
  }
}

}  // namespace

// The result is in radians. The sine is not used, so the direction of a turn does not matter: 30
// degrees to the left equals 30 to the right.
double AngleDifference(CTVector u1, CTVector u2, CTVector w1, CTVector w2) {
  double first = 0, second = 0, sine = 0;
  AngleBetween(&first, &sine, u1, u2);
  AngleBetween(&second, &sine, w1, w2);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
  const auto angle = [](double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); };
  return std::abs(angle(first) - angle(second));
}

// Angles ignore position, scale and rotation, so similar triangles give 0, mirrored ones included.
// A right-angled isosceles triangle against an equilateral one gives 30 + 15 + 15 degrees, about
// 1.05.
double TriangleAngleError(CTPoint a0, CTPoint a1, CTPoint a2, CTPoint b0, CTPoint b1, CTPoint b2) {
  const CTVector a01 = VectorBetween(a0, a1), a12 = VectorBetween(a1, a2), a20 = VectorBetween(a2, a0);
  const CTVector b01 = VectorBetween(b0, b1), b12 = VectorBetween(b1, b2), b20 = VectorBetween(b2, b0);
  return AngleDifference(a01, a12, b01, b12) + AngleDifference(a12, a20, b12, b20) +
         AngleDifference(a20, a01, b20, b01);
}

// Only right and bottom edges are compared. A zone ending exactly at the image's width counts as
// inside, and so does a page without zones.
bool UserZonesInsideImage(const CPage& page) {
  SIZE size{};
  GetImgSize(page, II_BW, size);
  return std::ranges::none_of(page.UserZones(), [&](const auto& zone) {
    return zone && (zone->rect.right > size.cx || zone->rect.bottom > size.cy);
  });
}

RECERR ApplyRegistration(CPage& page, int count, std::vector<CTPoint>& page_points,
                         std::vector<CTPoint>& template_points, bool recognised, bool letters) {
  CTransform transform;
  const int method = sts_FormApplyFormTemplateMethod;
  RECERR result = REC_OK;
  bool move_zones = true;
  // On this path the method setting is not consulted.
  if (!recognised) {
    // The points of a PDF page's text lie where the page's own coordinates put them: only the zones move.
    transform.SetAnchorCoordsP(std::span(page_points.data(), count), std::span(template_points.data(), count));
  } else {
    Log(LogModule::kImage, LogLevel::kInfo, "Egesz kepet trafoltuk.\n");
    OpenAnchorLog(page);
    SIZE current_dpi{}, bw_dpi{};
    GetImgDPI(page, II_CURRENT, current_dpi);
    GetImgDPI(page, II_BW, bw_dpi);
    // Brings the points from the black-and-white image's resolution to the current image's: with
    // 200 dpi against 400 the ratio is 0.5, and a point at 800 moves to 400.
    const double ratio = bw_dpi.cx > 0 ? static_cast<double>(current_dpi.cx) / bw_dpi.cx : 1.0;
    ScalePoints(page_points, ratio);
    ScalePoints(template_points, ratio);
    const int merged = MergeCollinearPoints(template_points, page_points, count);
    // The model cannot ask for more pairs than are left after merging: 2 left with a setting of 4
    // gives 2, 5 left with a setting of 3 gives 3.
    const int model = std::max(1, std::min<int>(merged, QTM_UsedAnchors));
    if (!transform.SetAnchorCoords(model, std::span(page_points.data(), merged),
                                   std::span(template_points.data(), merged))) {
      return IMG_ANCHORNOTFOUND_ERR;
    }
    const bool image_allowed = method & kTransformImage, zones_allowed = method & kTransformZones;
    if (!image_allowed && !zones_allowed) return API_PARAMETER_ERR;
    // Method 1 warps the image and method 2 moves only the zones. Method 3 warps if the image is
    // deeper than 1 bit and the zones fit on it; otherwise shears turn the image and the zones
    // take the rest.
    bool shear_only = zones_allowed;
    const CImage* current = page.GetImage(II_CURRENT);
    if (current && current->GetBitsPerPixel() != 1 && UserZonesInsideImage(page) && image_allowed) shear_only = false;
    // Starts as the whole transform, so that with method 2, where the image is not touched, the
    // zones take all of it.
    CTransform rest = transform;
    if (image_allowed) {
      const RECERR changed = TransformImage(page, shear_only, transform, rest, merged, page_points, template_points);
      if (changed != REC_OK) return changed;
    }
    if (shear_only) {
      transform = rest;
    } else {
      // The warped page already lies in template coordinates; moving the zones too would apply the
      // transform twice.
      move_zones = false;
    }
  }
  if (move_zones) result = MoveZones(page, transform);
  if (letters) CleanEnvironmentStrokes(page);
  return result;
}

}  // namespace velmora
