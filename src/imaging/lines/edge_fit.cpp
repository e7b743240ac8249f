/*
 * Fits the line y = slope * x + intercept to the heights of one edge. The profile of a piece
 * becomes a chain of one-column steps, which are merged into straight segments; the flat and long
 * ones gather in segments_ with their positions. Segments are then dropped by slope and after that
 * by intercept, in this order because intercepts are measured along the slope just found. Least
 * squares over the survivors gives the final line, and their length its support.
 */
#include "imaging/lines/edge_fit.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

using Segments = std::vector<EdgeSegment>;

constexpr double kFirstLengthCap = 50;
constexpr double kMaxSlopeDeviation = 0.1;
constexpr double kMaxOffsetDeviation = 5;
constexpr double kMinDeterminant = 0.01;

// A short edge has too little to spare: up to 40 columns everything counts, and from 60 on the fit is fully selective.
struct Tuning {
  // 50 columns give 0.5, hence a steepness limit of 0.75, a minimum length of 2 and a trimmed
  // share of 0.1. At 0 the curvature and spread limits are 0 too, so steps merge only if they are
  // exactly collinear.
  explicit Tuning(int columns) : selectivity((std::clamp(columns, 40, 60) - 40) / 20.0) {}

  // Must stay the first member: the initializers below read it, and members are initialized in
  // order of declaration.
  double selectivity;
  double max_steepness = 1 - 0.5 * selectivity;
  double min_length = 4 * selectivity;
  double curvature = 4 * selectivity;
  double direction_spread = 0.25 * selectivity;
  double trimmed_share = 0.2 * selectivity;
};

double Dot(const EdgeSegment& a, const EdgeSegment& b) { return a.dx * b.dx + a.dy * b.dy; }
double Cross(const EdgeSegment& a, const EdgeSegment& b) { return a.dx * b.dy - a.dy * b.dx; }

// One step for each pair of neighbouring columns, smoothed where the piece is long enough.
void MakeUnitSteps(Columns piece, int ColumnExtent::*edge, Segments& chain) {
  const int count = static_cast<int>(piece.size());
  const auto at = [&](int i) -> double { return piece[i].*edge; };
  const auto add = [&](double rise) { chain.push_back({.dx = 1, .dy = rise}); };
  chain.clear();
  if (count <= 4) {
    for (int i = 1; i < count; ++i) add(at(i) - at(i - 1));
    return;
  }
  // The rises still add up to the last height minus the first, so the chain ends where the piece
  // does. Heights 0 0 0 1 1 1 give the rises 0, 0.25, 0.25, 0.25, 0.25.
  add((at(1) + at(2) - 2 * at(0)) / 4);
  add((at(3) - at(0)) / 4);
  for (int i = 2; i < count - 2; ++i) add((at(i + 2) - at(i - 2)) / 4);
  add((3 * at(count - 1) - at(count - 2) - at(count - 3) - at(count - 4)) / 4);
}

// Greedily merges neighbouring steps into straight segments, the short ones before the long.
class ChainStraightener {
 public:
  ChainStraightener(Segments& chain, const Tuning& tuning) : chain_(chain), tuning_(tuning) {}

  void Run() {
    // A refusal by the length cap asks for another round with twice the cap: 50, 100, 200 and so
    // on, until a round has no such refusal.
    do {
      capped_ = false;
      while (MergePass()) continue;
      length_cap_ *= 2;
    } while (capped_);
  }

 private:
  bool MergePass() {
    size_t kept = 0;
    for (size_t next = 0; next < chain_.size();) {
      EdgeSegment grown = chain_[next];
      next = Grow(grown, next + 1);
      chain_[kept++] = grown;
    }
    const bool merged = kept < chain_.size();
    chain_.resize(kept);
    return merged;
  }

  // Returns the index of the first step that was not taken.
  size_t Grow(EdgeSegment& grown, size_t next) {
    EdgeSegment lowest = grown, highest = grown;  // the parts whose directions bound all the others
    for (; next < chain_.size(); ++next) {
      const EdgeSegment& step = chain_[next];
      // Past a right angle the sine that Diverge compares would fall again, so such steps are
      // refused first.
      if (Dot(lowest, step) < 0 || Dot(highest, step) < 0 || !BendsLittle(grown, next)) break;
      if (Cross(lowest, step) < 0) {
        if (Diverge(highest, step)) break;
        lowest = step;
      } else if (Cross(highest, step) > 0) {
        if (Diverge(lowest, step)) break;
        highest = step;
      }
      grown.dx += step.dx;
      grown.dy += step.dy;
    }
    return next;
  }

  // A step that fits its other neighbour better is left to that one.
  bool BendsLittle(const EdgeSegment& grown, size_t next) {
    const EdgeSegment& step = chain_[next];
    const double bend = std::abs(Cross(grown, step));
    if (bend == 0) return true;
    if (Dot(grown, grown) > length_cap_ * length_cap_) {
      capped_ = true;
      return false;
    }
    // For lengths a and b at an angle t this refuses a * b * sin(t)^3 > curvature. At curvature 4,
    // two segments of length 10 may differ by about 20 degrees, two of length 20 by about 12.
    if (bend * bend * bend > tuning_.curvature * Dot(grown, grown) * Dot(step, step)) return false;
    return next + 1 == chain_.size() || bend <= std::abs(Cross(chain_[next + 1], step));
  }

  bool Diverge(const EdgeSegment& a, const EdgeSegment& b) const {
    // Compares the squared sine of the angle: a spread of 0.25 allows up to 30 degrees.
    return Cross(a, b) * Cross(a, b) > tuning_.direction_spread * Dot(a, a) * Dot(b, b);
  }

  Segments& chain_;
  const Tuning& tuning_;
  double length_cap_ = kFirstLengthCap;
  bool capped_ = false;
};

double TotalWidth(const Segments& segments) {
  double total = 0;
  for (const EdgeSegment& segment : segments) total += segment.dx;
  return total;
}

// The first segment with which the widths add up to more than `width`.
template <class Iterator>
Iterator SkipWidth(Iterator segment, double width) {
  // There is no check for the end: the segments must be wider in total than `width`.
  for (double sum = segment->dx; sum <= width; sum += segment->dx) ++segment;
  return segment;
}

// The trimmed mean of the slopes. Drops the segments that disagree with it.
double SelectBySlope(Segments& segments, double trimmed_share) {
  std::ranges::stable_sort(segments, {}, &EdgeSegment::Slope);
  const double trimmed = trimmed_share * TotalWidth(segments);
  // At most a fifth of the width is cut at either end, so at least one segment remains. Widths 10,
  // 30, 10 with a share of 0.2 leave the middle one.
  auto first = SkipWidth(segments.begin(), trimmed);
  auto last = SkipWidth(segments.rbegin(), trimmed).base();
  double rise = 0, width = 0;
  for (const EdgeSegment& segment : std::span(first, last)) {
    rise += segment.dy;
    width += segment.dx;
  }
  const double slope = rise / width;
  while (first != segments.begin() && slope - first[-1].Slope() < kMaxSlopeDeviation) --first;
  while (last != segments.end() && last->Slope() - slope < kMaxSlopeDeviation) ++last;
  // The tail goes first, since erasing the front would invalidate `last`. Segments inside the
  // trimmed range stay whatever their slope.
  segments.erase(last, segments.end());
  segments.erase(segments.begin(), first);
  return slope;
}

// The weighted median of the intercepts. Drops the segments that lie far from it.
double SelectByIntercept(Segments& segments, double slope) {
  const auto intercept_of = [slope](const EdgeSegment& segment) {
    return segment.MiddleY() - slope * segment.MiddleX();
  };
  std::ranges::stable_sort(segments, {}, intercept_of);
  // Finds the segment that holds the middle column: widths 3 and 4 give the limit 3, so the second
  // is taken. Its own deviation is 0, so the list cannot become empty below.
  const double intercept = intercept_of(*SkipWidth(segments.begin(), (TotalWidth(segments) - 1) / 2));
  std::erase_if(segments, [&](const EdgeSegment& segment) {
    return std::abs(intercept_of(segment) - intercept) >= kMaxOffsetDeviation;
  });
  return intercept;
}

// Least squares over every point of the segments.
void Refine(const Segments& segments, EdgeFit& fit) {
  // These are integrals along the segments, and the quarter terms account for a segment's own
  // extent. All carry a factor of 3, which cancels in the quotients.
  double width = 0, sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (const EdgeSegment& segment : segments) {
    const double x = segment.MiddleX(), y = segment.MiddleY();
    width += 3 * segment.dx;
    sum_x += 3 * segment.dx * x;
    sum_y += 3 * segment.dx * y;
    sum_xx += segment.dx * (3 * x * x + segment.dx * segment.dx / 4);
    sum_xy += segment.dx * (3 * x * y + segment.dx * segment.dy / 4);
  }
  const double determinant = sum_xx * width - sum_x * sum_x;
  // The line from the two selections then stands as it is.
  if (std::abs(determinant) < kMinDeterminant) return;
  fit.slope = (width * sum_xy - sum_x * sum_y) / determinant;
  fit.intercept = (sum_xx * sum_y - sum_x * sum_xy) / determinant;
}

}  // namespace

EdgeFit EdgeFitter::FitEdgeProfile(Columns columns, int ColumnExtent::*edge, int x_origin,
                                   std::span<const Piece> pieces) {
  const Tuning tuning(static_cast<int>(columns.size()));
  segments_.clear();
  for (const Piece piece : pieces) {
    MakeUnitSteps(columns.subspan(piece.first, piece.Length()), edge, chain_);
    ChainStraightener(chain_, tuning).Run();
    double x = x_origin + piece.first, y = columns[piece.first].*edge;
    for (const EdgeSegment& step : chain_) {
      const bool flat = std::abs(step.dy) <= tuning.max_steepness * step.dx;
      if (flat && step.dx >= tuning.min_length) segments_.push_back({step.dx, step.dy, x, y});
      // Refused segments advance the position too, or the later ones would be misplaced.
      x += step.dx;
      y += step.dy;
    }
  }
  EdgeFit fit;
  if (segments_.empty()) return fit;
  fit.slope = SelectBySlope(segments_, tuning.trimmed_share);
  fit.intercept = SelectByIntercept(segments_, fit.slope);
  Refine(segments_, fit);
  for (const EdgeSegment& segment : segments_) fit.support += std::lround(std::hypot(segment.dx, segment.dy));
  return fit;
}

}  // namespace velmora
