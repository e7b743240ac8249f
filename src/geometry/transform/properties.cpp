// What can be read off a finished CTransform: its vanishing lines, derivatives, and the tilt behind its perspective.
#include <algorithm>

#include "geometry/transform/numeric.h"
#include "geometry/transform/transform.h"
#include "geometry/transform/transform_pars.h"

namespace velmora {
namespace {

double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }
double Degrees(double radians) { return radians * 180 / kRoundedPi; }
// Rereads a direction as the place with the same numbers, so that adding a vector moves it.
CTPoint Ordinary(const CTPoint& p) { return {p.x, p.y}; }
CTVector DirectionOf(const CTLine& line) { return {-line.b, line.a}; }

// The line of the points whose denominator under m vanishes.
CTLine VanishingLine(const TransformMatrix& m) { return CTLine{m[6], m[7], -1}.Normalized(); }

// A point on the line itself fails, and with side 0 every ordinary point does.
bool IsOnSide(const CTPoint& p, const CTLine& line, double side) {
  return p.AtInfinity() || side * LineDistance(p, line) > 0;
}

// A pair with a direction on either side is passed over; when no pair is left, the origin stands
// in.
CTPoint FirstOrdinaryAnchor(const CTransform& transform) {
  for (int slot = 0; slot < std::min<int>(transform.nAnchors, transform.xy.size()); ++slot) {
    if (!transform.xy[slot].AtInfinity() && !transform.uv[slot].AtInfinity()) return transform.xy[slot];
  }
  return {};
}

// The forward map's Jacobian at a point, applied to `step`.
CTVector ImageStep(const CTransform& transform, const CTPoint& at, const CTVector& step) {
  // The quotient rule: with u = N / D, du/dx is (a[0] - a[6]·u) / D. If a is the identity but for
  // a[6] = 0.001, x = 1000 gives D = 2 and u = 500, so a unit step in x moves u by (1 - 0.5) / 2 =
  // 0.25.
  const TransformMatrix& a = transform.a;
  const double denominator = a[6] * at.x + a[7] * at.y + 1;
  double u, v;
  transform.XY2UV(at.x, at.y, u, v);
  return {step.x * (a[0] - a[6] * u) / denominator + step.y * (a[1] - a[7] * u) / denominator,
          step.x * (a[3] - a[6] * v) / denominator + step.y * (a[4] - a[7] * v) / denominator};
}

// An affine map is a tilt seen from afar: it shortens one principal axis by the cosine of the angle.
Perspective AffinePerspective(const CTransform& transform, const CTPoint& centre) {
  const TransformMatrix& a = transform.a;
  // These terms come from the linear part of a times its transpose, whose eigenvectors are the
  // principal axes in the image. The halved arctangent stays within 45 degrees of the u axis, so
  // it may find the longer axis or the shorter one.
  const double spread = a[0] * a[0] + a[1] * a[1] - a[3] * a[3] - a[4] * a[4];
  const double axis_angle = spread == 0 ? 0 : 0.5 * std::atan(2 * (a[0] * a[3] + a[1] * a[4]) / spread);
  const double sine = std::sin(axis_angle), cosine = std::cos(axis_angle);

  Perspective result;
  result.l2 = {sine, -cosine, sine * centre.x - cosine * centre.y};
  result.l4 = {cosine, sine, cosine * centre.x + sine * centre.y};
  result.l1 = transform.Line2XY(result.l2).Normalized();
  result.l3 = transform.Line2XY(result.l4).Normalized();
  // Over a list, minmax returns values; given two arguments it would return references to
  // temporaries already gone. Scales of 1 and 0.5 give the ratio 0.5 and the angle acos(0.5) = 60
  // degrees.
  const auto [smaller, larger] = std::minmax({VectorLength(ImageStep(transform, centre, DirectionOf(result.l1))),
                                              VectorLength(ImageStep(transform, centre, DirectionOf(result.l3)))});
  result.ratio = smaller;
  result.angle = Degrees(std::acos(smaller / larger));
  return result;
}

// The tilt shows in how the scale along the vanishing line changes between two image points that lie to either side of
// `origin`'s image. Nothing when one of them is on the vanishing line.
std::optional<double> TiltAngle(const CTransform& transform, const VanishingLines& lines, const CTPoint& origin) {
  constexpr double kProbeDistance = 300;
  constexpr double kViewCosine = -0.24699901272275884, kViewSine = 0.9690157314068655;  // of 104.3 degrees

  const CTPoint middle = Ordinary(transform.XY2UV(origin));
  // This is the unit normal of the image's vanishing line, stretched to the probe distance and
  // pointing to where the denominator of b grows.
  const CTVector across = CTVector{lines.direction_uv.y, -lines.direction_uv.x} * kProbeDistance;
  const CTPoint first = transform.UV2XY(middle + across), second = transform.UV2XY(middle - across);
  if (first.AtInfinity() || second.AtInfinity()) return std::nullopt;

  const auto scale_at = [&](const CTPoint& p) {
    // The step is parallel to the image's vanishing line, so its projection is its signed length.
    return DotProduct(ImageStep(transform, p, lines.direction_xy), lines.direction_uv);
  };
  // Equal scales give 0. Scales of 1.2 and 0.8 give atan(0.969·0.4 / (-0.247·2)), about -38.1
  // degrees, returned as 38.1. Reversing direction_xy would flip both scales and leave the
  // quotient alone.
  const double near = scale_at(first), far = scale_at(second);
  const double tilt = Degrees(std::atan(kViewSine * (near - far) / (kViewCosine * (near + far))));
  // The value is positive when far exceeds near in size; that counts as 90.
  return tilt > 0 ? 90 : -tilt;
}

Perspective ProjectivePerspective(const CTransform& transform, const CTPoint& centre) {
  const TransformMatrix &a = transform.a, &b = transform.b;
  VanishingLines lines;
  transform.CalcOther(lines);
  // CalcOther returns before setting this when its image point lies on the vanishing line. Its
  // result can be ignored here because only the directions are used.
  lines.direction_xy = DirectionOf(VanishingLine(a));

  // These values stay when b has no perspective terms, or when TiltAngle finds a probe on the
  // vanishing line.
  Perspective result{.angle = 90, .ratio = 1};
  double offset = 0;
  CTPoint origin;
  if (const double norm_b = b[6] * b[6] + b[7] * b[7]; norm_b != 0) {
    // b sends the image direction (b[6], b[7]), square to the image's vanishing line, to an object
    // point; offset is a[7]·x - a[6]·y at that point. So l1 passes through it, and the image l2
    // runs in that very direction.
    offset = (b[6] * (a[7] * b[0] - a[6] * b[3]) + b[7] * (a[7] * b[1] - a[6] * b[4])) / norm_b;
    const double scale = std::sqrt(norm_b) / VectorLength({a[6], a[7]});
    const double matrix[] = {a[7], a[6], -a[6], a[7]};
    const double rhs[] = {scale * (a[0] * a[4] - a[1] * a[3]) - 1, offset};
    double solution[2];
    SolveLinear(2, matrix, rhs, solution);
    origin = {solution[0], solution[1]};
    if (const std::optional<double> angle = TiltAngle(transform, lines, origin)) {
      result.angle = *angle;
      result.ratio = VectorLength(ImageStep(transform, transform.UV2XY(centre), lines.direction_xy));
    }
  }
  result.l1 = {a[7], -a[6], offset};
  result.l3 = {a[6], a[7], a[6] * origin.x + a[7] * origin.y};
  result.l2 = transform.Line2UV(result.l1);
  result.l4 = transform.Line2UV(result.l3);
  return result;
}

// Writes the ends and the state alone, so the viewer_ fields keep their contents from one GetPars
// call to the next.
void DrawSegment(ParsSegment& segment, const CTPoint& middle, const CTVector& half, bool marked) {
  segment.x1 = SaturateToInt(middle.x - half.x);
  segment.y1 = SaturateToInt(middle.y - half.y);
  segment.x2 = SaturateToInt(middle.x + half.x);
  segment.y2 = SaturateToInt(middle.y + half.y);
  segment.state = marked ? ParsSegment::kMarked : ParsSegment::kDrawn;
}

// Fills two groups: parallel segments along `along`, spaced along `across`, and the tangents of their images.
void DrawFamily(const CTransform& transform, const CTPoint& centre, const CTVector& across, const CTVector& along,
                ParsSegment* segments) {
  constexpr double kSpacing = 200, kHalfLength = 1000;
  constexpr int kCount = TransformPars::kSegmentsPerGroup, kMiddle = kCount / 2;
  const CTVector half = along * kHalfLength;
  for (int i = 0; i < kCount; ++i) {
    // The offsets run from -800 to 800, with the marked segment at 0. A centre at infinity is not
    // moved by the addition, and all the segments then coincide.
    const CTPoint p = Ordinary(centre + across * (kSpacing * (i - kMiddle)));
    DrawSegment(segments[i], p, half, i == kMiddle);
    DrawSegment(segments[kCount + i], transform.XY2UV(p), ImageStep(transform, p, half), i == kMiddle);
  }
}

}  // namespace

// An affine map leaves the lines and directions as they came in. A false from the image test does
// the same to those of the object, so they must not be read then.
bool CTransform::CalcOther(VanishingLines& lines, const CTPoint* reference) const {
  lines.side_xy = lines.side_uv = 1;
  lines.projective = b[6] != 0 || b[7] != 0;
  if (!lines.projective) return true;

  const CTPoint object = reference ? Ordinary(*reference) : FirstOrdinaryAnchor(*this);
  lines.line_uv = VanishingLine(b);
  lines.direction_uv = DirectionOf(lines.line_uv);
  lines.side_uv = Sign(LineDistance(XY2UV(object), lines.line_uv));
  if (lines.side_uv == 0) return false;

  lines.line_xy = VanishingLine(a);
  lines.direction_xy = DirectionOf(lines.line_xy);
  lines.side_xy = Sign(LineDistance(object, lines.line_xy));
  return lines.side_xy != 0;
}

bool CTransform::CheckUV(const CTPoint& p, const VanishingLines& lines) {
  return !lines.projective || IsOnSide(p, lines.line_uv, lines.side_uv);
}

bool CTransform::CheckXY(const CTPoint& p, const VanishingLines& lines) {
  return !lines.projective || IsOnSide(p, lines.line_xy, lines.side_xy);
}

void CTransform::Deriv(double x, double y, double dx, double dy, double& du, double& dv) const {
  const CTVector step = ImageStep(*this, {x, y}, CTVector{dx, dy}.Normalized());
  du = step.x;
  dv = step.y;
}

RowTransform CTransform::LineTransform(double y, double side, const CTLine& line) const {
  RowTransform row;
  // With a[6] = 0 the denominator is the same for the whole row and is divided out in advance,
  // even if a[7] is not 0.
  row.projective = a[6] != 0;
  const double row_denominator = a[7] * y + 1;
  const double divisor = row.projective ? a[6] : row_denominator;
  row.u0 = (a[1] * y + a[2]) / divisor;
  row.u1 = a[0] / divisor;
  row.v0 = (a[4] * y + a[5]) / divisor;
  row.v1 = a[3] / divisor;
  if (!row.projective) return row;

  // A column well to the right of the pole tells which half of the row is the wanted one.
  constexpr double kProbeColumns = 1024;
  // Dividing above and below by a[6] leaves x + pole as the denominator: a[6] = 0.001 and a[7] = 0
  // give a pole of 1000, which cuts the row at column -1000.
  row.pole = row_denominator / a[6];
  // Here x + pole equals kProbeColumns, hence the divisor below. In the example x is 24; if its
  // image lies on the wanted side, x_min becomes -1000, otherwise x_max does.
  const double x = kProbeColumns - row.pole;
  const CTPoint probe((row.u0 + row.u1 * x) / kProbeColumns, (row.v0 + row.v1 * x) / kProbeColumns);
  (IsOnSide(probe, line, side) ? row.x_min : row.x_max) = SaturateToInt(-row.pole);
  return row;
}

Perspective CTransform::CalcPars(int width, int height) const {
  const CTPoint centre(POINT{width / 2, height / 2});
  // Is2D tests for exact zeros, so even the slightest perspective term takes the projective
  // branch.
  return Is2D() ? AffinePerspective(*this, centre) : ProjectivePerspective(*this, centre);
}

void CTransform::GetAngle(int width, int height, double& angle, double& ratio) const {
  const Perspective perspective = CalcPars(width, height);
  angle = perspective.angle;
  ratio = perspective.ratio;
}

TransformPars* CTransform::GetPars(int width, int height) const {
  static TransformPars picture;
  const Perspective perspective = CalcPars(width, height);
  picture.angle = perspective.angle;
  picture.ratio = perspective.ratio;
  picture.count = TransformPars::kSegmentsPerGroup;

  const CTVector normal1 = CTVector{perspective.l1.a, perspective.l1.b}.Normalized();
  const CTVector normal3 = CTVector{perspective.l3.a, perspective.l3.b}.Normalized();
  const CTPoint centre = Intersection(perspective.l2, perspective.l4);
  DrawFamily(*this, centre, normal1, normal3, picture.segments);
  // The second family swaps the two normals and starts at segment 18, behind the first family's
  // nine segments and their nine images.
  DrawFamily(*this, centre, normal3, normal1, picture.segments + 2 * TransformPars::kSegmentsPerGroup);
  return &picture;
}

}  // namespace velmora
