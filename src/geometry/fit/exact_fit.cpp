// The maps that pass exactly through the one to four anchors stored in a CTransform.
#include <utility>

#include "geometry/fit/point_sets.h"
#include "geometry/transform/equations.h"
#include "geometry/transform/transform.h"

namespace velmora {
namespace {

struct AnchorPair {
  CTPoint object, image;
};

CTransform WithAnchors(std::initializer_list<AnchorPair> pairs) {
  CTransform transform;
  for (const AnchorPair& pair : pairs) {
    transform.xy[transform.nAnchors] = pair.object;
    transform.uv[transform.nAnchors++] = pair.image;
  }
  return transform;
}

void SwapAnchors(CTransform& transform, int first, int second) {
  std::swap(transform.xy[first], transform.xy[second]);
  std::swap(transform.uv[first], transform.uv[second]);
}

CTVector UnitDirection(const CTPoint& direction) { return CTVector{direction.x, direction.y}.Normalized(); }

}  // namespace

bool CTransform::SetAnchorCoords() {
  switch (nAnchors) {
    case 0: Init(); return true;
    case 1: return SetAnchorCoords1();
    case 2: return SetAnchorCoords2();
    case 3: return SetAnchorCoords3();
    case 4: return SetAnchorCoords4();
    default: return false;
  }
}

bool CTransform::SetAnchorCoords1() {
  Shift(uv[0].x - xy[0].x, uv[0].y - xy[0].y);
  nAnchors = 1;
  return true;
}

bool CTransform::SetAnchorCoords2() {
  if (xy[1].AtInfinity()) SwapAnchors(*this, 0, 1);
  if (xy[1].AtInfinity()) return false;
  if (xy[0].AtInfinity()) return SetAnchorCoords2v();
  if (VectorBetween(xy[1], xy[0]) == CTVector() || VectorBetween(uv[1], uv[0]) == CTVector()) {
    return SetAnchorCoords1();
  }

  nAnchors = 2;
  const double matrix[] = {xy[0].x, xy[0].y,  1, 0,  //
                           xy[1].x, xy[1].y,  1, 0,  //
                           xy[0].y, -xy[0].x, 0, 1,  //
                           xy[1].y, -xy[1].x, 0, 1};
  const double rhs[] = {uv[0].x, uv[1].x, uv[0].y, uv[1].y};
  double solution[4];
  if (!SolveLinear(4, matrix, rhs, solution)) return false;
  const auto [cosine, sine, dx, dy] = solution;
  return AcceptMatrix(*this, {cosine, sine, dx, -sine, cosine, dy, 0, 0});
}

// Shifts the ordinary anchor into place, turns the direction toward its image, and lets it vanish there.
bool CTransform::SetAnchorCoords2v() {
  CTransform shift, rotation, projection;
  const CTVector offset = VectorBetween(uv[1], xy[1]);
  shift.Shift(offset.x, offset.y);
  double cosine, sine;
  AngleBetween(&cosine, &sine, {xy[0].x, xy[0].y}, VectorBetween(uv[0], uv[1]));
  rotation.Rot2D(cosine, sine, uv[1]);
  if (!projection.Proj(uv[0], uv[1]) || !AcceptMatrix(*this, (projection * rotation * shift).a)) return false;
  nAnchors = 2;
  return true;
}

bool CTransform::SetAnchorCoords3() {
  nAnchors = 3;
  if (!xy[0].AtInfinity() && (xy[1].AtInfinity() || xy[2].AtInfinity())) {
    SwapAnchors(*this, 0, xy[1].AtInfinity() ? 1 : 2);
  }
  if (!xy[1].AtInfinity() && xy[2].AtInfinity()) SwapAnchors(*this, 1, 2);
  if (xy[2].AtInfinity()) return false;
  if (xy[1].AtInfinity()) return SetAnchorCoords3v2();
  if (xy[0].AtInfinity()) return SetAnchorCoords3v1();
  if (Dimension(std::span(xy).first(3)) < 2 || Dimension(std::span(uv).first(3)) < 2) return false;

  const double matrix[] = {xy[0].x, xy[0].y, 1, xy[1].x, xy[1].y, 1, xy[2].x, xy[2].y, 1};
  const double us[] = {uv[0].x, uv[1].x, uv[2].x}, vs[] = {uv[0].y, uv[1].y, uv[2].y};
  TransformMatrix affine = {};
  return SolveLinear(3, matrix, us, &affine[0]) && SolveLinear(3, matrix, vs, &affine[3]) &&
         AcceptMatrix(*this, affine);
}

bool CTransform::SetAnchorCoords3v1() {
  if (uv[0].AtInfinity()) {
    // A point one unit along the direction stands in for it, at the scale of the two ordinary pairs.
    const double scale = PointDistance(uv[2], uv[1]) / PointDistance(xy[2], xy[1]);
    const AnchorPair stand_in{xy[1] + UnitDirection(xy[0]), uv[1] + UnitDirection(uv[0]) * scale};
    CTransform affine = WithAnchors({stand_in, {xy[1], uv[1]}, {xy[2], uv[2]}});
    return affine.SetAnchorCoords3() && AcceptMatrix(*this, affine.a);
  }

  // First let the direction vanish where it should, then move the other two anchors into place around that point.
  const CTPoint middle((xy[1].x + xy[2].x) / 2, (xy[1].y + xy[2].y) / 2);
  CTransform vanishing = WithAnchors({{xy[0], uv[0]}, {middle, middle}});
  if (!vanishing.SetAnchorCoords2v()) return false;
  CTransform placing = WithAnchors({{uv[0], uv[0]}, {vanishing.XY2UV(xy[1]), uv[1]}, {vanishing.XY2UV(xy[2]), uv[2]}});
  return placing.SetAnchorCoords3() && AcceptMatrix(*this, (placing * vanishing).a);
}

// At the ordinary anchor, the bisector of the two object directions maps to the bisector of their images.
bool CTransform::SetAnchorCoords3v2() {
  nAnchors = 3;
  const CTVector object0 = UnitDirection(xy[0]), object1 = UnitDirection(xy[1]);
  const CTVector image0 = VectorBetween(uv[0], uv[2]).Normalized();
  CTVector image1 = VectorBetween(uv[1], uv[2]).Normalized();
  if (CrossProduct(object0, object1) * CrossProduct(image0, image1) < 0) image1 = -image1;
  const CTVector bisector = object0 + object1;
  const double scale = 1 / VectorLength(bisector);
  return SolvePerspective(*this, TangentEquations(xy[2], uv[2], bisector * scale, (image0 + image1) * scale));
}

bool CTransform::SetAnchorCoords4() {
  nAnchors = 4;
  VanishingLines lines;
  if (!SolvePerspective(*this, PointEquations(xy[3], uv[3])) || !CalcOther(lines)) return false;
  // An anchor beyond a vanishing line would mean a page that passes through infinity.
  for (int slot = 1; slot < nAnchors; ++slot) {
    if (!CheckUV(uv[slot], lines) || !CheckXY(xy[slot], lines)) return false;
  }
  return true;
}

}  // namespace velmora
