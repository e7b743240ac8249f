/*
 * Works on projective maps held as eight coefficients, with the ninth implied to be 1. Inverting
 * and composing therefore both end with a division that brings the last element back to 1. The
 * remaining functions build on these maps to move points, fit anchors and tell which way an image
 * ends up facing.
 */
#include "geometry/transform/matrix.h"

#include <algorithm>

#include "geometry/transform/transform.h"

namespace velmora {

// Divides the adjugate by its own last element, not by the full determinant. When that element is
// 0, the inverse cannot be written with a final 1. For x -> 2x + 6, y -> 2y, d is 4 and the first
// row becomes 0.5, 0, -3.
std::optional<TransformMatrix> InverseMatrix(const double* m) {
  const double d = m[0] * m[4] - m[1] * m[3];
  if (d == 0) return std::nullopt;
  return TransformMatrix{(m[4] - m[5] * m[7]) / d,        (m[2] * m[7] - m[1]) / d,
                         (m[1] * m[5] - m[2] * m[4]) / d, (m[5] * m[6] - m[3]) / d,
                         (m[0] - m[2] * m[6]) / d,        (m[2] * m[3] - m[0] * m[5]) / d,
                         (m[3] * m[7] - m[4] * m[6]) / d, (m[1] * m[6] - m[0] * m[7]) / d};
}

TransformMatrix ComposeMatrices(const double* s, const double* t) {
  const auto element = [](const double* m, int row, int column) {
    return row == 2 && column == 2 ? 1 : m[3 * row + column];
  };
  const auto product = [&](int row, int column) {
    return element(s, row, 0) * element(t, 0, column) + element(s, row, 1) * element(t, 1, column) +
           element(s, row, 2) * element(t, 2, column);
  };
  // With s[6] = 0.01 and t[2] = 100, and the other products 0, this is 2, and the whole matrix is
  // halved.
  const double scale = product(2, 2);
  TransformMatrix result;
  for (int i = 0; i < std::ssize(result); ++i) result[i] = product(i / 3, i % 3) / scale;
  return result;
}

void UV2XY(const double* m, const CTPoint* p, CTPoint* out) {
  *out = MapPoint(InverseMatrix(m).value_or(kIdentityMatrix).data(), *p);
}

void SetAnchorCoords(std::span<const CTPoint> to, std::span<const CTPoint> from, double* out) {
  CTransform transform;
  transform.SetAnchorCoords(to, from);
  // The target points went in as the object side, so the inverse is the map that leads from `from`
  // to `to`.
  std::ranges::copy(transform.b, out);
}

MappedDirection MapUpDirection(const double* m, SIZE image_size) {
  const POINT middle{image_size.cx / 2, image_size.cy / 2};
  const CTPoint centre = MapPoint(m, CTPoint(middle));
  const CTPoint above = MapPoint(m, CTPoint(middle.x, middle.y - 1));
  const CTVector up{above.x - centre.x, above.y - centre.y};
  // Rows grow downward, so an unturned image gives a negative y and kUp. An exact diagonal is
  // decided by its vertical part.
  if (std::abs(up.x) > std::abs(up.y)) return up.x > 0 ? MappedDirection::kRight : MappedDirection::kLeft;
  return up.y > 0 ? MappedDirection::kDown : MappedDirection::kUp;
}

}  // namespace velmora
