// The builders of CTransform: rotations, scalings, shears, and perspectives given by vanishing points.
#include <algorithm>

#include "geometry/rect.h"
#include "geometry/transform/equations.h"
#include "geometry/transform/transform.h"

namespace velmora {
namespace {

constexpr double kHalfSqrt2 = 0.7071067811865475;

// The reciprocal of the focal length, in pixels, that is assumed for the camera.
constexpr double kInverseFocalLength = 0.0015931050234612378;

// How much of its length a step toward the vanishing point keeps when seen from the camera.
double Foreshortening(const CTPoint& vanishing_point, const CTPoint& centre) {
  // With distance d and focal length f this equals d / sqrt(d² + f²): close to 0 near the centre,
  // about 0.71 at d = f (some 628 pixels), and approaching 1 far away.
  return std::sin(std::atan(PointDistance(vanishing_point, centre) * kInverseFocalLength));
}

void SetForward(CTransform& transform, const TransformMatrix& matrix) { transform.SetMatrix(matrix.data()); }

// Slots must be filled in ascending order, since each call sets the anchor count to its own slot
// plus one.
void SetAnchorPair(CTransform& transform, int slot, const CTPoint& object, const CTPoint& image) {
  transform.xy[slot] = object;
  transform.uv[slot] = image;
  transform.nAnchors = slot + 1;
}

}  // namespace

// The constant terms are chosen so that `centre` maps to itself. A quarter turn (cosine 0, sine 1)
// about (10, 0) has the constants 10 and -10, which keeps (10, 0) in place and sends (11, 0) to
// (10, 1).
void CTransform::Rot2D(double cosine, double sine, CTPoint centre) {
  SetForward(*this, {cosine, -sine, centre.x - cosine * centre.x + sine * centre.y,  //
                     sine, cosine, centre.y - sine * centre.x - cosine * centre.y, 0, 0});
  nAnchors = 0;
}

void CTransform::Stretch(double sx, double sy, double cx, double cy) {
  SetForward(*this, {sx, 0, (1 - sx) * cx, 0, sy, (1 - sy) * cy, 0, 0});
  nAnchors = 0;
}

// One scale serves both axes, the smaller of the two ratios, so the result fits inside `to` and
// shares its centre. A 100 by 50 source in a 200 by 200 target gets scale 2 and fills rows 50 to
// 150. `from` needs a width and a height other than 0.
void CTransform::Stretch(const RECT& from, const RECT& to) {
  const double scale =
      std::min(static_cast<double>(Width(to)) / Width(from), static_cast<double>(Height(to)) / Height(from));
  const auto shift = [&](double from_low, double from_high, double to_low, double to_high) {
    return (to_low + to_high) * 0.5 - (from_low + from_high) * scale * 0.5;
  };
  SetForward(*this, {scale, 0, shift(from.left, from.right, to.left, to.right),  //
                     0, scale, shift(from.top, from.bottom, to.top, to.bottom), 0, 0});
}

void CTransform::Shift(double dx, double dy) {
  SetForward(*this, {1, 0, dx, 0, 1, dy, 0, 0});
  nAnchors = 0;
}

// Moves each row by k times its distance from row c, which itself stays put: with k = 0.5 and c =
// 10, row 14 moves by 2.
void CTransform::Nyirx(double k, double c) { SetForward(*this, {1, k, -k * c, 0, 1, 0, 0, 0}); }
void CTransform::Nyiry(double k, double c) { SetForward(*this, {1, 0, 0, k, 1, -k * c, 0, 0}); }

// A mirror is its own inverse, so the forward and the inverse coefficients take the same entry.
void CTransform::Mirrorx() {
  Init();
  a[0] = b[0] = -1;
}

void CTransform::Mirrory() {
  Init();
  a[4] = b[4] = -1;
}

// The object's x and y directions are sent to p and q, and c to itself. The anchors are written
// before solving, so a failed solve leaves them changed although the coefficients are not.
bool CTransform::Rot3D(CTPoint p, CTPoint q, CTPoint c) {
  if (c.AtInfinity()) return false;
  SetAnchorPair(*this, 0, CTPoint::Direction(1, 0), p);
  SetAnchorPair(*this, 1, CTPoint::Direction(0, 1), q);
  SetAnchorPair(*this, 2, c, c);

  // At c, a unit step along either object axis is a unit step in the image, and the page is not mirrored.
  const CTVector toward_p = VectorBetween(p, c).Normalized();
  CTVector toward_q = VectorBetween(q, c).Normalized();
  if (CrossProduct(toward_p, toward_q) < 0) toward_q = -toward_q;
  // The anchors already fix where each axis heads at c, but not how long its step is. This single
  // condition on the diagonal settles both lengths at 1, provided the two directions are not
  // parallel, and brings the equations to eight.
  const CTVector diagonal{kHalfSqrt2, kHalfSqrt2};
  if (!SolvePerspective(*this, TangentEquations(c, c, diagonal, (toward_p + toward_q) * kHalfSqrt2))) return false;

  // With the vanishing point on the left, the x axis would run leftward.
  if (!p.AtInfinity() && p.x < c.x) {
    CTransform half_turn;
    half_turn.Stretch(-1, c.x, c.y);
    Attach(*this * half_turn);
  }
  return true;
}

bool CTransform::Rot3DStretch(CTPoint p, CTPoint q, CTPoint c) {
  if (!Rot3D(p, q, c)) return false;
  const double along_x = Foreshortening(p, c), along_y = Foreshortening(q, c);
  const double mean = (along_x + along_y) * 0.5;
  CTransform correction;
  // Dividing by the mean changes the proportions while the two factors still average 1: 0.9 and
  // 0.6 have the mean 0.75 and become 1.2 and 0.8.
  correction.Stretch(along_x / mean, along_y / mean, c.x, c.y);
  *this = *this * correction;
  return true;
}

bool CTransform::Proj(CTPoint v, CTPoint c) {
  if (c.AtInfinity()) return false;
  if (v.AtInfinity()) {
    Init();
    return true;
  }
  const CTVector along = VectorBetween(v, c);
  const CTPoint across = CTPoint::Direction(along.y, -along.x);
  SetAnchorPair(*this, 0, CTPoint::Direction(along.x, along.y), v);
  SetAnchorPair(*this, 1, across, across);
  SetAnchorPair(*this, 2, c, c);
  // The sum of `along` and `across`, so (3, 4) and (4, -3) give (7, 1) before normalizing. Mapping
  // it to itself leaves steps at c unchanged in both directions.
  const CTVector diagonal = CTVector{along.x + along.y, along.y - along.x}.Normalized();
  return SolvePerspective(*this, TangentEquations(c, c, diagonal, diagonal));
}

bool CTransform::Rot3D(CTPoint v, CTPoint c) {
  if (!Proj(v, c)) return false;
  CTVector direction = VectorBetween(v, c).Normalized();
  // A line has two directions; taking the one that points right limits the turn to 90 degrees
  // either way.
  if (direction.x < 0) direction = -direction;
  CTransform rotation;
  rotation.Rot2D(direction.x, direction.y, c);
  Attach(*this * rotation);
  return true;
}

bool CTransform::Rot3D(CTPoint v, CTPoint c, CTPoint t1, CTPoint t2, CTPoint m1, CTPoint m2) {
  if (!Rot3D(v, c)) return false;
  const CTPoint from = UV2XY(m1), to = UV2XY(m2);
  CTransform shear;
  // Both slopes are columns per row. Their difference is the shear that gives the segment m1-m2,
  // once mapped back to the object, the slope of t1-t2: 0 wanted and 0.1 found makes k = -0.1.
  shear.Nyirx((t2.x - t1.x) / (t2.y - t1.y) - (to.x - from.x) / (to.y - from.y), c.y);
  return AcceptMatrix(*this, (*this * Invert(shear)).a);
}

}  // namespace velmora
