// Linear conditions on the eight coefficients of a projective map.
#pragma once

#include <array>

#include "geometry/transform/transform.h"

namespace velmora {

struct Equation {
  TransformMatrix row;
  double rhs;
};

struct EquationPair {
  Equation u, v;
};

// The map sends xy to uv; either may be a direction.
EquationPair PointEquations(const CTPoint& xy, const CTPoint& uv);

// At the point xy, whose image is uv, the map's derivative along `object_step` is `image_step`.
EquationPair TangentEquations(const CTPoint& xy, const CTPoint& uv, const CTVector& object_step,
                              const CTVector& image_step);

// Gives the transform the map through its first three anchors that also meets a fourth condition. False, with the
// coefficients unchanged, when there is no such map or it has no inverse.
bool SolvePerspective(CTransform& transform, const EquationPair& fourth);

// Takes a solved matrix if it is finite and has a finite inverse.
bool AcceptMatrix(CTransform& transform, const TransformMatrix& matrix);

}  // namespace velmora
