// The final top and base line of each text line, and the mean slope and line unit of the page.
#include <algorithm>
#include <cmath>

#include "core/tools/curve_fit.h"
#include "core/tools/trimmed_mean.h"
#include "imaging/dewarp/base_lines.h"

namespace velmora {
namespace {

// Turns chains of text objects into fitted top and base lines, then derives page-wide figures from
// them. For each line head, FitLines gets a rough slope from EstimateSlope and passes it to
// ChainTopOrBottom once per band, and the accepted segments become records in a list linked by
// index from `lineHead`. ComputeMeanSlope and ComputeLineUnit only read that list, so they need
// FitLines to have run. The objects double as working storage: `linkRightTop` holds a status in
// one step and a chain link in the next, so its earlier content is lost.
constexpr double kOverlapSlack = 3.0;   // pixels of overlap that still count as side by side
constexpr double kThinFraction = 0.25;  // of the mean height: a thinner member is a dash or a dot
constexpr double kTurningSlope = 0.2;   // a local slope beyond this marks a rise or a fall of the profile
constexpr double kFlatSlope = 0.1;      // a slope below this lets a class spread to a neighbour
constexpr double kLeastResidualLimit = 3.0;
constexpr double kSteepestEstimate = 0.1;
constexpr double kSlopeAgreement = 0.03;
constexpr double kSlopeAdvantage = 3.0;  // how many more points let one band's slope stand alone
constexpr int kChainFitWindow = 1000;
constexpr int kEarlyChain = 5;  // members taken before the running fit decides the deviation
constexpr int kLeastCalcCount = 4;
constexpr int kMostRejections = 10;
constexpr int kHalvedRejections = 5;
constexpr int kLeastInliers = 3;  // a segment needs more inliers than two
constexpr double kLongSegment = 100;
constexpr double kLeastLongLength = 1000;
constexpr int kLineUnitTrim = 20;

// The values are tested as bits, while a member that is both thin and overlapping ends up with
// just one of them.
enum Status : int { kPlain = 0, kThin = 1, kOverlapping = 2 };
enum ProfileClass : int { kNoClass = 0, kInner = 1, kOuter = 2, kExcluded = 3 };

// Two points with the same x give 0 rather than a division by zero.
double SlopeBetween(double x0, double y0, double x1, double y1) { return x1 != x0 ? (y1 - y0) / (x1 - x0) : 0; }

}  // namespace

// Follows the `next` indices until a negative one, so a negative head gives an empty list.
std::vector<int> CBaseLineModel::LineMembers(int head) const {
  std::vector<int> members;
  for (int i = head; i >= 0; i = objects[static_cast<size_t>(i)].next) members.push_back(i);
  return members;
}

// Estimates the slope from the members whose tops or bottoms lie on the inner edge of the band,
// leaving out those that stick out. Returns kUnknown3D for fewer than three members or when the
// two bands give no usable agreement. Overwrites the class, slope and `linkRightTop` fields of the
// members.
double CBaseLineModel::EstimateSlope(int head) {
  const std::vector<int> members = LineMembers(head);
  const auto at = [&](size_t k) -> IMG3DOBJ& { return objects[static_cast<size_t>(members[k])]; };
  const size_t n = members.size();
  double sum = 0;
  for (size_t k = 0; k < n; ++k) {
    IMG3DOBJ& m = at(k);
    // Adds the height at both ends of the member, which is why the mean below divides by 2n. With
    // a mean height of 20, a member under 5 counts as thin.
    sum += (m.bottomSeg.y0 - m.topSeg.y0) + (m.bottomSeg.y1 - m.topSeg.y1);
    m.classTop = m.classBottom = kNoClass;
  }
  if (n < 3) return kUnknown3D;
  const double thin = sum / (2.0 * static_cast<double>(n)) * kThinFraction;

  // The status of each member sits in linkRightTop while the slope is estimated.
  const auto status = [&](size_t k) -> int& { return at(k).linkRightTop; };
  double top_x = at(0).topSeg.MidX(), top_y = at(0).topSeg.MidY();
  double bottom_x = at(0).bottomSeg.MidX(), bottom_y = at(0).bottomSeg.MidY();
  double right = -kUnknown3D;
  for (size_t k = 0; k < n; ++k) {
    IMG3DOBJ& m = at(k);
    if (m.minX < right - kOverlapSlack) {
      status(k) = kOverlapping;
      if (k > 0) status(k - 1) = kOverlapping;
      right = std::max(right, m.maxX);
      continue;
    }
    if (k + 1 < n) {
      const IMG3DOBJ& s = at(k + 1);
      // The slope stored in a member leads to its successor, so the slope arriving at member k is
      // found in member k - 1.
      m.slopeTop = SlopeBetween(top_x, top_y, s.topSeg.MidX(), s.topSeg.MidY());
      m.slopeBottom = SlopeBetween(bottom_x, bottom_y, s.bottomSeg.MidX(), s.bottomSeg.MidY());
    }
    status(k) = bottom_y - top_y < thin ? kThin : kPlain;
    right = m.maxX;
    if (k + 1 < n) {
      const IMG3DOBJ& s = at(k + 1);
      top_x = s.topSeg.MidX(), top_y = s.topSeg.MidY();
      bottom_x = s.bottomSeg.MidX(), bottom_y = s.bottomSeg.MidY();
    }
  }

  // Class 1 marks tops lower and bottoms higher than their neighbours', class 2 the opposite extremes.
  const auto classify_own = [](double top, double bottom, IMG3DOBJ& m) {
    // y grows downwards. If the top falls from y = 10 to y = 20 over 25 pixels, the slope is 0.4
    // and this member is the taller one, hence outer. For bottoms the same sign means that the
    // next member hangs lower, so this one is inner.
    if (top > kTurningSlope) m.classTop = kOuter;
    if (top < -kTurningSlope) m.classTop = kInner;
    if (bottom > kTurningSlope) m.classBottom = kInner;
    if (bottom < -kTurningSlope) m.classBottom = kOuter;
  };
  const auto classify_previous = [](double top, double bottom, IMG3DOBJ& m) {
    if (top > kTurningSlope) m.classTop = kInner;
    if (top < -kTurningSlope) m.classTop = kOuter;
    if (bottom > kTurningSlope) m.classBottom = kOuter;
    if (bottom < -kTurningSlope) m.classBottom = kInner;
  };
  // Compares the arriving slope `p` with the leaving slope `m`. Returns 1 where the profile
  // reaches a low place in the image, as with 0.4 followed by 0, and 2 where it reaches a high
  // one. A low place is inner for tops but outer for bottoms.
  const auto turn = [](double p, double m) {
    if ((p > kTurningSlope && m <= kTurningSlope) || (p >= -kTurningSlope && m < -kTurningSlope)) return 1;
    if ((p < -kTurningSlope && m >= -kTurningSlope) || (p <= kTurningSlope && m > kTurningSlope)) return 2;
    return 0;
  };
  bool in_run = false;
  for (size_t k = 0; k < n; ++k) {
    IMG3DOBJ& m = at(k);
    // Thin members and those right after an overlap break the run, since slopes to or from them
    // say nothing about the shape of the line.
    const bool eligible = (status(k) & kThin) == 0 && (k == 0 || (status(k - 1) & kOverlapping) == 0);
    if (!eligible) {
      in_run = false;
      continue;
    }
    if (k + 1 == n || (status(k + 1) & kThin) != 0) {
      if (!in_run) {
        in_run = true;
      } else {
        classify_previous(at(k - 1).slopeTop, at(k - 1).slopeBottom, m);
      }
    } else if ((status(k + 1) & kOverlapping) != 0) {
      in_run = false;
    } else if (in_run) {
      const IMG3DOBJ& p = at(k - 1);
      const int top = turn(p.slopeTop, m.slopeTop);
      if (top != 0) m.classTop = top == 1 ? kInner : kOuter;
      const int bottom = turn(p.slopeBottom, m.slopeBottom);
      if (bottom != 0) m.classBottom = bottom == 1 ? kOuter : kInner;
    } else {
      classify_own(m.slopeTop, m.slopeBottom, m);
      in_run = true;
    }
  }
  bool any_top = false, any_bottom = false;
  for (size_t k = 0; k < n; ++k) {
    any_top = any_top || at(k).classTop != kNoClass;
    any_bottom = any_bottom || at(k).classBottom != kNoClass;
  }
  for (size_t k = 0; k < n; ++k) {
    // A profile without any turn has nothing sticking out, so all its members count as inner;
    // otherwise the fit below would have no points.
    if (!any_top) at(k).classTop = kInner;
    if (!any_bottom) at(k).classBottom = kInner;
  }

  // A class spreads once to a flat neighbour, and two flat neighbours of different classes cancel each other.
  const auto smooth = [&](int IMG3DOBJ::*cls, double IMG3DOBJ::*slope) {
    int counter = 0;
    for (size_t k = 0; k < n; ++k) {
      if (status(k) != kPlain) continue;
      IMG3DOBJ& m = at(k);
      // Read before the class can change, so an inherited class does not reset the counter.
      // Otherwise one class would run along the whole flat stretch: inner followed by three
      // unclassed members makes only the first of them inner.
      const bool was_classed = m.*cls != kNoClass;
      if (!was_classed && k > 0 && at(k - 1).*cls != kNoClass && counter < 1 &&
          std::abs(at(k - 1).*slope) < kFlatSlope) {
        m.*cls = at(k - 1).*cls;
        ++counter;
      } else if (was_classed) {
        counter = 0;
      }
      if (k + 1 < n) {
        IMG3DOBJ& s = at(k + 1);
        const int d = s.*cls;
        if (d != kNoClass && std::abs(m.*slope) < kFlatSlope && d != m.*cls) {
          if (m.*cls == kNoClass) {
            m.*cls = d;
          } else {
            m.*cls = kNoClass;
            s.*cls = kNoClass;
          }
        }
      }
    }
  };
  smooth(&IMG3DOBJ::classTop, &IMG3DOBJ::slopeTop);
  smooth(&IMG3DOBJ::classBottom, &IMG3DOBJ::slopeBottom);
  for (size_t k = 0; k < n; ++k) {
    // Done after smoothing, so that no class can spread into these members again and bring them
    // into the fit.
    if (status(k) != kPlain) at(k).classTop = at(k).classBottom = kExcluded;
  }

  struct BandFit {
    CLMS fit;
    double a = 0, b = 0;
    bool fitted = false;
  };
  // Fits a line through the midpoints of the inner members, removes the points with large
  // residuals and fits once more.
  const auto fit_band = [&](bool top) {
    BandFit band;
    const auto mid = [&](const IMG3DOBJ& m) {
      const BandSegment& s = top ? m.topSeg : m.bottomSeg;
      return std::pair(s.MidX(), s.MidY());
    };
    const auto inner = [&](const IMG3DOBJ& m) { return (top ? m.classTop : m.classBottom) == kInner; };
    for (size_t k = 0; k < n; ++k) {
      if (!inner(at(k))) continue;
      const auto [x, y] = mid(at(k));
      band.fit.Add(x, y);
    }
    band.fitted = band.fit.Calc(band.a, band.b);
    if (!band.fitted) return band;
    double residuals = 0;
    int members_fitted = 0;
    for (size_t k = 0; k < n; ++k) {
      if (!inner(at(k))) continue;
      const auto [x, y] = mid(at(k));
      (top ? at(k).slopeTop : at(k).slopeBottom) = std::abs(band.a * x + band.b - y);
      // The slope fields are no longer needed at this point and hold the residuals from here on.
      residuals += top ? at(k).slopeTop : at(k).slopeBottom;
      ++members_fitted;
    }
    // The limit is the mean residual but at least 3 pixels. Residuals of 1, 1, 2 and 12 give a
    // limit of 4 and remove the last point, while a line with small residuals throughout loses
    // none.
    const double limit = members_fitted > 0 ? std::max(kLeastResidualLimit, residuals / members_fitted) : 0;
    for (size_t k = 0; k < n; ++k) {
      if (!inner(at(k)) || (top ? at(k).slopeTop : at(k).slopeBottom) <= limit) continue;
      const auto [x, y] = mid(at(k));
      band.fit.Sub(x, y);
    }
    band.fitted = band.fit.Calc(band.a, band.b);
    return band;
  };
  const BandFit a = fit_band(true), b = fit_band(false);
  const bool a_good = a.fitted && std::abs(a.a) <= kSteepestEstimate;
  const bool b_good = b.fitted && std::abs(b.a) <= kSteepestEstimate;
  if (a_good && b_good) {
    // Slopes of 0.02 and 0.04 agree and give 0.03. If they disagree, a band wins only with more
    // than three times the points left in the other.
    if (std::abs(a.a - b.a) < kSlopeAgreement) return (a.a + b.a) / 2;
    if (a.fit.Count() > kSlopeAdvantage * b.fit.Count()) return a.a;
    if (b.fit.Count() > kSlopeAdvantage * a.fit.Count()) return b.a;
    return kUnknown3D;
  }
  if (a_good) return a.a;
  if (b_good) return b.a;
  return kUnknown3D;
}

// The longest chain of members along one band, refitted through the inliers of its line.
bool CBaseLineModel::ChainTopOrBottom(int head, double slope0, Band band, BandSegment& segment, int& inliers) {
  const bool top = band == Band::kTop;
  const int linked = top ? kTopLinked : kBottomLinked;
  const auto seg = [&](int i) -> const BandSegment& {
    return top ? objects[static_cast<size_t>(i)].topSeg : objects[static_cast<size_t>(i)].bottomSeg;
  };
  const auto at = [&](int i) -> IMG3DOBJ& { return objects[static_cast<size_t>(i)]; };
  // Both bands use the same flag, so marks from the pass over the tops would otherwise keep
  // bottoms from starting a chain.
  for (int i = head; i >= 0; i = at(i).next) at(i).flags &= ~kInChain;

  int best = 0;
  double best_a = 0, best_b = 0;
  for (int s = head; s >= 0; s = at(s).next) {
    // A member already taken into a chain does not start another, which would mostly repeat the
    // tail of the first.
    if ((at(s).flags & linked) == 0 || (at(s).flags & kInChain) != 0) continue;
    double mean_y = seg(s).MidY();
    double last_x = seg(s).x1, last_y = seg(s).y1;
    double limit = at(s).maxX + reach;
    CLMS fit;
    fit.Add(seg(s).MidX(), seg(s).MidY());
    int window = 0, window_start = s, count = 0, prev = s, rejections = 0;
    double a_fit = 0, b_fit = 0;
    for (int c = at(s).next; c >= 0 && at(c).minX <= limit; c = at(c).next) {
      const double mx = seg(c).MidX(), my = seg(c).MidY();
      double dev;
      // The first members are judged by the estimated slope or, without one, by their distance
      // from a running mean height. The running fit is first calculated when the fifth member
      // joins, just in time for the sixth, so kLeastCalcCount has to stay below kEarlyChain.
      if (count < kEarlyChain) {
        dev = slope0 == kUnknown3D ? std::abs(my - mean_y) : std::abs((my - last_y) - (mx - last_x) * slope0);
      } else {
        dev = std::abs((my - last_y) - (mx - last_x) * a_fit);
      }
      // Bottoms get stricter after five rejections in a row and give up at the eleventh; an
      // accepted member resets the count. Tops have no such limit.
      const double tolerance = !top && rejections >= kHalvedRejections ? chainTol / 2 : chainTol;
      if (dev < tolerance) {
        fit.Add(mx, my);
        at(prev).linkRightTop = c;
        if (window == kChainFitWindow) {
          // Once the window is full, the oldest point leaves the fit for each one that enters, so
          // the slope can follow a curved line. The links set above lead from the oldest point to
          // the next.
          fit.Sub(seg(window_start).MidX(), seg(window_start).MidY());
          window_start = at(window_start).linkRightTop;
        } else {
          ++window;
        }
        if (count >= kLeastCalcCount) fit.Calc(a_fit, b_fit);
        at(c).flags |= kInChain;
        ++count;
        last_x = seg(c).x1;
        // Only half of the step to the new end is taken: from 100 to 104 gives 102, which dampens
        // a single member that sits high or low.
        last_y = (last_y + seg(c).y1) / 2;
        mean_y = (mean_y + 2 * my) / 3;
        prev = c;
        rejections = 0;
      } else if (!top && ++rejections > kMostRejections) {
        break;
      }
      // Also moves on after a rejected member, so a few unsuitable members do not open a gap that
      // ends the chain.
      limit = at(c).maxX + reach;
    }
    if (count > best) {
      best = count;
      fit.Calc(best_a, best_b);
    }
  }
  if (best == 0) return false;

  double length = 0, m1 = 0, m2 = 0, sum_y = 0, sum_xy = 0;
  int first = -1, last = -1;
  inliers = 0;
  for (int i = head; i >= 0; i = at(i).next) {
    const BandSegment& g = seg(i);
    // Tests all members of the line, including those the chain left out, by the left end of their
    // segment.
    if (std::abs(best_a * g.x0 + best_b - g.y0) >= inlierTol) continue;
    const double x0 = g.x0, x1 = g.x1, y0 = g.y0, y1 = g.y1;
    // These are integrals of 1, x, x², y and xy along each segment, so the final fit weighs
    // segments by their width: one of 60 pixels counts three times as much as one of 20.
    length += x1 - x0;
    m1 += (x1 * x1 - x0 * x0) / 2;
    m2 += (x1 * x1 * x1 - x0 * x0 * x0) / 3;
    sum_y += (y0 + y1) * (x1 - x0) / 2;
    sum_xy += ((x1 * x0 + x1 * x1 - 2 * x0 * x0) * y0 + (2 * x1 * x1 - x1 * x0 - x0 * x0) * y1) / 6;
    if (first < 0) first = i;
    last = i;
    ++inliers;
  }
  const double d = m2 * length - m1 * m1;
  // `d` is zero when the inliers have no total width, and the division below would fail.
  if (inliers < kLeastInliers || d == 0) return false;
  const double a = (length * sum_xy - m1 * sum_y) / d, b = (m2 * sum_y - m1 * sum_xy) / d;
  segment = {seg(first).x0, a * seg(first).x0 + b, seg(last).x1, a * seg(last).x1 + b};
  return true;
}

int CBaseLineModel::AllocLine() {
  try {
    lines.push_back({});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // An index is returned because adding a record can move the vector; references into `lines` must
  // be taken after this call.
  return static_cast<int>(lines.size() - 1);
}

bool CBaseLineModel::FitLines() {
  for (size_t h = 0; h < objects.size(); ++h) {
    if ((objects[h].flags & kLineHead) == 0) continue;
    const int head = static_cast<int>(h);
    const double slope0 = EstimateSlope(head);
    BandSegment top, base;
    int top_inliers = 0, base_inliers = 0;
    bool has_top = ChainTopOrBottom(head, slope0, Band::kTop, top, top_inliers);
    bool has_base = ChainTopOrBottom(head, slope0, Band::kBottom, base, base_inliers);
    if (has_top && has_base) {
      const double top_slope = SlopeBetween(top.x0, top.y0, top.x1, top.y1);
      const double base_slope = SlopeBetween(base.x0, base.y0, base.x1, base.y1);
      // Top and base should be nearly parallel. With an estimate of 0.01, a top slope of 0.05 and
      // a base slope of 0.012, the top is dropped as the farther one. Without an estimate the band
      // with fewer inliers goes, and a tie drops the base.
      if (std::abs(top_slope - base_slope) > kSlopeAgreement) {
        const bool drop_top = slope0 != kUnknown3D ? std::abs(top_slope - slope0) > std::abs(base_slope - slope0)
                                                   : top_inliers < base_inliers;
        (drop_top ? has_top : has_base) = false;
      }
    }
    if (!has_top && !has_base) continue;
    const int record = AllocLine();
    if (record < 0) return false;
    IMG3DLINE& line = lines[static_cast<size_t>(record)];
    // Records are put in front, so the list runs from the last line fitted to the first. A
    // reference of -1 marks a band without a segment, and readers must check it before using the
    // coordinates.
    line.next = lineHead;
    lineHead = record;
    line.topRef = has_top ? head : -1;
    if (has_top) line.top = top;
    line.baseRef = has_base ? head : -1;
    if (has_base) line.base = base;
  }
  return true;
}

// Divides the summed rise by the summed run, so longer segments count for more: 600 by 6 and 500
// by -1 give 5 / 1100. Returns false and sets the slope to 0 when the segments over 100 pixels add
// up to less than 1000.
bool CBaseLineModel::ComputeMeanSlope() {
  double dx = 0, dy = 0;
  for (int l = lineHead; l >= 0; l = lines[static_cast<size_t>(l)].next) {
    const IMG3DLINE& line = lines[static_cast<size_t>(l)];
    for (const auto& [ref, s] : {std::pair(line.topRef, line.top), std::pair(line.baseRef, line.base)}) {
      if (ref < 0 || s.x1 - s.x0 <= kLongSegment) continue;
      dx += s.x1 - s.x0;
      dy += s.y1 - s.y0;
    }
  }
  meanSlope = dx >= kLeastLongLength ? dy / dx : 0;
  return dx >= kLeastLongLength;
}

void CBaseLineModel::ComputeLineUnit() {
  CMean distances;
  for (int l = lineHead; l >= 0; l = lines[static_cast<size_t>(l)].next) {
    const IMG3DLINE& line = lines[static_cast<size_t>(l)];
    if (line.topRef < 0 || line.baseRef < 0) continue;
    // Top and base may cover different stretches, so the distance is measured in the middle of
    // their common part: 0 to 400 and 100 to 500 are compared at 250. Lines without a common part
    // are left out.
    const double lo = std::max(line.top.x0, line.base.x0), hi = std::min(line.top.x1, line.base.x1);
    if (lo > hi) continue;
    const double m = (lo + hi) / 2;
    const auto at = [m](const BandSegment& s) {
      return s.x1 != s.x0 ? s.y0 + (s.y1 - s.y0) * (m - s.x0) / (s.x1 - s.x0) : s.y0;
    };
    distances.Add(static_cast<int>(at(line.base) - at(line.top) + 0.5));
  }
  lineUnit = distances.Get(kLineUnitTrim, 1, kLineUnitTrim, 1);
}

}  // namespace velmora
