/*
 * Finds long straight sides that run roughly across the text lines and stores them as strokes of
 * the page record. MakeStrokeImage reduces the page and smears it across the text direction, so
 * that letters of neighbouring lines grow together. CollectStrokes then traces each component of
 * such an image, and the contour is smoothed, simplified to corners and filtered by angle. Only
 * after the tracing are the stroke ends carried into the rectified frame.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "image/components/segmentation.h"
#include "image/contour/object_at.h"
#include "image/image_error.h"
#include "imaging/dewarp/strokes.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kReduction = 4;
constexpr int kFewPasses = 3, kManyPasses = 11;
constexpr int kSmallUnit = 9, kLargeUnit = 58;
constexpr int kPeriod = 100;  // of the Bresenham walk between straight and diagonal smears
constexpr double kWindow = kPi / 8;
constexpr int kLeastSide = 7;
constexpr size_t kInitialCapacity = 333;
constexpr int kBorder = 13;
constexpr double kBorderAngle = 0.09;
constexpr int kThinStrokeUnits = 11;
constexpr int kPairLookAhead = 3;
constexpr double kCoarseTolerance = 8.0, kFineTolerance = 4.0;
constexpr size_t kStrokeGrowth = 100;

// The result is set when at least one pixel under the mask is set, so each filter pass widens
// black along the mask.
Table3x3 SmearTable(unsigned mask) {
  Table3x3 table = {};
  for (unsigned code = 0; code < table.size(); ++code) table[code] = (code & mask) != 0 ? 255 : 0;
  return table;
}

enum class WindowMode { kPlain = 0, kWrapLow = 1, kWrapHigh = 2 };

// In the wrapped modes lo and hi bound the gap that is refused, not the range that is kept. For a
// centre of -1.4 the gap runs from about -1.007 to 1.349.
struct StrokeWindow {
  double lo = 0, hi = 0;
  WindowMode mode = WindowMode::kPlain;
  bool Keeps(double a) const { return mode == WindowMode::kPlain ? lo <= a && a <= hi : !(lo < a && a < hi); }
};

struct StrokeWork {
  StrokeWindow window;
  const CImage* image = nullptr;
  std::vector<ChainCode> codes;
  std::vector<IMG3DVERTEX> vertices;
};

double Cross(int ax, int ay, int bx, int by) { return static_cast<double>(ax) * by - static_cast<double>(ay) * bx; }
double Dot(int ax, int ay, int bx, int by) { return static_cast<double>(ax) * bx + static_cast<double>(ay) * by; }
double Norm2(int x, int y) { return Dot(x, y, x, y); }

// Tests whether the squared sine exceeds tolerance / 16: 8 means 45 degrees, 4 means 30. The sine
// falls again beyond 90 degrees, so callers check the dot product too.
bool TurnsTooFar(int ax, int ay, int bx, int by, double tolerance) {
  const double cross = Cross(ax, ay, bx, by);
  return 16 * cross * cross > Norm2(ax, ay) * Norm2(bx, by) * tolerance;
}

int Length(int dx, int dy) { return static_cast<int>(std::sqrt(Norm2(dx, dy))); }

// False when the stroke array cannot grow.
bool AddSides(Cimg3d& m, std::span<const IMG3DVERTEX> corners, const StrokeWindow& window) {
  const int w = m.image->Width(), h = m.image->Height();
  const int unit = m.lineUnit;
  const int n = static_cast<int>(corners.size());
  for (int i = 0; i < n; ++i) {
    const IMG3DVERTEX& v = corners[static_cast<size_t>(i)];
    const int x0 = v.x, y0 = v.y, x1 = v.x + v.dx, y1 = v.y + v.dy;
    int ex = v.dx, ey = v.dy;
    // A side has no sense of direction, so opposite vectors must give one angle. After the flip
    // and the correction by pi, (10, -100) and (-10, 100) both give about -0.1 from the y axis.
    const bool flip = m.horizontal ? (ey < 0 || (ey == 0 && ex < 0)) : (ex < 0 || (ex == 0 && ey < 0));
    if (flip) ex = -ex, ey = -ey;
    double a = std::atan2(static_cast<double>(ex), static_cast<double>(ey));
    if (a > kPi / 2) a -= kPi;
    if (!window.Keeps(a)) continue;
    // Sides close to an image border and within about 5 degrees of its direction are taken for the
    // border itself and dropped.
    const auto near_side = [&](int x) { return (x < kBorder || x > w - kBorder) && std::abs(a) < kBorderAngle; };
    const auto near_top = [&](int y) {
      return (y < kBorder || y > h - kBorder) && std::abs(a) > kPi / 2 - kBorderAngle;
    };
    if (near_side(x0) || near_side(x1) || near_top(y0) || near_top(y1)) continue;
    const int length = Length(v.dx, v.dy);
    // A short side is dropped when one of the next three runs back beside it with nearly the same
    // length, as the two flanks of a thin stroke do. With unit 20 and length 100 the partner must
    // measure 81 to 119. Setting i to the partner also skips the sides between them.
    if (length < kThinStrokeUnits * unit) {
      int pair = -1;
      for (int k = i + 1; k <= i + kPairLookAhead && k < n; ++k) {
        const IMG3DVERTEX& s = corners[static_cast<size_t>(k)];
        const int end_k_x = s.x + s.dx, end_k_y = s.y + s.dy;
        if (Length(end_k_x - x0, end_k_y - y0) < unit + length && Length(s.x - x1, s.y - y1) < 2 * unit &&
            std::abs(Length(s.dx, s.dy) - length) < unit) {
          pair = k;
          break;
        }
      }
      if (pair >= 0) {
        i = pair;
        continue;
      }
    }
    try {
      if (m.strokes.size() == m.strokes.capacity()) m.strokes.reserve(m.strokes.size() + kStrokeGrowth);
      IMG3DSTROKE stroke;
      stroke.p0 = CTPoint(x0, y0);
      stroke.p1 = CTPoint(x1, y1);
      stroke.angle = a;
      m.strokes.push_back(stroke);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

// Returns 0 when memory or the contour fails, and 1 otherwise, also for components skipped as too
// small in both directions.
int CollectStroke(const ImageObject& object, Cimg3d& m, StrokeWork& work) {
  const RECT& box = object.box;
  if (box.right - box.left < kLeastSide && box.bottom - box.top < kLeastSide) return 1;
  try {
    if (work.codes.size() <= static_cast<size_t>(object.steps)) {
      work.codes.resize(static_cast<size_t>(object.steps) + 1);
      work.vertices.resize(work.codes.size());
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  int m4 = ImageContur(work.image, object.start, work.codes, &box);
  if (m4 < 1) return 0;

  // Four directions become eight: a turn to the left that follows a step makes it diagonal.
  std::vector<int> eight;
  eight.reserve(static_cast<size_t>(m4));
  if (m4 > 4) {
    int previous = static_cast<int>(work.codes[static_cast<size_t>(m4 - 1)]);
    for (int i = 0; i < m4; ++i) {
      const int k = static_cast<int>(work.codes[static_cast<size_t>(i)]);
      // d is the turn from the previous step: 0 is straight on, 3 is left. Going right (1) and
      // then up (0) gives code 1, the step (1, -1); right turns and reversals add no step.
      const int d = ((k - previous) % 4 + 4) % 4;
      if (d == 0)
        eight.push_back(2 * k);
      else if (d == 3)
        eight.push_back(2 * k + 1);
      previous = k;
    }
  } else {
    for (int i = 0; i < m4; ++i) eight.push_back(2 * static_cast<int>(work.codes[static_cast<size_t>(i)]));
  }
  const int n = static_cast<int>(eight.size());
  if (n == 0) return 1;
  if (work.vertices.size() < static_cast<size_t>(n)) work.vertices.resize(static_cast<size_t>(n));
  static constexpr std::array<int, 8> kDx = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::array<int, 8> kDy = {-1, -1, 0, 1, 1, 1, 0, -1};
  std::vector<IMG3DVERTEX>& v = work.vertices;
  int x = object.start.x, y = object.start.y;
  for (int i = 0; i < n; ++i) {
    v[static_cast<size_t>(i)].x = x, v[static_cast<size_t>(i)].y = y;
    x += kDx[static_cast<size_t>(eight[static_cast<size_t>(i)])];
    y += kDy[static_cast<size_t>(eight[static_cast<size_t>(i)])];
  }
  // Each side becomes the sum of four successive steps, centred on its vertex. That smooths the
  // staircase and, as four equals kReduction, also scales to full-size pixels. It needs the
  // unscaled positions, so the next loop must come after it.
  for (int i = 0; i < n; ++i) {
    const IMG3DVERTEX& a = v[static_cast<size_t>((i + 4) % n)];
    const IMG3DVERTEX& b = v[static_cast<size_t>(i)];
    v[static_cast<size_t>((i + 2) % n)].dx = a.x - b.x;
    v[static_cast<size_t>((i + 2) % n)].dy = a.y - b.y;
  }
  int qx = kReduction * object.start.x, qy = kReduction * object.start.y;
  for (int i = 0; i < n; ++i) {
    v[static_cast<size_t>(i)].x = qx, v[static_cast<size_t>(i)].y = qy;
    qx += v[static_cast<size_t>(i)].dx, qy += v[static_cast<size_t>(i)].dy;
  }
  const int m1 = SimplifyContour(v, n, kCoarseTolerance);
  const int m2 = SimplifyContour(v, m1, kFineTolerance);
  if (m2 < 1) return 1;
  return AddSides(m, std::span(v).first(static_cast<size_t>(m2)), work.window) ? 1 : 0;
}

}  // namespace

RECERR MakeStrokeImage(Cimg3d* m, CImage* out) {
  const SIZE reduced = {m->image->Width() / kReduction, m->image->Height() / kReduction};
  if (!out->GetImageArea(m->image, nullptr, &reduced, STRETCH_OR)) return GetImgErrorCode();
  const int unit = m->lineUnit;
  // The middle formula joins the fixed ends without a leap: unit 9 gives 4 passes, unit 57 gives
  // 10.
  const int passes = unit < kSmallUnit ? kFewPasses : unit < kLargeUnit ? (unit + 19) / 7 : kManyPasses;
  const int t = static_cast<int>(std::tan(m->angle) * 100);
  const bool upright = std::abs(m->angle) < kPi / 4;
  const Table3x3 straight = SmearTable(upright ? Window3x3::kTop | Window3x3::kCentre | Window3x3::kBottom
                                               : Window3x3::kLeft | Window3x3::kCentre | Window3x3::kRight);
  const Table3x3 diagonal =
      SmearTable(m->angle >= 0 ? Window3x3::kTopRight | Window3x3::kCentre | Window3x3::kBottomLeft
                               : Window3x3::kTopLeft | Window3x3::kCentre | Window3x3::kBottomRight);
  // The share of diagonal passes follows the slant. At an angle of 0.2, t is 20: two straight
  // passes, a diagonal one when 60 exceeds 50, then one diagonal in every five.
  const int step = upright ? std::abs(t) : kPeriod;
  const int period = upright ? kPeriod : std::abs(t);
  const int half = period >> 1;
  int accumulated = 0;
  for (int pass = 0; pass < passes; ++pass) {
    accumulated += step;
    if (accumulated <= half) {
      RETURN_IF_FAILED(ImgCustomFilt9(out, straight.data()));
    } else {
      RETURN_IF_FAILED(ImgCustomFilt9(out, diagonal.data()));
      accumulated -= period;
    }
  }
  return REC_OK;
}

RECERR CollectStrokes(Cimg3d* m, CImage* image) {
  // The perpendicular to the text, measured from the y axis; an angle of -1.8 gives -1.342 rather
  // than 1.8.
  m->vertAngle = m->angle < -kPi / 2 ? -kPi - m->angle : -m->angle;
  StrokeWork work;
  const double lo = m->vertAngle - kWindow, hi = m->vertAngle + kWindow;
  if (lo < -kPi / 2)
    work.window = {hi, lo + kPi, WindowMode::kWrapLow};
  else if (hi > kPi / 2)
    work.window = {hi - kPi, lo, WindowMode::kWrapHigh};
  else
    work.window = {lo, hi, WindowMode::kPlain};
  try {
    work.codes.resize(kInitialCapacity);
    work.vertices.resize(kInitialCapacity);
  } catch (const std::bad_alloc&) {
    return MEM_NOMEMORY_ERR;
  }
  work.image = image;
  const RECT whole = {0, 0, image->Width(), image->Height()};
  ImageSegmentation(image, &whole, [&](const ImageObject& object) { return CollectStroke(object, *m, work) != 0; });
  // Finding no stroke is a result, not an error, and is reported through noResult.
  if (m->strokes.empty()) {
    m->noResult = 1;
    return REC_OK;
  }
  m->strokes.shrink_to_fit();
  // Needs the page's transform to be set. The stroke's angle stays as measured in the analysis
  // image, while down refers to the rectified frame.
  for (IMG3DSTROKE& stroke : m->strokes) {
    stroke.p0 = m->transform->UV2XY(stroke.p0);
    stroke.p1 = m->transform->UV2XY(stroke.p1);
    stroke.down = stroke.p1.y > stroke.p0.y ? 1 : 0;
  }
  return REC_OK;
}

// Works in place: the corners are moved to the front, each with dx and dy to the next, and their
// number is returned.
int SimplifyContour(std::span<IMG3DVERTEX> v, int n, double tolerance) {
  if (n < 1) {
    if (!v.empty()) v[0].corner = 1;
    return 0;
  }
  const auto at = [&](int i) -> IMG3DVERTEX& { return v[static_cast<size_t>(i)]; };
  for (int i = 0; i < n; ++i) {
    IMG3DVERTEX& a = at(i);
    IMG3DVERTEX& b = at((i + 1) % n);
    // Opposite single-pixel steps cancel out. Moving b back keeps it at a's position plus a's
    // remaining step.
    if ((a.dx == -1 && b.dx == 1) || (a.dx == 1 && b.dx == -1)) {
      b.x -= a.dx;
      a.dx = b.dx = 0;
    } else if ((a.dy == -1 && b.dy == 1) || (a.dy == 1 && b.dy == -1)) {
      b.y -= a.dy;
      a.dy = b.dy = 0;
    }
  }
  for (int i = 0; i < n; ++i) at(i).corner = 0;

  // The walk should begin at a real corner, or a side running across the array's end would be
  // split. Without a sharp turn it begins at the last vertex.
  int start = n == 1 ? 0 : n - 1;
  {
    int ax = at(0).dx, ay = at(0).dy;
    for (int k = 1; k < n; ++k) {
      const IMG3DVERTEX& q = at(k);
      if (Norm2(ax, ay) == 0 || Dot(ax, ay, q.dx, q.dy) < 0 || TurnsTooFar(ax, ay, q.dx, q.dy, tolerance)) {
        start = k;
        break;
      }
      ax = q.dx, ay = q.dy;
    }
  }
  at(start).corner = 1;
  // (ax, ay) and (bx, by) are the outermost directions of the current side, and a new one is
  // tested against the far extreme. Slow bends therefore end too: at tolerance 4, steps of 12
  // degrees pass at 24 and break at 36.
  int ax = at(start).dx, ay = at(start).dy, bx = ax, by = ay;
  for (int step = 1; step <= n; ++step) {
    const int qi = (start + step) % n;
    if (qi == start) break;
    const IMG3DVERTEX& q = at(qi);
    bool ends =
        (Norm2(ax, ay) == 0 && Norm2(bx, by) == 0) || Dot(ax, ay, q.dx, q.dy) < 0 || Dot(bx, by, q.dx, q.dy) < 0;
    if (!ends) {
      const double xa = Cross(ax, ay, q.dx, q.dy), xb = Cross(bx, by, q.dx, q.dy);
      if (xa < 0) {
        if (TurnsTooFar(bx, by, q.dx, q.dy, tolerance))
          ends = true;
        else
          ax = q.dx, ay = q.dy;
      } else if (xb > 0) {
        if (TurnsTooFar(ax, ay, q.dx, q.dy, tolerance))
          ends = true;
        else
          bx = q.dx, by = q.dy;
      }
    }
    if (ends) {
      at(qi).corner = 1;
      ax = bx = q.dx, ay = by = q.dy;
    }
  }
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (at(i).corner) v[static_cast<size_t>(m++)] = at(i);
  }
  std::vector<std::pair<int, int>> positions;
  for (int k = 0; k < m; ++k) positions.emplace_back(at(k).x, at(k).y);
  // The modulus joins the last corner to the first, and a single corner gets a zero side.
  for (int k = 0; k < m; ++k) {
    at(k).dx = positions[static_cast<size_t>((k + 1) % m)].first - at(k).x;
    at(k).dy = positions[static_cast<size_t>((k + 1) % m)].second - at(k).y;
  }
  return m;
}

}  // namespace velmora
