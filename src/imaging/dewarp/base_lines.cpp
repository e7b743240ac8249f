/*
 * Finds the text lines of a 1-bit page from the outlines of its objects and turns the page
 * transform to undo the tilt or perspective that their slopes show. BaseLines runs a
 * CBaseLineModel, whose Build traces the outlines once, reduces them to hulls and calls Analyse up
 * to three times. Analyse maps the hull points through the current transform, fits a top and a
 * bottom segment to each object, links objects into lines, estimates the vanishing point and maps
 * the points back. The passes share the transform, the tolerances and the object flags, so their
 * order matters.
 */
#include "imaging/dewarp/base_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/tools/curve_fit.h"
#include "core/tools/sort.h"
#include "image/contour/object_at.h"
#include "image/image.h"

namespace velmora {
namespace {

// The parameters of the model are in pixels for objects of this height.
constexpr double kReferenceHeight = 30.0;
constexpr double kBandFraction = 0.1;  // of an object's height, for its top and bottom bands
// An edge no wider than this in x counts as steep by itself, so FitBand never divides by a dx of
// 0.
constexpr double kFlatEdgeDx = 0.1;
constexpr double kSteepEdgeSlope = 0.3;
constexpr int kHeightBins = 256;
constexpr double kLeastHistogramHeight = 8;
constexpr double kOverlapLimit = 4.0;  // a neighbour overlapping by this much is no next letter
constexpr int kLineAttempts = 3;
constexpr int kLeastLineObjects = 3;  // a line needs more objects than this
constexpr double kLeastLineHeight = 8.0;
constexpr double kLeastMergeWidth = 4.0;
constexpr int kInitialObjects = 1024;
constexpr double kLongSegment = 100;
constexpr int kColumns = 20;
constexpr int kColumnSeparation = 5;
constexpr int kLeastColumnSegments = 5;
constexpr double kNearVanishingDistance = 8000;
constexpr double kLeastSlopeOfSlopes = 1e-20;
constexpr double kLeastDistance = 0.01;
constexpr double kNearVanishingPoint2 = 25000000;  // 5000 pixels, squared

int CompareKeys(double a, double b) { return a < b ? -1 : 1; }

bool TopValid(const IMG3DOBJ& o) { return (o.flags & kTopFitFailed) == 0; }
bool BottomValid(const IMG3DOBJ& o) { return (o.flags & kBottomFitFailed) == 0; }

}  // namespace

// ---- Outlines ----

bool CBaseLineModel::TraceOutlines() {
  // On entry code_offset holds the contour length that Build put there, used as the room to
  // reserve. The one extra element keeps the shared buffer from being empty.
  size_t total = 1;
  for (const IMG3DOBJ& o : objects) total += static_cast<size_t>(std::max(0, o.code_offset));
  try {
    codes.assign(total, ChainCode::End);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t used = 0;
  for (IMG3DOBJ& o : objects) {
    // Each outline may use all of the buffer that is left. From here on code_offset is where the
    // object's codes start. A negative result counts as 0 codes, so the next object starts at the
    // same place: results of 50, -1 and 30 give the starts 0, 50 and 50.
    const int n = ImageContur(image, {o.x, o.y}, std::span(codes).subspan(used), clipRect);
    o.code_offset = static_cast<int>(used);
    o.code_count = std::max(0, n);
    used += static_cast<size_t>(o.code_count);
  }
  return true;
}

void CBaseLineModel::MapObject(IMG3DOBJ& o, const CTransform& map, bool keep_box) {
  // The limits start inverted, so an object without a chain gets a box of negative height when
  // keep_box is false, and the height test in FitObjects leaves it out.
  double min_x = kUnknown3D, max_x = -kUnknown3D, min_y = kUnknown3D, max_y = -kUnknown3D;
  for (int node = o.chain; node >= 0; node = points[node].next) {
    HullPoint& p = points[node];
    map.UV2XY(p.x, p.y, p.x, p.y);
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  if (keep_box) return;
  o.minX = min_x, o.maxX = max_x, o.minY = min_y, o.maxY = max_y;
}

void CBaseLineModel::MapAll(bool back) {
  if (back) {
    // Going back returns the points to image coordinates, so that the next pass can map them
    // through a changed transform without piling one mapping on another. The transform must
    // therefore stay the same between the two calls. The boxes are kept in the transformed
    // coordinates, where the segments also lie.
    const CTransform inverse = Invert(transform);
    for (IMG3DOBJ& o : objects) MapObject(o, inverse, true);
    return;
  }
  for (IMG3DOBJ& o : objects) {
    // Fit failures and links belong to a single pass, and CollectGroup would take an old link flag
    // for a visited mark.
    o.flags = 0;
    MapObject(o, transform, false);
  }
}

// ---- Band fits ----

bool CBaseLineModel::FitPolyline(const std::vector<HullPoint>& p, BandSegment& segment) const {
  // Least-squares line through the polyline as a continuous curve, so an edge weighs by its length
  // in x and not by its number of points. m1 and m2 are the integrals of x and x squared; sum_y
  // and sum_xy become those of y and xy. From (0, 0) to (2, 2), m1 is 2, m2 is 8/3 and d is 4/3,
  // which gives a = 1 and b = 0.
  const size_t n = p.size() - 1;
  const double x0 = p[0].x, y0 = p[0].y, xn = p[n].x, yn = p[n].y;
  const double length = xn - x0;
  const double m1 = (xn * xn - x0 * x0) / 2;
  const double m2 = (xn * xn * xn - x0 * x0 * x0) / 3;
  const double d = length * m2 - m1 * m1;
  // d grows as the fourth power of the length, so it is 0 when the polyline ends at the x where it
  // began.
  if (d == 0) return false;
  double sum_y = xn * yn - x0 * y0, sum_xy = 2 * xn * xn * yn - 2 * x0 * x0 * y0;
  for (size_t i = 1; i <= n; ++i) {
    const double area = p[i].x * p[i - 1].y - p[i - 1].x * p[i].y;
    sum_y += area;
    sum_xy += area * (p[i].x + p[i - 1].x);
  }
  sum_y /= 2;
  sum_xy /= 6;
  const double a = (length * sum_xy - m1 * sum_y) / d;
  const double b = (m2 * sum_y - m1 * sum_xy) / d;
  // A hull may be walked from right to left. The signs cancel in a and b, but the segment must run
  // from left to right, since GroupLines takes x0 as its start and x1 as its end.
  const double left = std::min(x0, xn), right = std::max(x0, xn);
  segment = {left, a * left + b, right, a * right + b};
  return true;
}

bool CBaseLineModel::FitBand(IMG3DOBJ& o, Band band) {
  if (o.chain < 0) return false;
  const std::vector<int> nodes = points.ChainNodes(o.chain);
  double y_min = kUnknown3D, y_max = -kUnknown3D;
  for (const int node : nodes) y_min = std::min(y_min, points[node].y), y_max = std::max(y_max, points[node].y);
  // The top is at the smaller y. For an object from y = 100 to 130 the depth is 3, so the top band
  // ends at 103 and the bottom band begins at 127.
  const double depth = (y_max - y_min) * kBandFraction;
  const double limit = band == Band::kTop ? y_min + depth : y_max - depth;
  const auto inside = [&](const HullPoint& p) { return band == Band::kTop ? p.y <= limit : p.y >= limit; };
  const CTLine band_line = {0, 1, limit};

  const size_t count = nodes.size();
  // The hull is a closed ring. Starting the walk at a node outside the band keeps the nodes inside
  // in one run; a start in the middle of the band would put the end of the run first. If no node
  // is outside, as for an object of no height, there is nothing to fit.
  size_t start = count;
  for (size_t i = 0; i < count; ++i) {
    if (!inside(points[nodes[i]])) {
      start = i;
      break;
    }
  }
  if (start == count) return false;

  // Cuts the hull edge that enters or leaves the band at the band's limit, so the chain begins and
  // ends on that line wherever the nodes of the hull happen to lie.
  const auto crossing = [&](const HullPoint& from, const HullPoint& to) {
    const CTPoint p = Intersection(Line(CTPoint(from.x, from.y), CTPoint(to.x, to.y)), band_line);
    return HullPoint{p.x, p.y, -1};
  };
  std::vector<HullPoint> chain;
  size_t last = count;
  for (size_t k = 1; k <= count; ++k) {
    const size_t i = (start + k) % count;
    const HullPoint& node = points[nodes[i]];
    if (!inside(node)) continue;
    if (chain.empty()) chain.push_back(crossing(points[nodes[(i + count - 1) % count]], node));
    chain.push_back(node);
    last = i;
  }
  if (last == count) return false;
  chain.push_back(crossing(points[nodes[last]], points[nodes[(last + 1) % count]]));

  // Steep edges at the start belong to the flanks of the object, and the first steep edge after a flat one ends the
  // band.
  const auto steep = [](const HullPoint& a, const HullPoint& b) {
    // An edge 10 wide that rises by 2 has a slope of 0.2 and is flat; one that rises by 4 is
    // steep.
    const double dx = b.x - a.x;
    return std::abs(dx) <= kFlatEdgeDx || std::abs((b.y - a.y) / dx) >= kSteepEdgeSlope;
  };
  size_t first = 0, end = chain.size();
  bool flat_seen = false;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    if (steep(chain[i], chain[i + 1])) {
      if (!flat_seen) {
        first = i + 1;
        continue;
      }
      end = i + 1;
      break;
    }
    flat_seen = true;
  }
  // Without a flat edge, as at a pointed top, the band has no segment and the caller flags the
  // failure. Once a flat edge is seen, at least its two ends remain, which FitPolyline needs.
  if (!flat_seen) return false;
  const std::vector<HullPoint> trimmed(chain.begin() + static_cast<ptrdiff_t>(first),
                                       chain.begin() + static_cast<ptrdiff_t>(end));
  return FitPolyline(trimmed, band == Band::kTop ? o.topSeg : o.bottomSeg);
}

void CBaseLineModel::FitObjects() {
  std::array<int, kHeightBins> histogram = {};
  for (IMG3DOBJ& o : objects) {
    if (!FitBand(o, Band::kTop)) o.flags |= kTopFitFailed;
    if (!FitBand(o, Band::kBottom)) o.flags |= kBottomFitFailed;
    const double h = o.maxY - o.minY;
    // Bins are whole pixels of height. Specks and objects too tall for the last bin have no say in
    // the letter height.
    if (h > kLeastHistogramHeight && h < kHeightBins) ++histogram[static_cast<size_t>(std::floor(h))];
  }
  int total = 0;
  for (const int c : histogram) total += c;
  if (total == 0) {
    letterHeight = 0;
    return;
  }
  // The letter height is the mean of the middle of the histogram, so a few headings or fragments
  // do not shift it. For the heights 10, 20, 20 and 30 a quarter is 1; the running count first
  // exceeds it at 20 from either end, and the result is 20.
  const int quarter = total / 4;
  int lo = 0, hi = kHeightBins - 1;
  for (int i = 0, running = 0; i < kHeightBins; ++i) {
    running += histogram[static_cast<size_t>(i)];
    if (running > quarter) {
      lo = i;
      break;
    }
  }
  for (int i = kHeightBins - 1, running = 0; i >= 0; --i) {
    running += histogram[static_cast<size_t>(i)];
    if (running > quarter) {
      hi = i;
      break;
    }
  }
  double moment = 0, count = 0;
  for (int i = lo; i <= hi; ++i)
    moment += i * histogram[static_cast<size_t>(i)], count += histogram[static_cast<size_t>(i)];
  letterHeight = count > 0 ? moment / count : 0;
}

void CBaseLineModel::ScaleParameters() {
  // The tolerances are only ever scaled up: a letter height of 60 gives a scale of 2, a vTol of 10
  // and a reach of 60. At 30 or less the values already in the model stay.
  if (letterHeight <= kReferenceHeight) return;
  scale = letterHeight / kReferenceHeight;
  vTol = 5 * scale;
  reach = 30 * scale;
  inlierTol = 3 * scale;
  chainTol = 3 * scale;
  fitTol = 4 * scale;
  stepTol = 5 * scale;
}

// ---- Grouping ----

void CBaseLineModel::CollectGroup(int r, int& head, int& tail) {
  // The link flags serve as the visited mark. Links are set in pairs, so an object reached over
  // one also has one, gets a flag when it is appended, and is not entered twice.
  const auto visited = [&](int i) {
    return (objects[static_cast<size_t>(i)].flags & (kTopLinked | kBottomLinked)) != 0;
  };
  while (r >= 0) {
    IMG3DOBJ& o = objects[static_cast<size_t>(r)];
    (head < 0 ? head : objects[static_cast<size_t>(tail)].next) = r;
    tail = r;
    o.next = -1;
    if (o.linkRightTop >= 0 || o.linkLeftTop >= 0) o.flags |= kTopLinked;
    if (o.linkRightBottom >= 0 || o.linkLeftBottom >= 0) o.flags |= kBottomLinked;
    if (o.linkRightTop >= 0 && !visited(o.linkRightTop)) {
      // The recursion may reach the right neighbour of the bottom band by another way, so that one
      // is tested for a visit only after this call.
      CollectGroup(o.linkRightTop, head, tail);
      if (o.linkRightBottom >= 0 && !visited(o.linkRightBottom)) CollectGroup(o.linkRightBottom, head, tail);
    } else if (o.linkRightBottom >= 0 && !visited(o.linkRightBottom)) {
      CollectGroup(o.linkRightBottom, head, tail);
    }
    if (o.linkLeftTop >= 0 && !visited(o.linkLeftTop)) CollectGroup(o.linkLeftTop, head, tail);
    const int left_bottom = o.linkLeftBottom;
    // The last of the four links is followed by the loop instead of a further call, which saves
    // stack depth.
    r = left_bottom >= 0 && !visited(left_bottom) ? left_bottom : -1;
  }
}

void CBaseLineModel::MergeOverlaps(int head) {
  // Needs the list in order of minX. An object takes in the followers that start left of the
  // limit, and the limit moves on as the right edge grows. For one from 0 to 20 the limit is 10; a
  // follower from 5 to 30 is absorbed and moves it to 20, so one that starts at 25 stays.
  for (int r = head; r >= 0; r = objects[static_cast<size_t>(r)].next) {
    IMG3DOBJ& o = objects[static_cast<size_t>(r)];
    int n = o.next;
    if (n < 0) return;
    double right = o.maxX;
    const double half_width = std::max(kLeastMergeWidth, o.maxX - o.minX) / 2;
    double limit = right - half_width;
    if (objects[static_cast<size_t>(n)].minX >= limit) continue;
    int highest = r, lowest = r;
    while (n >= 0 && objects[static_cast<size_t>(n)].minX < limit) {
      const IMG3DOBJ& absorbed = objects[static_cast<size_t>(n)];
      right = std::max(right, absorbed.maxX);
      limit = right - half_width;
      if (absorbed.minY < objects[static_cast<size_t>(highest)].minY) highest = n;
      if (absorbed.maxY > objects[static_cast<size_t>(lowest)].maxY) lowest = n;
      n = absorbed.next;
    }
    // Drops the absorbed objects from the line; they stay in the objects array.
    o.next = n;
    // The merged object takes its top from the highest part and its bottom from the lowest, as
    // with a dot above a stem, but only where that part's own fit succeeded.
    if (highest != r && TopValid(objects[static_cast<size_t>(highest)])) {
      o.topSeg = objects[static_cast<size_t>(highest)].topSeg;
      o.flags &= ~kTopFitFailed;
      o.minY = objects[static_cast<size_t>(highest)].minY;
      o.maxX = right;
    }
    if (lowest != r && BottomValid(objects[static_cast<size_t>(lowest)])) {
      o.bottomSeg = objects[static_cast<size_t>(lowest)].bottomSeg;
      o.flags &= ~kBottomFitFailed;
      o.maxY = objects[static_cast<size_t>(lowest)].maxY;
      o.maxX = right;
    }
  }
}

bool CBaseLineModel::GroupLines() {
  std::vector<int> order;
  try {
    order.resize(objects.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  for (IMG3DOBJ& o : objects) o.linkRightTop = o.linkLeftTop = o.linkRightBottom = o.linkLeftBottom = -1;
  const auto at = [&](int i) -> IMG3DOBJ& { return objects[static_cast<size_t>(i)]; };

  // Each object is linked to the nearest object on its right whose band line starts near where its own ends.
  const auto link_band = [&](Band band) {
    const bool top = band == Band::kTop;
    const auto seg = [&](int i) -> const BandSegment& { return top ? at(i).topSeg : at(i).bottomSeg; };
    const auto valid = [&](int i) { return top ? TopValid(at(i)) : BottomValid(at(i)); };
    // With the candidates in order of y0, the search below can stop at the first one that starts
    // too far down.
    QSort(order, [&](int a, int b) { return CompareKeys(seg(a).y0, seg(b).y0); });
    size_t window = 0;
    for (size_t ri = 0; ri < order.size() && window < order.size(); ++ri) {
      const int r = order[ri];
      if (!valid(r)) continue;
      double limit = at(r).maxX + reach;
      int best = -1;
      for (size_t ci = window; ci < order.size(); ++ci) {
        const int c = order[ci];
        if (!valid(c)) continue;
        if (seg(c).y0 < seg(r).y1 - vTol) {
          ++window;
          continue;
        }
        if (seg(c).y0 > seg(r).y1 + vTol) break;
        // Drawing the limit in to each better candidate leaves the nearest one: with r ending at
        // 100 and a reach of 30, of the starts 125 and 112 the second wins.
        if (c != r && seg(c).x0 >= seg(r).x1 && seg(c).x0 < limit) best = c, limit = seg(c).x0;
      }
      if (best < 0) continue;
      int& left_of_best = top ? at(best).linkLeftTop : at(best).linkLeftBottom;
      if (left_of_best >= 0) {
        const int other = left_of_best;
        // An object has one left neighbour for each band. The nearer claimant keeps the link, and
        // on equal distances the later one takes it. The loser's right link is cleared or never
        // set, so links stay mutual; it is not offered another neighbour.
        if (seg(best).x0 - seg(other).x1 < seg(best).x0 - seg(r).x1) continue;
        (top ? at(other).linkRightTop : at(other).linkRightBottom) = -1;
      }
      (top ? at(r).linkRightTop : at(r).linkRightBottom) = best;
      left_of_best = r;
    }
  };
  link_band(Band::kTop);
  link_band(Band::kBottom);

  for (size_t index = 0; index < objects.size(); ++index) {
    IMG3DOBJ& start = objects[index];
    if ((start.flags & (kTopLinked | kBottomLinked)) != 0) continue;
    if (start.linkRightTop < 0 && start.linkLeftTop < 0 && start.linkRightBottom < 0 && start.linkLeftBottom < 0)
      continue;
    int head = -1, tail = -1;
    CollectGroup(static_cast<int>(index), head, tail);
    at(tail).next = -1;
    std::vector<int> group;
    for (int i = head; i >= 0; i = at(i).next) group.push_back(i);
    QSort(group, [&](int a, int b) { return CompareKeys(at(a).minX, at(b).minX); });
    const int k = static_cast<int>(group.size());

    CLMS top_fit, bottom_fit;
    const auto add = [&](const IMG3DOBJ& o) {
      if (TopValid(o)) top_fit.Add(o.topSeg.MidX(), o.topSeg.MidY());
      if (BottomValid(o)) bottom_fit.Add(o.bottomSeg.MidX(), o.bottomSeg.MidY());
    };
    int seed = 0, accepted = 0;
    double top_a = 0, top_b = 0, bottom_a = 0, bottom_b = 0;
    bool top_ok = false, bottom_ok = false;
    // Each attempt grows the line from a seed towards the right and refits after each object that
    // joins. It stands once more than a third of the group has joined; if none gets there, the
    // fits and the count of the last attempt are used.
    for (int attempt = 0; attempt < kLineAttempts; ++attempt) {
      top_fit.Init(), bottom_fit.Init();
      add(at(group[static_cast<size_t>(seed)]));
      accepted = 0;
      int previous = seed;
      bool considered = false;
      for (int j = seed + 1; j < k; ++j) {
        considered = true;
        const IMG3DOBJ& c = at(group[static_cast<size_t>(j)]);
        const IMG3DOBJ& p = at(group[static_cast<size_t>(previous)]);
        top_ok = top_fit.Calc(top_a, top_b);
        bottom_ok = bottom_fit.Calc(bottom_a, bottom_b);
        // Here passed means passed over. An object is skipped if it overlaps the previous member
        // by 4 pixels or more, or if neither band agrees with that member or with the fit so far.
        // One agreement is enough, so a tall letter still joins by its bottom band. A fit that
        // cannot be computed yet has no say.
        bool passed = c.minX <= p.maxX - kOverlapLimit;
        if (!passed) {
          passed = std::abs(p.topSeg.y1 - c.topSeg.y0) > stepTol &&
                   std::abs(p.bottomSeg.y1 - c.bottomSeg.y0) > stepTol &&
                   (!top_ok || std::abs(top_a * c.topSeg.x0 + top_b - c.topSeg.y0) >= fitTol) &&
                   (!bottom_ok || std::abs(bottom_a * c.bottomSeg.x0 + bottom_b - c.bottomSeg.y0) >= fitTol);
        }
        if (passed) {
          // This holds only for the object right after the seed: if that one is skipped, it
          // becomes the seed of the next attempt.
          if (previous == seed) seed = j;
          continue;
        }
        add(c);
        if ((c.flags & kNoOutline) != kNoOutline) ++accepted;
        previous = j;
      }
      if (considered && accepted > k / 3) break;
    }
    // The seed is not in this count, so a line has at least five objects.
    if (accepted <= kLeastLineObjects) continue;

    // All of the group is chained again from left to right, including the objects that the fit
    // passed over, because MergeOverlaps relies on this order.
    for (size_t j = 0; j < group.size(); ++j) at(group[j]).next = j + 1 < group.size() ? group[j + 1] : -1;
    double height = 0;
    int measured = 0;
    for (const int i : group) {
      const IMG3DOBJ& o = at(i);
      if (!TopValid(o) || !BottomValid(o)) continue;
      // Adds twice the height of the object, so the limit of 8 below is met by a mean height of 4:
      // tops at 10 and bottoms at 15 add 10.
      height += o.bottomSeg.y0 + o.bottomSeg.y1 - o.topSeg.y0 - o.topSeg.y1;
      ++measured;
    }
    top_ok = top_fit.Calc(top_a, top_b);
    bottom_ok = bottom_fit.Calc(bottom_a, bottom_b);
    if (measured == 0 || height / measured < kLeastLineHeight || !top_ok || !bottom_ok) continue;
    const int first = group.front();
    at(first).flags |= kLineHead;
    // Merging comes before the loop below, since an absorbed part may supply a band that the
    // object lacks; only what is still missing is taken from the line's fit.
    MergeOverlaps(first);
    for (int i = first; i >= 0; i = at(i).next) {
      IMG3DOBJ& o = at(i);
      if (!TopValid(o)) {
        o.topSeg = {o.minX, top_a * o.minX + top_b, o.maxX, top_a * o.maxX + top_b};
        o.flags &= ~kTopFitFailed;
      }
      if (!BottomValid(o)) {
        o.bottomSeg = {o.minX, bottom_a * o.minX + bottom_b, o.maxX, bottom_a * o.maxX + bottom_b};
        o.flags &= ~kBottomFitFailed;
      }
    }
  }
  return true;
}

// ---- Vanishing point ----

int CBaseLineModel::VanishingPointAtColumn(double x, double& d, double& yv) const {
  CLMS fit;
  int count = 0;
  const auto consider = [&](const BandSegment& s) {
    if (s.x0 > x || x > s.x1 || s.x1 - s.x0 <= kLongSegment) return;
    const CTLine line = Line(CTPoint(s.x0, s.y0), CTPoint(s.x1, s.y1));
    // Lines through one point (X, Y) cross the column at x with a slope of (Y - y) / (X - x),
    // which is linear in y. The fit of slope against y thus gives X - x as -1 / a and Y as b * d.
    // At the column x = 100, slopes of 0.05 at y = 0 and -0.1 at y = 150 give a = -0.001, d = 1000
    // and yv = 50.
    fit.Add((line.c - line.a * x) / line.b, -line.a / line.b);
    ++count;
  };
  for (int l = lineHead; l >= 0; l = lines[static_cast<size_t>(l)].next) {
    if (lines[static_cast<size_t>(l)].topRef >= 0) consider(lines[static_cast<size_t>(l)].top);
    if (lines[static_cast<size_t>(l)].baseRef >= 0) consider(lines[static_cast<size_t>(l)].base);
  }
  // One segment fixes no point. d and yv are left alone, and the caller ignores them because the
  // count is below its minimum.
  if (count < 2) return count;
  double a = 0, b = 0;
  if (!fit.Calc(a, b)) return 0;
  // Parallel lines give a slope of slopes near 0; the floor avoids dividing by it and puts the
  // point very far away.
  if (std::abs(a) < kLeastSlopeOfSlopes) a = kLeastSlopeOfSlopes;
  d = -1 / a;
  yv = b * d;
  return count;
}

void CBaseLineModel::EstimateVanishingPoint() {
  vpFound = 0;
  double x_min = kUnknown3D, x_max = -kUnknown3D;
  std::vector<const BandSegment*> valid;
  for (int l = lineHead; l >= 0; l = lines[static_cast<size_t>(l)].next) {
    if (lines[static_cast<size_t>(l)].topRef >= 0) valid.push_back(&lines[static_cast<size_t>(l)].top);
    if (lines[static_cast<size_t>(l)].baseRef >= 0) valid.push_back(&lines[static_cast<size_t>(l)].base);
  }
  for (const BandSegment* s : valid) x_min = std::min(x_min, s->x0), x_max = std::max(x_max, s->x1);
  if (valid.empty()) return;
  const double step = (x_max - x_min) / kColumns;
  std::array<double, kColumns> column = {};
  std::array<int, kColumns> count = {};
  for (int i = 0; i < kColumns; ++i) {
    // Columns are sampled at their centres: a span from 0 to 2000 has a step of 100 and its first
    // column at 50.
    column[static_cast<size_t>(i)] = x_min + (i + 0.5) * step;
    for (const BandSegment* s : valid) {
      const double c = column[static_cast<size_t>(i)];
      if (s->x0 <= c && c <= s->x1 && s->x1 - s->x0 > kLongSegment) ++count[static_cast<size_t>(i)];
    }
  }
  const auto best_bin = [&](auto&& allowed) {
    int best = -1;
    for (int i = 0; i < kColumns; ++i) {
      if (count[static_cast<size_t>(i)] > 0 && allowed(i) &&
          (best < 0 || count[static_cast<size_t>(i)] > count[static_cast<size_t>(best)]))
        best = i;
    }
    return best;
  };
  int i1 = 0;
  for (int i = 1; i < kColumns; ++i) {
    if (count[static_cast<size_t>(i)] > count[static_cast<size_t>(i1)]) i1 = i;
  }
  // Columns far apart meet different parts of the lines and give more independent estimates.
  // Nearer ones are taken only when no distant column has a long segment.
  const auto far = [](int i, int j) { return std::abs(i - j) > kColumnSeparation; };
  int i2 = best_bin([&](int i) { return far(i, i1); });
  if (i2 < 0) i2 = best_bin([&](int i) { return i != i1; });
  if (i2 < 0) return;
  int i3 = best_bin([&](int i) { return far(i, i1) && far(i, i2); });
  if (i3 < 0) i3 = best_bin([&](int i) { return i != i1 && i != i2; });
  if (i3 < 0) i3 = 0;

  struct Estimate {
    double d = 0, yv = 0;
    int n = 0;
    bool counts = false;
  };
  std::array<Estimate, 3> estimates;
  const std::array<int, 3> bins = {i1, i2, i3};
  bool any = false;
  for (size_t k = 0; k < 3; ++k) {
    Estimate& e = estimates[k];
    e.n = VanishingPointAtColumn(column[static_cast<size_t>(bins[k])], e.d, e.yv);
    e.counts = e.n >= kLeastColumnSegments;
    any = any || e.counts;
  }
  if (!any) return;

  int positive = 0, negative = 0;
  bool all_near = true;
  for (const Estimate& e : estimates) {
    if (!e.counts) continue;
    (e.d >= 0 ? positive : negative) += e.n;
    if (!(e.d > -kNearVanishingDistance && e.d < kNearVanishingDistance)) all_near = false;
  }
  // Lines that are almost parallel can put the point on either side. If the sides disagree
  // although all the estimates are near, there is no result; otherwise the side with fewer
  // segments is dropped. With d = 20000 from 5 segments and d = -3000 from 12, the first is
  // dropped. On a tie the positive side goes.
  if (positive != 0 && negative != 0) {
    if (all_near) return;
    for (Estimate& e : estimates) {
      if (!e.counts) continue;
      if (negative < positive ? e.d < 0 : e.d > 0) e.counts = false;
    }
  }
  double weight = 0, harmonic = 0, height = 0;
  int counting = 0;
  for (const Estimate& e : estimates) {
    if (!e.counts) continue;
    weight += e.n, harmonic += e.n / e.d, height += e.n * e.yv;
    ++counting;
  }
  // The harmonic mean keeps a very distant estimate from swamping the others: 1000 and 3000 with
  // equal weights give 1500.
  double x = weight / harmonic, y = height / weight;
  if (counting > 1) {
    double w2 = 0, inverse_radius = 0, angle = 0;
    for (const Estimate& e : estimates) {
      if (!e.counts || std::abs(e.d) <= kLeastDistance) continue;
      w2 += e.n;
      inverse_radius += e.n / std::sqrt(e.yv * e.yv + e.d * e.d);
      angle += e.n * std::atan(e.yv / e.d);
    }
    if (w2 >= 1) {
      // With several estimates the mean is taken again in polar form, over radius and angle. The
      // arctangent of a quotient does not tell the side, so the sign comes from the first x.
      const double r = w2 / inverse_radius, t = std::tan(angle / w2);
      const double rho = std::sqrt(r * r / (t * t + 1));
      x = x < 0 ? -rho : rho;
      y = x * t;
    }
  }
  // The estimate was made in transformed coordinates, while Rot3D in Build is given the point in
  // those of the image.
  vp = transform.XY2UV(CTPoint(x, y));
  vp.w = 1;
  vpFound = 1;
}

// ---- Passes ----

bool CBaseLineModel::Analyse() {
  lineHead = -1;
  vpFound = 0;
  MapAll(false);
  FitObjects();
  ScaleParameters();
  // Links need the segments of FitObjects and the tolerances scaled to its letter height.
  GroupLines();
  lines.clear();
  FitLines();
  ComputeMeanSlope();
  EstimateVanishingPoint();
  ComputeLineUnit();
  MapAll(true);
  return true;
}

bool CBaseLineModel::Build(Cimg3d& m, const RECT* clip) {
  image = m.image;
  clipRect = clip;
  if (!image || image->GetBitsPerPixel() != 1) return false;
  {
    // Only the tracing reads pixels, so the lock ends with this block and the passes work on hull
    // points.
    const ImageReadLock lock(*image);
    if (!lock) return false;
    try {
      objects.reserve(std::max<size_t>(kInitialObjects, m.comps.size()));
      objects.resize(m.comps.size());
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (size_t i = 0; i < m.comps.size(); ++i) {
      objects[i].x = m.comps[i].startX;
      objects[i].y = m.comps[i].startY;
      // Lends the field to TraceOutlines as the expected length; it becomes an offset there.
      objects[i].code_offset = m.comps[i].contourLen;
      objects[i].chain = kNoChain;
    }
    if (!TraceOutlines()) return false;
  }
  for (IMG3DOBJ& o : objects) {
    o.flags = 0;
    o.chain = BuildChain(points, o, codes);
    if (o.chain < 0) {
      o.flags = kNoOutline;
    } else {
      ChainHull(points, o.chain);
    }
  }
  if (!Analyse()) return false;

  const CTPoint centre(image->Width() / 2, image->Height() / 2);
  if (noPerspective) {
    // The slope found is added to the angle that the caller already had, and the rotation is made
    // from the sum.
    m.angle += std::atan(meanSlope);
    transform.Rot2D(std::cos(m.angle), std::sin(m.angle), centre);
    return true;
  }
  if (!vpFound) return true;
  transform.Rot3D(vp, centre);
  if (!Analyse()) return false;
  // A second correction is made only if the point still lies within 5000 pixels of the origin:
  // (3000, 3500) gives 21.25 million and is corrected, (4000, 4000) gives 32 million and is not.
  // The lines are then found again, so that they agree with the final transform.
  if (vpFound && vp.x * vp.x + vp.y * vp.y < kNearVanishingPoint2) {
    transform.Rot3D(vp, centre);
    return Analyse();
  }
  return true;
}

int BaseLines(Cimg3d* m, bool no_perspective) {
  CBaseLineModel model(no_perspective);
  const RECT clip = {0, 0, m->image ? m->image->Width() : 0, m->image ? m->image->Height() : 0};
  // Clears the earlier results first, so that a failed run does not leave old lines or objects
  // behind.
  m->baseSegs.clear();
  m->objects.clear();
  m->points = PointPool();
  m->xHeight = 0;
  model.transform = *m->transform;
  if (!model.Build(*m, &clip)) return 0;
  // No vanishing point is a valid outcome: the call returns 1 with noResult set, and the caller's
  // transform stays as it was.
  if (!model.vpFound) {
    m->noResult = 1;
    return 1;
  }
  try {
    for (int l = model.lineHead; l >= 0; l = model.lines[static_cast<size_t>(l)].next) {
      const IMG3DLINE& line = model.lines[static_cast<size_t>(l)];
      for (const auto& [ref, s] : {std::pair(line.topRef, line.top), std::pair(line.baseRef, line.base)}) {
        // A line may lack its top or its base, and a segment without width gives no direction.
        if (ref < 0 || s.x1 - s.x0 <= 0) continue;
        m->baseSegs.push_back({model.transform.XY2UV(CTPoint(s.x0, s.y0)), model.transform.XY2UV(CTPoint(s.x1, s.y1))});
        m->baseSegs.back().p1.w = m->baseSegs.back().p2.w = 1;
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The chains of the objects are indices into the point pool, so the two must be handed over
  // together.
  m->objects = std::move(model.objects);
  m->points = std::move(model.points);
  m->xHeight = static_cast<float>(model.letterHeight);
  *m->transform = model.transform;
  m->lineUnit = model.lineUnit;
  return 1;
}

}  // namespace velmora
