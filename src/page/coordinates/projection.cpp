// Between the original and the current image: the page's projective transform.
#include <optional>

#include "geometry/page_shape/point_maps.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/bitmap/rotation.h"
#include "imaging/skew/deskew_point.h"
#include "page/coordinates/truncate.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

// Eight coefficients, row by row, with a ninth taken as 1. Both results need the old x, so the new
// one waits in `u`. With {2, 0, 10, 0, 2, 20, 0, 0}, the point (3, 4) becomes (16, 28).
void MapForward(const double* m, double& x, double& y) {
  const double w = m[6] * x + m[7] * y + 1;
  const double u = (m[0] * x + m[1] * y + m[2]) / w;
  y = (m[3] * x + m[4] * y + m[5]) / w;
  x = u;
}

// Of the upper left 2 x 2 part only, which is also the constant term of the inverse's divisor.
double Determinant(const double* m) { return m[0] * m[4] - m[1] * m[3]; }

// Uses the adjugate instead of a true inverse, since its common factor cancels in the division by
// `w`. For the matrix {2, 0, 10, 0, 2, 20, 0, 0}, `w` is 4 and (16, 28) gives x = (2 * 16 - 20) /
// 4 = 3 and y = (2 * 28 - 40) / 4 = 4.
void MapBackward(const double* m, double& x, double& y) {
  const double w = (m[1] * m[6] - m[7] * m[0]) * y + (m[3] * m[7] - m[4] * m[6]) * x + Determinant(m);
  const double u = ((m[7] * m[2] - m[1]) * y + (m[4] - m[5] * m[7]) * x + (m[1] * m[5] - m[4] * m[2])) / w;
  y = ((m[0] - m[6] * m[2]) * y + (m[5] * m[6] - m[3]) * x + (m[3] * m[2] - m[0] * m[5])) / w;
  x = u;
}

// Through the page's straightenings too: each lies between its matrix before and after, and the page's matrix after
// the last one carries on from there. `matrix` is the page's.
class WarpedMapping {
 public:
  // Keeps a reference to the warps and a pointer to the matrix, so both must outlive the object.
  // The shapes are built once, at the same indices as the warps, and serve every point mapped.
  WarpedMapping(const std::vector<PageWarp>& warps, const double* matrix) : warps_(warps), matrix_(matrix) {
    shapes_.reserve(warps.size());
    for (const PageWarp& warp : warps) shapes_.emplace_back(*warp.correction->GetPSI());
  }

  // Between two straightenings the point goes back through the earlier one's `after` matrix and
  // forward through the next one's `before`, which accounts for changes of the matrix in between.
  // The list must not be empty, because the last warp is read after the loop.
  void Forward(double& x, double& y) {
    for (size_t i = 0; i < warps_.size(); ++i) {
      if (i > 0) MapBackward(warps_[i - 1].after.data(), x, y);
      MapForward(warps_[i].before.data(), x, y);
      const CTPoint straightened = shapes_[i].Straightened(warps_[i].correction->UV2XY(CTPoint(x, y)));
      x = straightened.x, y = straightened.y;
    }
    MapBackward(warps_.back().after.data(), x, y);
    MapForward(matrix_, x, y);
  }

  // Undoes Forward step by step, so a change to the order of one has to be mirrored in the other.
  // The index is tested before it is lowered, which lets the unsigned counter end at 0.
  void Backward(double& x, double& y) {
    MapBackward(matrix_, x, y);
    for (size_t i = warps_.size(); i-- > 0;) {
      MapForward(warps_[i].after.data(), x, y);
      const CTPoint curved = warps_[i].correction->XY2UV(shapes_[i].Curved(CTPoint(x, y)));
      x = curved.x, y = curved.y;
      MapBackward(warps_[i].before.data(), x, y);
    }
  }

 private:
  const std::vector<PageWarp>& warps_;
  const double* matrix_;
  std::vector<ShapePointMap> shapes_;
};

// The way from the original to the current image or back: a given matrix, or the page's own, which passes its
// straightenings when it has any.
class PageMapping {
 public:
  PageMapping(const PageMeasures& measures, const double* matrix, bool forward)
      : matrix_(matrix ? matrix : measures.matrix.data()), forward_(forward) {
    // A given matrix stands for the whole way, so the page's straightenings are left out then.
    if (!matrix && !measures.warps.empty()) warped_.emplace(measures.warps, matrix_);
  }

  void operator()(double& x, double& y) {
    if (warped_) {
      forward_ ? warped_->Forward(x, y) : warped_->Backward(x, y);
    } else {
      forward_ ? MapForward(matrix_, x, y) : MapBackward(matrix_, x, y);
    }
  }

  const double* Matrix() const { return matrix_; }

 private:
  const double* matrix_;
  bool forward_;
  std::optional<WarpedMapping> warped_;
};

// The matrix maps pixel numbers; with `centre`, the coordinates are those of pixel edges.
void Map(PageMapping& mapping, bool centre, double& x, double& y) {
  // Pixel number 3 has its centre at edge coordinate 3.5. Under a plain doubling, 3.5 is mapped as
  // 3 to 6 and returned as 6.5, whereas without `centre` it would become 7.
  const double shift = centre ? 0.5 : 0;
  x -= shift;
  y -= shift;
  mapping(x, y);
  x += shift;
  y += shift;
}

void MapPoints(PageMapping& mapping, bool centre, std::optional<SIZE> bounds, POINT* points, int count) {
  // A negative count is taken as no points; cast directly, it would become a huge length.
  for (POINT& point : std::span(points, static_cast<size_t>(std::max(count, 0)))) {
    double x = point.x;
    double y = point.y;
    Map(mapping, centre, x, y);
    point = {RoundCoordinate(x), RoundCoordinate(y)};
    // The last valid pixel is one less than the size: with a width of 100, x = 130 becomes 99. The
    // lower limit is applied last, so an empty size gives 0 and not -1.
    if (bounds)
      point = {std::max(0, std::min(point.x, bounds->cx - 1)), std::max(0, std::min(point.y, bounds->cy - 1))};
  }
}

// The box around the mapped corners.
template <class MapCorners>
RECERR MapRect(const RECT& in, RECT& out, MapCorners map) {
  // All four corners are needed because a turn or perspective can make any of them the outermost.
  // They are copied before `out` is cleared, so `in` and `out` may be the same object. `out` stays
  // empty when the mapping fails.
  POINT corners[] = {{in.left, in.top}, {in.right, in.top}, {in.right, in.bottom}, {in.left, in.bottom}};
  out = {};
  RETURN_IF_FAILED(map(corners, static_cast<int>(std::size(corners))));
  out = kInvertedRect;
  for (const POINT& corner : corners) out = BoundingBox(out, {corner.x, corner.y, corner.x, corner.y});
  return REC_OK;
}

// The corner of an image that a turn brings to the top left.
POINT CornerTurnedToOrigin(SIZE size, IMG_ROTATE turn) {
  // A clockwise quarter turn, for example, brings the bottom left pixel (0, cy - 1) to the top
  // left. Turns not listed leave the first pixel where it is.
  switch (turn) {
    case ROT_RIGHT:
    case ROT_DOWN_FLIPPED: return {0, size.cy - 1};
    case ROT_DOWN:
    case ROT_RIGHT_FLIPPED: return {size.cx - 1, size.cy - 1};
    case ROT_LEFT:
    case ROT_FLIPPED: return {size.cx - 1, 0};
    default: return {0, 0};
  }
}

// Compares without tolerance or rounding, so a shift by a fraction of a pixel already counts as a
// difference.
bool MapsExactly(const TransformMatrix& matrix, POINT from, POINT to) {
  double x = from.x;
  double y = from.y;
  MapForward(matrix.data(), x, y);
  return x == to.x && y == to.y;
}

}  // namespace

// Neither rounds nor clips, and takes no lock itself. The mapping is built anew for each call,
// with all shapes of the page's straightenings, so many points are better passed as an array.
void CPage::TransOr2Pre(const double* matrix, bool centre, double& x, double& y) const {
  PageMapping mapping(state_->measures, matrix, true);
  Map(mapping, centre, x, y);
}

void CPage::TransPre2Or(const double* matrix, bool centre, double& x, double& y) const {
  PageMapping mapping(state_->measures, matrix, false);
  Map(mapping, centre, x, y);
}

RECERR CPage::TransOr2Pre(POINT* points, int count, const double* matrix, const SIZE* bounds, bool clip,
                          bool centre) const {
  const PageLock lock(*this);
  const CImage* current = state_->images[II_CURRENT];
  // A current image is required even when no clipping is asked for.
  if (!current) return SetError(API_INTERNAL_ERR);
  std::optional<SIZE> limit;
  if (clip) limit = bounds ? *bounds : current->GetSize();
  PageMapping mapping(state_->measures, matrix, true);
  MapPoints(mapping, centre, limit, points, count);
  return REC_OK;
}

RECERR CPage::TransPre2Or(POINT* points, int count, const double* matrix, const SIZE* bounds, bool clip,
                          bool centre) const {
  const PageLock lock(*this);
  PageMapping mapping(state_->measures, matrix, false);
  // Checked before any point is changed, since going backward divides by a value built on this
  // determinant.
  if (Determinant(mapping.Matrix()) == 0) return API_PARAMETER_ERR;
  std::optional<SIZE> limit;
  if (clip) limit = bounds ? *bounds : GetOriginalSize();
  MapPoints(mapping, centre, limit, points, count);
  return REC_OK;
}

RECERR CPage::TransOr2Ocr(POINT* points, int count) const {
  const PageLock lock(*this);
  constexpr size_t kAffineCoefficients = 6;
  TransformMatrix matrix = state_->measures.matrix;
  // Scaling only the two numerator rows, not the divisor, multiplies both results by the rate.
  // With a row {1, 0, 10} and rate 1.5, x = 4 gives 1.5 * 4 + 15 = 21, the same as (4 + 10) * 1.5,
  // and the point is rounded only once.
  for (double& coefficient : std::span(matrix).first<kAffineCoefficients>()) coefficient *= GetEnhRatePre2Ocr();
  // Passing a matrix would skip the straightenings, so the page's own mapping is used here and the
  // rate applied to its unrounded result.
  if (!state_->measures.warps.empty()) {
    PageMapping mapping(state_->measures, nullptr, true);
    for (POINT& point : std::span(points, static_cast<size_t>(std::max(count, 0)))) {
      double x = point.x, y = point.y;
      mapping(x, y);
      point = {RoundCoordinate(x * GetEnhRatePre2Ocr()), RoundCoordinate(y * GetEnhRatePre2Ocr())};
    }
  } else if (matrix != kIdentityMatrix) {
    PageMapping mapping(state_->measures, matrix.data(), true);
    MapPoints(mapping, false, std::nullopt, points, count);
  }
  return REC_OK;
}

RECERR CPage::TransOr2Pre(const RECT& in, RECT& out) const {
  return MapRect(in, out, [this](POINT* corners, int count) { return TransOr2Pre(corners, count); });
}

RECERR CPage::TransPre2Or(const RECT& in, RECT& out) const {
  return MapRect(in, out, [this](POINT* corners, int count) { return TransPre2Or(corners, count); });
}

RECERR CPage::TransOr2Ocr(const RECT& in, RECT& out) const {
  return MapRect(in, out, [this](POINT* corners, int count) { return TransOr2Ocr(corners, count); });
}

// Sizes follow the fax correction and the quarter turn alone.
RECERR CPage::TransOr2Pre(const SIZE& in, SIZE& out) const {
  const PageLock lock(*this);
  // The height is doubled before the turn, while it is still the height of the original.
  // TransPre2Or goes the other way round: it turns first and then halves.
  out = Turned({in.cx, GetFaxCorrection() ? TruncateCoordinate(2.0 * in.cy) : in.cy}, GetRotation());
  return REC_OK;
}

RECERR CPage::TransPre2Or(const SIZE& in, SIZE& out) const {
  const PageLock lock(*this);
  out = Turned(in, GetRotation());
  if (GetFaxCorrection()) out.cy /= 2;
  return REC_OK;
}

bool CPage::NeedTransfrom(IMAGEINDEX a, IMAGEINDEX b) const {
  // The black-and-white image shares the coordinates of the OCR image, so the two count as one.
  if ((a == II_BW ? II_OCR : a) == (b == II_BW ? II_OCR : b)) return false;
  const PageLock lock(*this);
  if ((a == II_ORIGINAL || b == II_ORIGINAL) && state_->measures.matrix != kIdentityMatrix) return true;
  return GetEnhRatePre2Ocr() != 1.0f;
}

void CPage::AdjustTransformMatrix(const double* further) {
  const PageLock lock(*this);
  // The second operand acts first, so `further` applies to the result of what the page has gone
  // through already.
  state_->measures.matrix = ComposeMatrices(further, GetTransformMatrix());
  OnPageChanged();
}

// The page's present matrix is recorded as the one after the straightening, so it must already
// include the correction when this is called. `before` must supply as many coefficients as a
// TransformMatrix holds.
void CPage::AddWarp(const CTransform& correction, const double* before) {
  const PageLock lock(*this);
  PageWarp warp{std::make_shared<const CTransform>(correction), {}, state_->measures.matrix};
  std::copy_n(before, warp.before.size(), warp.before.begin());
  state_->measures.warps.push_back(std::move(warp));
  OnPageChanged();
}

// Points into the page's state, so a later AdjustTransformMatrix changes what the caller sees
// through it.
double* CPage::GetTransformMatrix() const { return state_->measures.matrix.data(); }

TrInfo CPage::GetTransfromInfo() const {
  const PageLock lock(*this);
  const SIZE stored = Turned(GetOriginalSize(), GetOrientation());
  // From the image as stored to the current one: the orientation's turn first, then the page's
  // matrix.
  const TransformMatrix whole =
      ComposeMatrices(GetTransformMatrix(), MakeRotateMatrix(stored, GetOrientation()).data());
  if (whole[6] != 0 || whole[7] != 0) return TrInfo::kProjective;
  // A coordinate that depends on both x and y means a slant or a free rotation. What passes this
  // test can only scale, shift, flip or turn by quarters.
  const bool mixes_axes = (whole[0] != 0 || whole[4] != 0) && (whole[1] != 0 || whole[3] != 0);
  if (mixes_axes) return TrInfo::kAffine;
  if (whole == kIdentityMatrix) return TrInfo::kSame;

  const IMG_ROTATE turn = GetDataStreamRotation(true);
  if (!IsDefiniteTurn(turn)) return TrInfo::kUnrelated;
  const CImage* current = state_->images[II_CURRENT];
  const POINT first = CornerTurnedToOrigin(stored, turn);
  // The corner opposite to `first`. For a stored 800 x 600 image turned right, `first` is (0, 599)
  // and `last` is (799, 0); they must land on (0, 0) and (599, 799) of a 600 x 800 current image.
  const POINT last = POINT{stored.cx - 1, stored.cy - 1} - first;
  const bool covers_current = current && MapsExactly(whole, first, {0, 0}) &&
                              MapsExactly(whole, last, {current->Width() - 1, current->Height() - 1});
  return covers_current ? TrInfo::kQuarterTurns : TrInfo::kAffine;
}

IMG_ROTATE CPage::GetDataStreamRotation(bool combine) const {
  const PageLock lock(*this);
  return combine ? CombineRotations(GetOrientation(), GetRotation()) : GetOrientation();
}

void CPage::DeskewLetters(const POINT* slope, int min_slope, SkewRotation rotation) {
  const PageLock lock(*this);
  if (state_->letters.Letters().empty()) return;
  const ImagePtr frame = DescribeBlackAndWhiteImage(*this);
  for (LETTER& letter : state_->letters.Letters()) {
    RECT box = RectOfSize({letter.width, letter.height}, {letter.left, letter.top});
    // A letter whose box is not changed keeps its fields as they are.
    if (!DeskewRect(&box, frame.get(), slope, min_slope, rotation)) continue;
    // A letter at the edge may leave the image, and its fields have no sign.
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    letter.left = static_cast<uint16_t>(box.left);
    letter.top = static_cast<uint16_t>(box.top);
    // Measured after the left and top edges were moved to 0, so the part outside is cut off: a box
    // from -3 to 10 gets width 10. One that lies wholly outside would have a negative width and
    // gets 0.
    letter.width = static_cast<uint16_t>(std::max(Width(box), 0));
    letter.height = static_cast<uint16_t>(std::max(Height(box), 0));
  }
}

}  // namespace velmora
