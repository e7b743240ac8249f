/*
 * Fits the transform that carries page points onto template points and rates how plausible it is.
 * FitTransform turns the word pairs into reference points, merges those nearly in line, chooses a
 * per-axis or a projective fit, and has TransformQuality score it. SplitTransform then divides the
 * result into a page part and a zone part, whose product SelfCheck compares with the whole. The
 * rating must come before the split, because the split rewrites the transform in place.
 */
#include "forms/match/transform_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/forms/matching_tunables.h"
#include "forms/match/match_template.h"
#include "forms/template/form_template.h"
#include "geometry/transform/plane.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {
namespace {

// Below this slope, in the page's slope units (rows per 1000 columns), a page that was not corrected is fitted per
// axis.
constexpr int kStraightSlope = 6;
// Together with the limits around it: a slope of 5 is fitted per axis and rated as straight, a
// slope of 6 gets the projective fit and is rated as turned.
constexpr double kSlopeUnits = 1000.0;
// Above this slope a turned page is rated by the cosine of its turn.
constexpr int kTurnedSlope = 5;
// Distances at or below this, in pixels, are taken for rounding and add nothing to the residual.
constexpr double kResidualFloor = 1.0;
// The residual costs this many times its share of the test box's diagonal.
constexpr double kResidualWeight = 20.0;
// A single anchor loses this much for a shift the size of the page's diagonal.
constexpr double kSingleShiftPenalty = 0.25;
// A scale ratio down to this, and a turn down to this cosine, cost nothing.
constexpr double kFreeAspect = 0.9;
// The cosine 0.995 is a turn of about 5.7 degrees.
constexpr double kFreeTurn = 0.995;
// How far a zone may stand off the page, in pixels.
constexpr int kOutsideMargin = 10;
constexpr double kSelfCheckMatrix = 1e-7;
constexpr double kSelfCheckPoint = 0.0001;

// Powers applied to the side and corner terms. The smaller ones for camera images forgive
// perspective: opposite sides in the ratio 0.9 give 0.729 on a rigid page but 0.9 on a camera
// page.
struct Exponents {
  double side;
  double angle;
};
constexpr Exponents kRigidExponents = {3.0, 3.0};
constexpr Exponents kCameraExponents = {1.0, 0.5};
constexpr double kAspectExponent = 3.0;
constexpr double kTurnExponent = 3.0;

// The same anchor's rule must be used for the template word and the page word of a pair, or the
// two points would mark different spots.
CTPoint RefPoint(const CFormTemplateMatching& entry, int anchor, const RECT& rect) {
  const AnchorPoint point = entry.anchorZones[anchor]->GetAnchorInfo()->GetRefPoint(rect);
  return {point.x, point.y};
}

// The anchor whose rule places a pair's points: the template word's own anchor.
int AnchorOfPair(const CFormTemplateMatching& entry, const CRecWord& template_word, int position) {
  // A word without a usable index falls back to its position, capped at the last anchor. The
  // template needs at least one anchor, which FitTransform checks first.
  if (template_word.index >= 0 && template_word.index < entry.AnchorCount()) return template_word.index;
  return std::min(position, entry.AnchorCount() - 1);
}

// Equal lengths give 1 whichever comes first; two zero lengths give 0 instead of a division by
// zero.
double Ratio(double a, double b) {
  const double larger = std::max(a, b);
  return larger == 0 ? 0 : std::min(a, b) / larger;
}

double Cosine(const CTVector& a, const CTVector& b) {
  double cosine = 0, sine = 0;
  AngleBetween(&cosine, &sine, a, b);
  return cosine;
}

double Sine(const CTVector& a, const CTVector& b) {
  double cosine = 0, sine = 0;
  AngleBetween(&cosine, &sine, a, b);
  return sine;
}

// The template's text: the zones without an anchor or with a text anchor; the middle of the page without them.
RECT TestBox(const CFormTemplate& tmpl, SIZE page) {
  std::optional<RECT> box;
  for (const auto& zone : tmpl.zones) {
    const CAnchor* anchor = zone->GetAnchorInfo();
    if (anchor && anchor->GetType() != AC_TEXT) continue;
    box = box ? RECT{std::min(box->left, zone->rect.left), std::min(box->top, zone->rect.top),
                     std::max(box->right, zone->rect.right), std::max(box->bottom, zone->rect.bottom)}
              : zone->rect;
  }
  if (box) return *box;
  // The middle half of the page in each direction.
  return {page.cx / 4, page.cy / 4, 3 * page.cx / 4, 3 * page.cy / 4};
}

// An ordinary zone, not one that samples a colour: its colour is unset.
bool IsOrdinaryZone(const CZone& zone) { return zone.clr == 0 || zone.clr == REC_NO_COLOR; }

// Maps the zones back onto the page and tests the box around all of them, so one stray zone is
// enough. On a page 1000 wide a right edge at 1010 still passes and 1011 does not. Without
// ordinary zones nothing can leave.
bool ZonesLeavePage(const CFormTemplate& tmpl, const CTransform& transform, SIZE page) {
  std::optional<RECT> box;
  for (const auto& zone : tmpl.zones) {
    if (!IsOrdinaryZone(*zone)) continue;
    const RECT& r = zone->rect;
    for (const CTPoint corner :
         {CTPoint(r.left, r.top), CTPoint(r.right, r.top), CTPoint(r.left, r.bottom), CTPoint(r.right, r.bottom)}) {
      const CTPoint mapped = transform.UV2XY(corner);
      const int x = static_cast<int>(mapped.x), y = static_cast<int>(mapped.y);
      box = box ? RECT{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x), std::max(box->bottom, y)}
                : RECT{x, y, x, y};
    }
  }
  return box && (box->left < -kOutsideMargin || box->right > page.cx + kOutsideMargin || box->top < -kOutsideMargin ||
                 box->bottom > page.cy + kOutsideMargin);
}

double TurnTerm(double closeness) { return std::pow(std::min(1.0, closeness), kTurnExponent); }

// The turn that the pairs show, in the page's slope units: the slope of a page that was never measured. Without it,
// a straight page would get the full fit, whose perspective, four anchors' worth of noise, shears the image and
// bends the zones.
int SlopeOfPairs(const CTransform::Points& page_points, const CTransform::Points& template_points) {
  CTransform similarity;
  if (!similarity.SetAnchorCoords(CTransform::kSimilarity, page_points, template_points)) return kSlopeNotMeasured;
  // In the second row of a similarity, element 3 over element 4 is the tangent of the turn: 0.01
  // over 1 gives a slope of 10, enough for the projective fit.
  const double* m = similarity.GetMatrix();
  if (m[4] == 0) return kSlopeNotMeasured;
  // Beyond a turn of 45 degrees the exact figure no longer matters.
  return static_cast<int>(std::lround(std::clamp(m[3] / m[4], -1.0, 1.0) * kSlopeUnits));
}

// Only logs; neither the result nor the returned code depends on it.
void SelfCheck(const CMatchTemplate& result, const std::vector<CTPoint>& template_points,
               const std::vector<CTPoint>& page_points, int count) {
  // If the two parts multiply to the whole, the product with its inverse is the identity.
  const CTransform product = (*result.m_pTransformZone * *result.m_pTransform) * Invert(*result.m_pTransformTotal);
  const double* m = product.GetMatrix();
  for (int i = 0; i < 8; ++i)
    if (std::abs(m[i] - kIdentityMatrix[i]) > kSelfCheckMatrix) {
      Log(LogModule::kImage, LogLevel::kDetail,
          "Transform error (m_pTransformTotal != m_pTransformZone * m_pTransform)");
      break;
    }
  const auto near = [](const CTPoint& a, const CTPoint& b) {
    return std::abs(a.x - b.x) <= kSelfCheckPoint && std::abs(a.y - b.y) <= kSelfCheckPoint;
  };
  for (int k = 0; k < count; ++k) {
    // Both ways lead into the frame between the parts: the page point forwards through the page
    // part, the template point backwards through the zone part.
    const bool split_agrees =
        near(result.m_pTransform->XY2UV(page_points[k]), result.m_pTransformZone->UV2XY(template_points[k]));
    // Also reports pairs that the chosen fit does not pass through within the tolerance.
    const bool total_agrees = near(result.m_pTransformTotal->XY2UV(page_points[k]), template_points[k]);
    if (!split_agrees || !total_agrees) Log(LogModule::kImage, LogLevel::kDetail, "Transform error: %d. anchor\n", k);
  }
}

}  // namespace

FitPage DescribeForFit(const CPage& page, SIZE image_size) {
  return {.textualPdf = page.isTextualPdf(),
          .cameraImage = page.Has(PageFlag::kCameraImage),
          .curvatureDone = page.GetPreprocFlags(Preproc::k3DDeskewDone) != 0,
          .slope = page.GetActSlope(),
          .size = image_size};
}

// Describes the page as far as it is known: fully with a page, by image size alone without one, by
// the defaults without a collection.
RECERR FitTransform(CMatchTemplate& result, const CFormTemplateMatching& entry) {
  const CFormTemplateCollection* collection = result.collection;
  if (!collection) return FitTransform(result, entry, FitPage{});
  if (!collection->page) return FitTransform(result, entry, FitPage{.size = collection->bwSize});
  return FitTransform(result, entry, DescribeForFit(*collection->page, collection->bwSize));
}

RECERR FitTransform(CMatchTemplate& result, const CFormTemplateMatching& entry, const FitPage& described) {
  // Comes before the early return, so that a result without pairs still has its transforms.
  result.CreateTransforms();
  // Words beyond the shorter list have no partner and are ignored.
  const int pairs = static_cast<int>(std::min(result.templateWords.size(), result.pageWords.size()));
  // A result without pairs, such as one made from selector anchors alone, keeps the identity.
  if (pairs == 0 || entry.AnchorCount() == 0) return REC_OK;

  std::vector<CTPoint> template_points(pairs), page_points(pairs);
  for (int k = 0; k < pairs; ++k) {
    const int anchor = AnchorOfPair(entry, result.templateWords[k], k);
    template_points[k] = RefPoint(entry, anchor, result.templateWords[k].rect);
    page_points[k] = RefPoint(entry, anchor, result.pageWords[k].rect);
  }
  const RECT& first_template = result.templateWords[0].rect;
  const RECT& first_page = result.pageWords[0].rect;
  // The merge below overwrites and removes points, while the residual is to be measured at every
  // original pair.
  const std::vector<CTPoint> template_before = template_points, page_before = page_points;

  const int merged = MergeCollinearPoints(template_points, page_points, pairs);
  const CTransform::Points page_span(page_points.data(), merged), template_span(template_points.data(), merged);
  FitPage page = described;
  // One point says nothing about a turn, so the slope is estimated from two or more.
  if (page.slope == kSlopeNotMeasured && merged >= 2) page.slope = SlopeOfPairs(page_span, template_span);
  RECERR code = REC_OK;
  const bool per_axis =
      page.textualPdf || (!page.cameraImage && !page.curvatureDone && std::abs(page.slope) < kStraightSlope);
  if (per_axis) {
    result.m_pTransformTotal->SetAnchorCoordsShiftAndScale(page_span, template_span);
  } else if (!result.m_pTransformTotal->SetAnchorCoords(CTransform::kProjective, page_span, template_span)) {
    // A failed fit does not end the method: the rating and the split still run, and the code is
    // returned at the end.
    code = LastError();
  }
  // One pair on a camera page: the widths of the two words fix the scale as well.
  const int page_width = first_page.right - first_page.left;
  // One pair fixes only a shift. The stretch is centred on the template point, so the pair stays
  // matched: a template word 50 wide against a page word 100 wide scales by 0.5.
  if (merged == 1 && page.cameraImage && page_width != 0) {
    CTransform stretch;
    stretch.Stretch(static_cast<double>(first_template.right - first_template.left) / page_width, template_points[0].x,
                    template_points[0].y);
    *result.m_pTransformTotal = stretch * *result.m_pTransformTotal;
  }
  *result.m_pTransform = *result.m_pTransformTotal;

  double residual = 0;
  for (int k = 0; k < pairs; ++k) {
    const double distance = VectorLength(VectorBetween(result.m_pTransform->XY2UV(page_before[k]), template_before[k]));
    // A distance above the floor counts in full: 0.8 adds nothing, 3 adds 3.
    if (distance > kResidualFloor) residual += distance;
  }
  // The merged count is passed, so several pairs that collapsed into one point are rated as a
  // single anchor.
  const TransformRating rating = TransformQuality(page, *result.m_pTransform, entry, merged, false, residual);
  result.transformQuality = rating.quality;
  result.transformAspect = rating.aspect;
  // The quality stays as it is; the status is what later takes the result out of the matches.
  if (rating.outside) result.status = ZONE_OUTOFTHEIMAGE_ERR;

  // m_pTransformTotal keeps the undivided transform.
  SplitTransform(*result.m_pTransform, *result.m_pTransformZone, page_points[0]);
  SelfCheck(result, template_points, page_points, merged);
  return code;
}

// Points nearly in line determine a projective fit badly, so they are merged until no three are,
// or two are left. The template points decide and the page points follow in step. With points at
// 0, 40 and 100 on a line, 40 is the middle and 0 its nearest; they become 20, leaving 20 and 100.
// Returns the new count.
int MergeCollinearPoints(std::vector<CTPoint>& template_points, std::vector<CTPoint>& page_points, int count) {
  while (count > 2) {
    double least = 0;
    int i0 = -1, j0 = -1, k0 = -1;
    // Finds the flattest of all triples; the first one seeds the search.
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        for (int k = j + 1; k < count; ++k) {
          const double spread = NonCollinearity(template_points[i], template_points[j], template_points[k]);
          if (i0 < 0 || spread < least) least = spread, i0 = i, j0 = j, k0 = k;
        }
    if (least > form_collinearity) break;

    // The middle point is the one that does not end the longest side.
    const double dij = PointDistance(template_points[i0], template_points[j0]);
    const double dik = PointDistance(template_points[i0], template_points[k0]);
    const double djk = PointDistance(template_points[j0], template_points[k0]);
    // With distances ij 10, ik 6 and jk 4, the first test picks i, and the second corrects it to
    // k, the point opposite the longest side.
    int middle = j0;
    if (dik < djk || dik < dij) middle = i0;
    if (!(dij < djk || dij < dik)) middle = k0;

    int nearest = -1;
    double nearest_distance = 0;
    // The partner is sought among all points, not just the triple.
    for (int p = 0; p < count; ++p) {
      if (p == middle) continue;
      const double distance = PointDistance(template_points[middle], template_points[p]);
      if (nearest < 0 || distance < nearest_distance) nearest = p, nearest_distance = distance;
    }
    const auto midpoint = [](const CTPoint& a, const CTPoint& b) { return CTPoint((a.x + b.x) / 2, (a.y + b.y) / 2); };
    // The midpoints are written before the erasing, which shifts the indexes behind `nearest`.
    template_points[middle] = midpoint(template_points[middle], template_points[nearest]);
    page_points[middle] = midpoint(page_points[middle], page_points[nearest]);
    template_points.erase(template_points.begin() + nearest);
    page_points.erase(page_points.begin() + nearest);
    --count;
  }
  return count;
}

// Multiplies separate terms for shape, scale, turn and residual, so one poor term pulls the whole
// rating down. An undistorted, unturned transform with no residual gets 1 before the single-anchor
// penalty. `relaxed` removes the free allowances for scale and turn.
TransformRating TransformQuality(const FitPage& page, const CTransform& transform, const CFormTemplate& tmpl,
                                 int point_count, bool relaxed, double residual) {
  TransformRating rating;
  const Exponents exponents = page.cameraImage ? kCameraExponents : kRigidExponents;
  const RECT box = TestBox(tmpl, page.size);
  const auto map = [&](double x, double y) { return transform.XY2UV(CTPoint(x, y)); };

  // The mapped corners in the order top left, top right, bottom left, bottom right.
  const CTPoint q1 = map(box.left, box.top), q2 = map(box.right, box.top);
  const CTPoint q3 = map(box.left, box.bottom), q4 = map(box.right, box.bottom);
  const CTVector top = VectorBetween(q2, q1), bottom = VectorBetween(q4, q3);
  const CTVector left = VectorBetween(q3, q1), right = VectorBetween(q4, q2);
  const double sides = std::pow(
      Ratio(VectorLength(top), VectorLength(bottom)) * Ratio(VectorLength(left), VectorLength(right)), exponents.side);
  // A right angle gives 1. A cosine of 0.1 at all four corners gives 0.656, which becomes about
  // 0.28 on a rigid page and 0.81 on a camera page.
  const double corners = std::pow((1 - std::abs(Cosine(top, left))) * (1 - std::abs(Cosine(top, right))) *
                                      (1 - std::abs(Cosine(bottom, left))) * (1 - std::abs(Cosine(bottom, right))),
                                  exponents.angle);

  const double* m = transform.GetMatrix();
  // Horizontal scale over vertical scale, stored as it is. For the rating it is folded below 1, so
  // 1.25 and 0.8 cost the same: 0.8 over 0.9, cubed, is about 0.70.
  rating.aspect = m[0] / m[4];
  double aspect = rating.aspect >= 1 ? 1 / rating.aspect : rating.aspect;
  if (!relaxed) aspect = std::min(1.0, aspect / kFreeAspect);
  const double aspect_term = std::pow(aspect, kAspectExponent);

  const int middle_x = (box.left + box.right) / 2, middle_y = (box.top + box.bottom) / 2;
  const CTPoint west(box.left, middle_y), east(box.right, middle_y), north(middle_x, box.top),
      south(middle_x, box.bottom);
  const CTVector across = VectorBetween(east, west), down = VectorBetween(south, north);
  const CTVector mapped_across = VectorBetween(map(east.x, east.y), map(west.x, west.y));
  const CTVector mapped_down = VectorBetween(map(south.x, south.y), map(north.x, north.y));
  double turn_h = 0, turn_v = 0;
  // The cosine forgives small turns and the sine does not: a turn with sine 0.1 costs next to
  // nothing here, but brings the horizontal term of the other branch down to 0.729. Absolute
  // values make a half turn look like none.
  if (!page.textualPdf && !relaxed && (page.curvatureDone || std::abs(page.slope) > kTurnedSlope || page.cameraImage)) {
    turn_h = TurnTerm(std::abs(Cosine(across, mapped_across)) / kFreeTurn);
    turn_v = TurnTerm(std::abs(Cosine(down, mapped_down)) / kFreeTurn);
  } else {
    turn_h = TurnTerm(1 - std::abs(Sine(across, mapped_across)));
    turn_v = TurnTerm((1 - std::abs(Sine(down, mapped_down))) / (relaxed ? 1.0 : kFreeTurn));
  }

  const double diagonal = PointDistance(CTPoint(box.left, box.top), CTPoint(box.right, box.bottom));
  // On a diagonal of 2000 a residual of 10 leaves 0.9, and 100 or more leaves nothing. An empty
  // box has no scale to measure by, so any residual gives 0.
  const double residual_term =
      diagonal > 0 ? std::max(0.0, 1 - kResidualWeight * residual / diagonal) : (residual > 0 ? 0.0 : 1.0);

  rating.quality = sides * corners * aspect_term * turn_h * turn_v * residual_term;
  // One pair can be met by a shift whatever its size, so the shift itself is rated: 400 on a page
  // diagonal of 1000 costs a tenth.
  if (point_count == 1) {
    const CTPoint shift = map(0, 0);
    const double page_diagonal_squared =
        static_cast<double>(page.size.cx) * page.size.cx + static_cast<double>(page.size.cy) * page.size.cy;
    if (page_diagonal_squared > 0)
      rating.quality *=
          1 - kSingleShiftPenalty * std::sqrt((shift.x * shift.x + shift.y * shift.y) / page_diagonal_squared);
  }
  rating.outside = ZonesLeavePage(tmpl, transform, page.size);
  return rating;
}

// On return `transform` holds the page part and `zone` the rest, with zone times transform equal
// to the transform passed in.
void SplitTransform(CTransform& transform, CTransform& zone, const CTPoint& page_point) {
  const double* m = transform.GetMatrix();
  CTransform scale;
  // If either axis shrinks, both scales are taken out of the page part: with 0.5 and 1.2 both
  // become 1, and the zone part takes them over.
  if (m[0] < 1 || m[4] < 1) {
    const double diagonal[8] = {m[0], 0, 0, 0, m[4], 0, 0, 0};
    scale.SetMatrix(diagonal);
  }
  const CTransform unscaled = Invert(scale) * transform;
  const CTPoint moved = unscaled.XY2UV(page_point);
  // Shifts the page part so that the given point stays where it was: if (200, 300) went to (150,
  // 280), the shift is (50, 20).
  const double back[8] = {1, 0, page_point.x - moved.x, 0, 1, page_point.y - moved.y, 0, 0};
  const CTransform fixed = CTransform(back) * unscaled;
  // Needs the original transform, so it must come before the assignment below.
  zone = transform * Invert(fixed);
  transform = fixed;
}

}  // namespace velmora
