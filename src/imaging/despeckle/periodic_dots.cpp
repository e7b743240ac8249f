// Dot backgrounds: dotted guide lines, dot-grid paper and dotted form fields print small dots on a regular lattice.
// The specks of the page are chained into rows, the common pitch of the rows is found, the rows that keep it become
// dotted lines, and their slope, spacing and the shift between neighbouring rows are measured for the lattice fit.
#include "imaging/despeckle/periodic_dots.h"

#include <algorithm>
#include <cmath>

#include "core/tools/curve_fit.h"
#include "core/tools/trimmed_mean.h"
#include "imaging/despeckle/dot_lattice.h"
#include "imaging/despeckle/state.h"

namespace velmora {
namespace {

constexpr int kFewestDots = 50;
constexpr int kRowReachAbove = 6;   // how far above a row's last dot the next dot may start
constexpr int kLargestRowGap = 30;  // a row whose last dot ends farther left than this is finished
constexpr int kClosedRowsPerFlush = 51;
constexpr int kPeriodSampleGroups = 100;
constexpr int kFewestDotsForPeriod = 5;
constexpr int kFewestPeriodSamples = 9;
constexpr int kSmallestPeriod = 4, kLargestPeriod = 30;
constexpr int kLargestPeriodMultiple = 9;
constexpr int kMatchedPerUnmatched = 10;
constexpr int kLongLineSpan = 11;  // a line this long smooths its end points over its neighbours
constexpr int kEndPointNeighbours = 3;
constexpr int kShortestOwnLine = 6;  // a shorter line takes the mean slope
constexpr double kSlopeTolerance = 0.01;
constexpr int kLowResolutionDpi = 274;
constexpr int kFewestDotsForShift = 5;
constexpr int kFewestDotsForNeighbours = 4;

int CellOf(const Speck& speck, int cells_across) {
  return (speck.x + speck.w / 2) / kDotCellSide + (speck.y + speck.h / 2) / kDotCellSide * cells_across;
}

std::vector<PeriodicDot> DotsOf(const SpeckList& specks, int image_width) {
  const int cells_across = (image_width + kDotCellSide - 1) / kDotCellSide;
  std::vector<PeriodicDot> dots;
  dots.reserve(specks.size());
  for (const Speck& speck : specks) {
    dots.push_back({speck.x, speck.y, static_cast<uint8_t>(speck.seed - speck.x), speck.w, speck.h, 0,
                    static_cast<uint16_t>(CellOf(speck, cells_across))});
  }
  return dots;
}

// Builds the rows from left to right: each dot joins the open row whose last dot it overlaps most in height.
class ChainBuilder {
 public:
  explicit ChainBuilder(const std::vector<PeriodicDot>& dots) : dots_(dots) {}

  std::vector<DotChain> Build(std::vector<int> order) {
    std::ranges::stable_sort(
        order, [&](int a, int b) { return std::pair(dots_[a].x, dots_[a].y) < std::pair(dots_[b].x, dots_[b].y); });
    for (const int dot : order) Add(dot);
    Flush(true);
    for (DotChain& chain : finished_) chain.count = static_cast<int>(chain.dots.size());
    std::ranges::stable_sort(finished_, [](const DotChain& a, const DotChain& b) {
      return std::pair(a.top, a.x0) < std::pair(b.top, b.x0);
    });
    return std::move(finished_);
  }

 private:
  void Add(int index) {
    const PeriodicDot& dot = dots_[index];
    auto chain = std::ranges::lower_bound(active_, dot.y - kRowReachAbove, {}, &DotChain::pos);
    auto winner = active_.end();
    int best = 0;
    for (; chain != active_.end() && chain->pos <= dot.y + dot.h; ++chain) {
      if (chain->x1 < dot.x - kLargestRowGap) {
        if (!chain->Has(kChainClosed)) chain->flags |= kChainClosed, ++closed_;
        continue;
      }
      const int overlap = std::min(chain->bottom, dot.y + dot.h) - std::max(chain->top, static_cast<int>(dot.y));
      if (overlap > best) best = overlap, winner = chain;
    }
    if (winner == active_.end()) {
      DotChain started;
      started.x0 = dot.x;
      Extend(started, index);
      active_.insert(std::ranges::lower_bound(active_, started.pos, {}, &DotChain::pos), std::move(started));
    } else {
      Extend(*winner, index);
      KeepSorted(winner - active_.begin());
    }
    if (closed_ >= kClosedRowsPerFlush) Flush(false);
  }

  void Extend(DotChain& chain, int index) const {
    const PeriodicDot& dot = dots_[index];
    chain.dots.push_back(index);
    chain.top = dot.y, chain.bottom = dot.y + dot.h, chain.x1 = dot.x + dot.w;
    chain.pos = dot.y;
  }

  void KeepSorted(ptrdiff_t at) {
    for (; at > 0 && active_[at - 1].pos > active_[at].pos; --at) std::swap(active_[at - 1], active_[at]);
    for (; at + 1 < std::ssize(active_) && active_[at + 1].pos < active_[at].pos; ++at)
      std::swap(active_[at + 1], active_[at]);
  }

  void Flush(bool all) {
    std::vector<DotChain> open;
    for (DotChain& chain : active_) (all || chain.Has(kChainClosed) ? finished_ : open).push_back(std::move(chain));
    active_ = std::move(open);
    closed_ = 0;
  }

  const std::vector<PeriodicDot>& dots_;
  std::vector<DotChain> active_;  // by pos
  std::vector<DotChain> finished_;
  int closed_ = 0;
};

// The pitch of the rows, from the first long row of each of up to a hundred groups of rows. 0 without enough rows.
double RoughDotPeriod(const std::vector<DotChain>& chains, const std::vector<PeriodicDot>& dots) {
  const int count = static_cast<int>(chains.size());
  const int group = count <= kPeriodSampleGroups ? 1 : count / kPeriodSampleGroups;
  CMeanf periods;
  for (int start = 0; start < count && start / group < kPeriodSampleGroups; start += group) {
    const auto end = chains.begin() + std::min(start + group, count);
    const auto chain =
        std::find_if(chains.begin() + start, end, [](const DotChain& c) { return c.count >= kFewestDotsForPeriod; });
    if (chain == end) continue;
    CMeanf steps;
    for (size_t i = 1; i < chain->dots.size(); ++i) steps.Add(dots[chain->dots[i]].x - dots[chain->dots[i - 1]].x);
    periods.Add(steps.Get(5, 1, 15, 2));
  }
  return periods.Count() >= kFewestPeriodSamples ? periods.Get(5, 2) : 0;
}

// Marks the dots that lie whole periods from their row neighbours and makes the rows that mostly do dotted lines.
// Returns the mean one-period distance, or 0 when too few dots keep the period.
double EstimateDotPeriod(std::vector<DotChain>& chains, std::vector<PeriodicDot>& dots, double rough) {
  const double tolerance = rough < 7 ? 2.0 : 3.0;
  double period_sum = 0;
  int period_pairs = 0;
  int64_t matched_total = 0, unmatched_total = 0;
  for (DotChain& chain : chains) {
    double chain_sum = 0;
    int chain_pairs = 0, matched = 0;
    double previous = dots[chain.dots.front()].x;
    for (size_t i = 1; i < chain.dots.size(); ++i) {
      PeriodicDot &left = dots[chain.dots[i - 1]], &right = dots[chain.dots[i]];
      const double step = right.CentreX() - previous;
      previous = std::trunc(right.CentreX());
      const double multiple = std::floor(step / rough + 0.5);
      if (multiple > kLargestPeriodMultiple || std::abs(step - multiple * rough) >= tolerance) continue;
      left.flags |= kDotOnPeriod, right.flags |= kDotOnPeriod;
      ++matched;
      if (std::abs(step - rough) < tolerance) {
        chain_sum += VectorLength(right.Centre() - left.Centre());
        ++chain_pairs;
        right.flags |= kDotPeriodLeft, left.flags |= kDotPeriodRight;
      }
    }
    matched_total += matched;
    unmatched_total += chain.count - 1 - matched;
    if (chain_pairs < 1 || matched <= 2 * chain.count / 3) continue;
    chain.flags |= kChainDotted;
    period_sum += chain_sum, period_pairs += chain_pairs;
    for (const int dot : chain.dots) {
      if (dots[dot].Has(kDotOnPeriod)) dots[dot].flags |= kDotOnLine;
    }
  }
  if (period_pairs == 0 || matched_total <= kMatchedPerUnmatched * unmatched_total) return 0;
  return period_sum / period_pairs;
}

// The dotted lines keep only their dots on the line; the other dots of the rows are loose. Specks outside the area
// are in no row and stay out of the lattice.
void SplitDottedLines(DotRows& rows, std::vector<DotChain>& chains) {
  std::vector<bool> in_row(rows.dots.size());
  for (DotChain& chain : chains) {
    for (const int dot : chain.dots) in_row[dot] = true;
    if (!chain.Has(kChainDotted)) continue;
    std::erase_if(chain.dots, [&](int dot) { return !rows.dots[dot].Has(kDotOnLine); });
    rows.lines.push_back(std::move(chain));
  }
  for (int dot = 0; dot < std::ssize(rows.dots); ++dot) {
    if (in_row[dot] && !rows.dots[dot].Has(kDotOnLine)) rows.loose.push_back(dot);
  }
}

// A line through the first dot that starts a period and the last that ends one; a long line evens out its ends.
void LineThroughEnds(DotChain& line, const std::vector<PeriodicDot>& dots, CMeanf& slopes) {
  const auto has = [&](int dot, DotFlag flag) { return dots[dot].Has(flag); };
  const auto first = std::ranges::find_if(line.dots, [&](int dot) { return has(dot, kDotPeriodRight); });
  const auto last =
      std::find_if(line.dots.rbegin(), line.dots.rend(), [&](int dot) { return has(dot, kDotPeriodLeft); });
  const int from_start = static_cast<int>(first - line.dots.begin());
  const int from_end = static_cast<int>(last - line.dots.rbegin());
  const int span = line.count - 1 - from_end - from_start;
  CTVector start = dots[*first].Centre(), end = dots[*last].Centre();
  if (span >= kLongLineSpan) {
    int used = 0;
    for (auto dot = first + 1; dot != line.dots.end() && used < kEndPointNeighbours; ++dot) {
      if (has(*dot, kDotPeriodLeft)) start.y = (start.y + dots[*dot].CentreY()) / 2, ++used;
    }
    used = 0;
    for (auto dot = last + 1; dot != line.dots.rend() && used < kEndPointNeighbours; ++dot) {
      if (has(*dot, kDotPeriodRight)) end.y = (end.y + dots[*dot].CentreY()) / 2, ++used;
    }
  }
  line.line = Line(CTPoint(start.x, start.y), CTPoint(end.x, end.y));
  if (span < kShortestOwnLine) {
    line.flags |= kChainNoOwnLine;
  } else {
    slopes.Add(-line.line.a / line.line.b);
  }
}

// Gives each dotted line its line and its key; returns the mean slope.
double FitDotLines(std::vector<DotChain>& lines, const std::vector<PeriodicDot>& dots) {
  CMeanf slopes;
  for (DotChain& line : lines) LineThroughEnds(line, dots, slopes);
  const double slope = slopes.Get(4, 1);
  for (DotChain& line : lines) {
    if (line.Has(kChainNoOwnLine) && line.dots.size() > 2) {
      CLMS fit;
      for (const int dot : line.dots) {
        if (dots[dot].Has(kDotOnPeriod)) fit.Add(dots[dot].CentreX(), dots[dot].CentreY());
      }
      double m = 0, q = 0;
      if (fit.Count() >= 3 && fit.Calc(m, q)) {
        line.line = {-m, 1, q};
        if (std::abs(m - slope) < kSlopeTolerance) line.flags &= ~kChainNoOwnLine;
      }
    }
    if (!line.Has(kChainNoOwnLine) && std::abs(-line.line.a / line.line.b - slope) > kSlopeTolerance)
      line.flags |= kChainNoOwnLine;
  }
  for (DotChain& line : lines) {
    const double middle_x = (line.x0 + line.x1) / 2.0;
    if (line.Has(kChainNoOwnLine)) {
      const double middle_y = (dots[line.dots.front()].CentreY() + dots[line.dots.back()].CentreY()) / 2;
      line.key = static_cast<float>(middle_y - middle_x * slope);
      line.line = LineThroughPoint({1, slope}, CTPoint(0, line.key));
      line.flags &= ~kChainNoOwnLine;
    } else {
      line.key = static_cast<float>(line.YAt(middle_x) - slope * middle_x);
    }
  }
  return slope;
}

// The distance from line i down to a later line j in the middle of what both cover; none when they share no column.
std::optional<double> DistanceBelow(const DotChain& upper, const DotChain& lower) {
  const int left = std::max(upper.x0, lower.x0), right = std::min(upper.x1, lower.x1);
  if (left >= right) return std::nullopt;
  const double middle = (left + right) / 2.0;
  return lower.YAt(middle) - upper.YAt(middle);
}

double EstimateLineSpacing(const std::vector<DotChain>& lines, double period, int dpi) {
  CMeanf spacings;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const auto distance = DistanceBelow(lines[i], lines[j]);
      if (!distance) continue;
      if (*distance > 0 && *distance < 1.5 * period) spacings.Add(*distance);
      break;
    }
  }
  const double spacing = spacings.Count() ? spacings.Get(4, 1) : 0;
  return dpi <= kLowResolutionDpi ? spacing / 3 * dpi / 100 : spacing;
}

// Adds the centre differences of the dots of two neighbouring lines that stand over each other, pair by pair while
// both go on by whole periods.
void AddRowShifts(const DotChain& upper, const DotChain& lower, const std::vector<PeriodicDot>& dots, double period,
                  CTVector& sum, int& pairs) {
  const int left = std::max(upper.x0, lower.x0), right = std::min(upper.x1, lower.x1);
  auto above = std::ranges::find_if(upper.dots, [&](int dot) {
    const PeriodicDot& d = dots[dot];
    return d.x >= left && d.x < right && (d.Has(kDotPeriodLeft) || d.Has(kDotPeriodRight));
  });
  if (above == upper.dots.end()) return;
  const int x = dots[*above].x;
  auto below = std::ranges::find_if(lower.dots, [&](int dot) { return dots[dot].x >= x && dots[dot].x < x + period; });
  if (below == lower.dots.end() || !dots[*below].Has(kDotPeriodRight)) return;
  while (dots[*above].Has(kDotPeriodRight) && dots[*below].Has(kDotPeriodRight)) {
    if (++above == upper.dots.end() || ++below == lower.dots.end()) break;
    sum = sum + (dots[*below].Centre() - dots[*above].Centre());
    ++pairs;
  }
}

std::optional<CTVector> EstimateRowShift(const std::vector<DotChain>& lines, const std::vector<PeriodicDot>& dots,
                                         double period, double spacing) {
  CTVector sum;
  int pairs = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::ssize(lines[i].dots) < kFewestDotsForShift) continue;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const auto distance = DistanceBelow(lines[i], lines[j]);
      if (!distance) continue;
      if (*distance > 2 * spacing) break;
      if (*distance <= 0 || std::abs(*distance - spacing) >= 0.5 * spacing) continue;
      AddRowShifts(lines[i], lines[j], dots, period, sum, pairs);
      break;
    }
  }
  if (pairs == 0) return std::nullopt;
  return sum * (1.0 / pairs);
}

// A dotted line with no other near above or below it is isolated: a dotted rule rather than a lattice.
void MarkLineNeighbours(std::vector<DotChain>& lines, double spacing) {
  const int reach = 4 * static_cast<int>(spacing);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::ssize(lines[i].dots) < kFewestDotsForNeighbours) continue;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const auto distance = DistanceBelow(lines[i], lines[j]);
      if (!distance) continue;
      if (*distance >= reach) break;
      if (*distance > 0) lines[i].flags |= kChainLineBelow, lines[j].flags |= kChainLineAbove;
    }
  }
  for (DotChain& line : lines) {
    if (std::ssize(line.dots) >= kFewestDotsForNeighbours && line.Has(kChainDotted) && !line.Has(kChainLineAbove) &&
        !line.Has(kChainLineBelow)) {
      line.flags |= kChainIsolated;
    }
  }
}

bool MeasureDotRows(const SpeckList& specks, const RECT& area, const CImage& image, DotRows& rows) {
  rows.dots = DotsOf(specks, image.Width());
  std::vector<int> inside;
  for (int dot = 0; dot < std::ssize(rows.dots); ++dot) {
    if (Contains(area, POINT{rows.dots[dot].x, rows.dots[dot].y})) inside.push_back(dot);
  }
  if (std::ssize(inside) < kFewestDots) return false;
  std::vector<DotChain> chains = ChainBuilder(rows.dots).Build(std::move(inside));

  const double rough = RoughDotPeriod(chains, rows.dots);
  if (rough < kSmallestPeriod || rough > kLargestPeriod) return false;
  rows.period = EstimateDotPeriod(chains, rows.dots, rough);
  if (rows.period == 0) return false;
  SplitDottedLines(rows, chains);
  rows.slope = FitDotLines(rows.lines, rows.dots);
  std::ranges::stable_sort(rows.lines, {}, &DotChain::key);
  const double spacing = EstimateLineSpacing(rows.lines, rows.period, image.GetResolution().cx);
  const auto shift = EstimateRowShift(rows.lines, rows.dots, rows.period, spacing);
  if (!shift || (shift->x == 0 && shift->y == 0)) return false;
  rows.shift = *shift;
  MarkLineNeighbours(rows.lines, spacing);
  return true;
}

}  // namespace

RECERR RemovePeriodicDots(SpeckList& specks, const RECT& area, CImage* image, CImage* noise_map, bool* found) {
  *found = false;
  if (!image || !noise_map) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  DotRows rows;
  if (!MeasureDotRows(specks, area, *image, rows)) return REC_OK;
  *found = FitAndRemoveDotLattice(rows, *image, *noise_map, kPepper2);
  return REC_OK;
}

}  // namespace velmora
