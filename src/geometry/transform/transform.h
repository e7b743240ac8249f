// The projective map between object coordinates XY (a form template, the corrected page) and image coordinates UV (the
// page as it was scanned), kept in both directions.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "geometry/transform/matrix.h"
#include "geometry/transform/plane.h"

namespace velmora {

class CPageShapeInfo;
struct TransformPars;

// Where a projective map goes through infinity in each plane, and the side of that line on which the page lies.
struct VanishingLines {
  bool projective = false;  // false: an affine map, which has no such lines
  CTLine line_xy, line_uv;  // normalised
  CTVector direction_xy, direction_uv;
  double side_xy = 1, side_uv = 1;  // the sign of LineDistance on the page's side
};

// The forward map along one object row: u = (u0 + u1·x) / (x + pole), v likewise; an affine row does not divide.
struct RowTransform {
  bool projective = false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0, pole = 0;
  int x_min = std::numeric_limits<int>::min();  // the columns on the wanted side of the pole
  int x_max = std::numeric_limits<int>::max();
};

// How a page was tilted to give a perspective.
struct Perspective {
  double angle = 0;  // degrees; 0 for a similarity
  double ratio = 1;  // the scale along the axis of the tilt
  CTLine l1, l3;     // two principal lines in the object
  CTLine l2, l4;     // their images
};

class CTransform {
 public:
  using Points = std::span<const CTPoint>;
  using Pixels = std::span<const POINT>;

  // The most general map that a least-squares fit may choose.
  enum ModelLimit { kShift = 1, kSimilarity = 2, kAffine = 3, kProjective = 4 };

  TransformMatrix a = kIdentityMatrix;  // XY to UV
  TransformMatrix b = kIdentityMatrix;  // UV to XY
  int nAnchors = 0;                     // the pairs in use among the slots below
  std::array<CTPoint, 4> xy, uv;
  std::array<int, 4> anchorIndex = {};  // where each pair stood in the arrays that it was chosen from

  CTransform() = default;
  explicit CTransform(const double* matrix) { SetMatrix(matrix); }

  // Back to the identity without anchors in use and without a page shape.
  void Init();

  // The model of a curved page, or null. A copy of the transform gets a copy of the model.
  CPageShapeInfo* GetPSI() const { return psi_.model.get(); }
  void SetPSI(std::unique_ptr<CPageShapeInfo> model);

  // ---- Coefficients ----

  const double* GetMatrix() const { return a.data(); }
  // When the matrix cannot be inverted, b keeps its old values; so too after the simple builders.
  void SetMatrix(const double* matrix);
  bool CalcB();
  // Takes over the coefficients and nothing else.
  void Attach(const CTransform& other) { a = other.a, b = other.b; }

  bool IsIdentity() const { return a == kIdentityMatrix; }
  bool IsParallel() const { return Is2D() && a[1] == 0 && a[3] == 0; }
  bool Is2D() const { return a[6] == 0 && a[7] == 0; }
  bool Is2D(double epsilon) const { return std::abs(a[6]) < epsilon && std::abs(a[7]) < epsilon; }

  // ---- Mapping ----

  // Not finite on the vanishing line.
  void XY2UV(double x, double y, double& u, double& v) const { Map(a, x, y, u, v); }
  void UV2XY(double u, double v, double& x, double& y) const { Map(b, u, v, x, y); }
  CTPoint XY2UV(const CTPoint& p) const { return MapPoint(a.data(), p); }
  CTPoint UV2XY(const CTPoint& p) const { return MapPoint(b.data(), p); }
  // Rounded to the nearest pixel, halves upward.
  void Object2Image(POINT* p) const;
  void Image2Object(POINT* p) const;

  // The linear part of a, and of b.
  CTVector Vect2XY(const CTVector& v) const { return {a[0] * v.x + a[1] * v.y, a[3] * v.x + a[4] * v.y}; }
  CTVector Vect2UV(const CTVector& v) const { return {b[0] * v.x + b[1] * v.y, b[3] * v.x + b[4] * v.y}; }
  // An image line in the object, and an object line in the image; not normalised.
  CTLine Line2XY(const CTLine& line) const;
  CTLine Line2UV(const CTLine& line) const;

  // ---- Builders: each replaces the map; compose with operator* ----

  void Rot2D(double cosine, double sine, CTPoint centre);
  void Stretch(double sx, double sy, double cx, double cy);
  void Stretch(double scale, double cx, double cy) { Stretch(scale, scale, cx, cy); }
  // Fits one rectangle into the other, centred and undistorted.
  void Stretch(const RECT& from, const RECT& to);
  void Shift(double dx, double dy);
  // The shears u = x + k·(y - c) and v = y + k·(x - c).
  void Nyirx(double k, double c);
  void Nyiry(double k, double c);
  void Mirrorx();
  void Mirrory();

  // Perspectives with the fixed point c. After false the transform is of no use.
  // The object's x axis vanishes toward p and its y axis toward q.
  bool Rot3D(CTPoint p, CTPoint q, CTPoint c);
  // The same with the foreshortening of both axes corrected.
  bool Rot3DStretch(CTPoint p, CTPoint q, CTPoint c);
  // One vanishing point; lines across the direction to it stay parallel.
  bool Proj(CTPoint v, CTPoint c);
  // Proj, turned so that the object's x axis vanishes toward v.
  bool Rot3D(CTPoint v, CTPoint c);
  // The same, sheared so that the image segment m1-m2 becomes parallel to t1-t2 in the object.
  bool Rot3D(CTPoint v, CTPoint c, CTPoint t1, CTPoint t2, CTPoint m1, CTPoint m2);

  // ---- Fitting to anchor pairs: object[i] is seen at image[i]; both spans are equally long ----

  // Least squares with the most general model that the limit and the points allow; failing that, an exact map through
  // up to four well-placed pairs. When no pair is of use the result is true, with the identity.
  bool SetAnchorCoords(int model_limit, Points object, Points image);
  bool SetAnchorCoords(int model_limit, Pixels object, Pixels image);
  bool SetAnchorCoords(Points object, Points image) { return SetAnchorCoords(kProjective, object, image); }
  bool SetAnchorCoords(Pixels object, Pixels image) { return SetAnchorCoords(kProjective, object, image); }

  // Least squares alone: the model chosen as above, or a similarity, an affine map, a projective map.
  bool SetAnchorCoordsM(Points object, Points image, int model_limit);
  bool SetAnchorCoordsM2(Points object, Points image);
  bool SetAnchorCoordsM3(Points object, Points image);
  bool SetAnchorCoordsM4(Points object, Points image);

  // Robust against outliers: takes the three pairs whose map is closest to a similarity, and refits on all pairs that
  // it explains. `triple` (three indexes) and `quality` (0 to 1) may be null.
  bool SetAnchorCoordsR(Points object, Points image, int* triple, double* quality);

  // The exact map through the stored anchors, by nAnchors: identity, shift, similarity, affine, projective. The solvers
  // with a "v" take object anchors that are directions; the others reorder the slots to hand over to them.
  bool SetAnchorCoords();
  bool SetAnchorCoords1();
  bool SetAnchorCoords2();
  bool SetAnchorCoords2v();
  bool SetAnchorCoords3();
  bool SetAnchorCoords3v1();
  bool SetAnchorCoords3v2();
  bool SetAnchorCoords4();

  // Store the best pairs in the slots and return how many of them to use; Choose gives up beyond 216 pairs.
  int Choose(Points object, Points image);
  int Choose0(Points object, Points image);
  // Brings the indexes to use to the front of `order`, and returns their number.
  static int Choose1(Points object, Points image, std::span<int> order);

  // A scale and a shift along each axis. False, with the transform unchanged, when the object points do not spread.
  // Exactly through two pairs.
  bool SetAnchorCoords2s(const CTPoint* object, const CTPoint* image);
  bool SetAnchorCoords2s(POINT object0, POINT image0, POINT object1, POINT image1);
  // Through the two pairs that explain the others best.
  bool SetAnchorCoords2(Pixels object, Pixels image);
  // Least squares along each axis; the other coefficients are kept.
  bool SetAnchorCoordsShiftAndScale(Points object, Points image);
  // Least squares of the inverse map; an axis with little spread borrows the scale of the other. Never fails.
  bool SetAnchorCoordsP(Points object, Points image);

  // ---- Derived properties ----

  // The page's side is that of the object point `reference`; without one, of the first ordinary anchor or the origin.
  // False when that point lies on a vanishing line.
  bool CalcOther(VanishingLines& lines, const CTPoint* reference = nullptr) const;
  // Whether an image point, or an object point, lies on the page's side.
  static bool CheckUV(const CTPoint& p, const VanishingLines& lines);
  static bool CheckXY(const CTPoint& p, const VanishingLines& lines);

  // The derivative of the forward map at (x, y) along the direction (dx, dy), per unit of length.
  void Deriv(double x, double y, double dx, double dy, double& du, double& dv) const;
  // The row y, bounded to the columns whose images lie on the side `side` of the image line `line`.
  RowTransform LineTransform(double y, double side, const CTLine& line) const;

  // For an image of the given size, about its centre.
  Perspective CalcPars(int width, int height) const;
  void GetAngle(int width, int height, double& angle, double& ratio) const;
  // A picture of the perspective, in the one block of the process: callers take turns, and copy what they keep.
  TransformPars* GetPars(int width, int height) const;

 private:
  // Owns the page-shape model and copies it deeply.
  struct ShapeHolder {
    ShapeHolder();
    ShapeHolder(const ShapeHolder& other);
    ShapeHolder(ShapeHolder&& other) noexcept;
    ShapeHolder& operator=(ShapeHolder other) noexcept;
    ~ShapeHolder();
    std::unique_ptr<CPageShapeInfo> model;
  };

  static void Map(const TransformMatrix& m, double x, double y, double& u, double& v) {
    const double denominator = m[6] * x + m[7] * y + 1;
    u = (m[0] * x + m[1] * y + m[2]) / denominator;
    v = (m[3] * x + m[4] * y + m[5]) / denominator;
  }

  ShapeHolder psi_;
};

// Applies t first, then s. Like Invert, it carries over neither anchors nor a page shape.
CTransform operator*(const CTransform& s, const CTransform& t);
CTransform Invert(const CTransform& t);

// The most general model that object points can carry: 1 one point, 2 a line, 3 a triangle, 4 four points with no
// three on a line; 0 without points or with one at infinity.
int AnchorRank(std::span<const CTPoint> object);

// Reorders four pairs (and their indexes, unless null) so that the well-spread ones come first; returns 4, 3 or 2.
int SortAnchors4(CTPoint* object, CTPoint* image, int* indexes);

}  // namespace velmora
