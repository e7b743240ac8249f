// The vertical of the page from the strokes of its text blocks, with the whole-page gradient model as the fall-back,
// kept within the shear that a photographed page can show.
#include <cmath>

#include "imaging/dewarp/gradient_model.h"
#include "imaging/dewarp/strokes.h"
#include "imaging/dewarp/text_model.h"
#include "imaging/dewarp/tunables.h"

namespace velmora {
namespace {

constexpr double kFarVanishingPoint = 2500;
enum GradientUse { kNever = 0, kFallBack = 1, kAlways = 2 };

}  // namespace

RECERR FindVerticalModel(Cimg3d* m) {
  RETURN_IF_FAILED(FindVerticalDirection(m));
  const bool usable =
      m->noResult == 0 && !m->vvp.AtInfinity() && VectorLength(VectorBetween(m->vvp, m->center)) >= kFarVanishingPoint;
  const bool runs = usable ? img_3d_gradient == kAlways : img_3d_gradient != kNever;
  if (!runs) return REC_OK;
  CTVector dir = m->hvp.x == 0 && m->hvp.y == 0 ? CTVector{0, 0} : VectorBetween(m->hvp, m->center);
  CTPoint h = m->hvp;
  bool hvp_found = false;
  const CTPoint by_strokes = m->vvp;
  const int strokes_found_nothing = m->noResult;
  if (!GradientModel({static_cast<float>(dir.x), static_cast<float>(dir.y)}, m->srcImage, &m->vvp, &h, &hvp_found))
    return REC_OK;
  // The edges of a flat page's ragged text can seem to converge to the gradients as to the strokes; a vanishing point
  // that the text lines do not confirm leaves the verticals as the strokes found them.
  if (!m->vvp.AtInfinity() && !LinesShowForeshortening(*m, m->vvp)) {
    m->vvp = by_strokes;
    m->noResult = strokes_found_nothing;
    return REC_OK;
  }
  CTVector v = VectorBetween(m->vvp, m->center);
  const double length = VectorLength(v);
  v.Normalize();
  dir.Normalize();
  double shear;
  if (hvp_found) {
    const CTVector u = VectorBetween(h, m->center).Normalized();
    shear = std::abs(DotProduct(u, v));
    m->hvp = h;
  } else {
    shear = std::abs(DotProduct(dir, v));
  }
  if (length > kFarVanishingPoint || shear > img_3d_grad_minshear) {
    if (shear < img_3d_grad_maxshear)
      m->noResult = 0;
    else
      m->vvp = CTPoint::Direction(m->hvp.y, -m->hvp.x);
  }
  return REC_OK;
}

}  // namespace velmora
