// A projective map as a bare array of eight coefficients:
//   (x, y) -> ((m0·x + m1·y + m2) / d, (m3·x + m4·y + m5) / d)  with  d = m6·x + m7·y + 1.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "geometry/transform/plane.h"

namespace velmora {

using TransformMatrix = std::array<double, 8>;

constexpr TransformMatrix kIdentityMatrix = {1, 0, 0, 0, 1, 0, 0, 0};

// Nothing when m0·m4 - m1·m3 is exactly 0.
std::optional<TransformMatrix> InverseMatrix(const double* m);

// The map that applies t first, then s.
TransformMatrix ComposeMatrices(const double* s, const double* t);

// A direction maps to its vanishing point, and a point of the vanishing line to a direction.
inline CTPoint MapPoint(const double* m, const CTPoint& p) {
  const double w = p.AtInfinity() ? 0 : 1;
  const double u = m[0] * p.x + m[1] * p.y + m[2] * w;
  const double v = m[3] * p.x + m[4] * p.y + m[5] * w;
  const double denominator = m[6] * p.x + m[7] * p.y + w;
  return denominator == 0 ? CTPoint::Direction(u, v) : CTPoint(u / denominator, v / denominator);
}

inline void XY2UV(const double* m, const CTPoint* p, CTPoint* out) { *out = MapPoint(m, *p); }
// Through the inverse of m, or the identity when it has none.
void UV2XY(const double* m, const CTPoint* p, CTPoint* out);

// Writes the map that carries the points `from` onto the points `to`, as far as CTransform::SetAnchorCoords finds one.
void SetAnchorCoords(std::span<const CTPoint> to, std::span<const CTPoint> from, double* out);

// Where the upward direction at the centre of an image points after a mapping.
enum class MappedDirection { kUnknown = 0, kUp = 1, kRight = 2, kDown = 3, kLeft = 4 };
MappedDirection MapUpDirection(const double* m, SIZE image_size);

}  // namespace velmora
