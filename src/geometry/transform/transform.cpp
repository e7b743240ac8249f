/*
 * Keeps the two matrices of a transform in step and carries points and lines through them.
 * SetMatrix stores a and has CalcB derive b from it. Points go through the matrix of their own
 * direction, but lines through the opposite one, because PullBack substitutes the map into the
 * line's equation.
 */
#include "geometry/transform/transform.h"

#include <algorithm>

#include "geometry/page_shape/page_shape.h"
#include "geometry/transform/numeric.h"

namespace velmora {
namespace {

// Halves go up for negative values too: -2.5 becomes -2.
POINT NearestPixel(double x, double y) {
  return {SaturateToInt(std::floor(x + 0.5)), SaturateToInt(std::floor(y + 0.5))};
}

// The line whose points m maps onto `line`.
CTLine PullBack(const TransformMatrix& m, const CTLine& line) {
  // The terms come from multiplying the substituted equation by the denominator. With u = x + 10,
  // the line u = 50 comes back as x = 40.
  return {line.a * m[0] + line.b * m[3] - line.c * m[6], line.a * m[1] + line.b * m[4] - line.c * m[7],
          line.c - line.a * m[2] - line.b * m[5]};
}

}  // namespace

// Defined here because unique_ptr needs the complete CPageShapeInfo to delete it, and the header
// only declares that class.
CTransform::ShapeHolder::ShapeHolder() = default;
CTransform::ShapeHolder::ShapeHolder(ShapeHolder&& other) noexcept = default;
CTransform::ShapeHolder::~ShapeHolder() = default;

CTransform::ShapeHolder::ShapeHolder(const ShapeHolder& other)
    : model(other.model ? std::make_unique<CPageShapeInfo>(*other.model) : nullptr) {}

CTransform::ShapeHolder& CTransform::ShapeHolder::operator=(ShapeHolder other) noexcept {
  model = std::move(other.model);
  return *this;
}

void CTransform::Init() {
  a = b = kIdentityMatrix;
  nAnchors = 0;
  psi_.model.reset();
}

void CTransform::SetPSI(std::unique_ptr<CPageShapeInfo> model) { psi_.model = std::move(model); }

void CTransform::SetMatrix(const double* matrix) {
  // The source may be a itself, edited in place; then only b is refreshed.
  if (matrix != a.data()) std::copy_n(matrix, a.size(), a.begin());
  CalcB();
}

bool CTransform::CalcB() {
  const std::optional<TransformMatrix> inverse = InverseMatrix(a.data());
  if (inverse) b = *inverse;
  return inverse.has_value();
}

void CTransform::Object2Image(POINT* p) const {
  double u, v;
  XY2UV(p->x, p->y, u, v);
  *p = NearestPixel(u, v);
}

void CTransform::Image2Object(POINT* p) const {
  double x, y;
  UV2XY(p->x, p->y, x, y);
  *p = NearestPixel(x, y);
}

CTLine CTransform::Line2XY(const CTLine& line) const { return PullBack(a, line); }
CTLine CTransform::Line2UV(const CTLine& line) const { return PullBack(b, line); }

CTransform operator*(const CTransform& s, const CTransform& t) {
  return CTransform(ComposeMatrices(s.GetMatrix(), t.GetMatrix()).data());
}

// Nothing is recomputed, so b must already match a.
CTransform Invert(const CTransform& t) {
  CTransform inverse;
  inverse.a = t.b;
  inverse.b = t.a;
  return inverse;
}

}  // namespace velmora
