#include "imaging/despeckle/dotted_rules.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

// A light gray rule that a bilevel print dithered is a row or a column of dots a pixel or two across, a few pixels
// apart: each dot is alone in the windows of the speck filters, but the dots stand in one line, for a good stretch,
// with nothing else beside them. A screen's dots also stand in lines, but in lines side by side at the screen's pitch.
constexpr int kLargestDotGapPerInch = 25;  // the longest gap between two dots of a rule is an inch by this
constexpr int kShortestRulePerInch = 5;    // a dotted rule is at least an inch by this long
constexpr int kNearestNeighbourLine = 2;   // pixels across the rule to the nearest line of a screen

// A point of the image seen along a line: `line` across it, `along` on it.
struct LinePoint {
  int line = 0, along = 0;
  auto operator<=>(const LinePoint&) const = default;
};

struct RuleGeometry {
  int largest_gap = 0;    // pixels along
  int shortest_span = 0;  // pixels along
};

// The removed points, sorted by line and then along.
class RemovedPoints {
 public:
  explicit RemovedPoints(std::vector<LinePoint> points) : points_(std::move(points)) {}

  const std::vector<LinePoint>& All() const { return points_; }

  // On `line`, from `first` to `last` along.
  size_t CountOn(int line, int first, int last) const {
    const auto from = std::lower_bound(points_.begin(), points_.end(), LinePoint{line, first});
    const auto to = std::upper_bound(from, points_.end(), LinePoint{line, last});
    return static_cast<size_t>(to - from);
  }

 private:
  std::vector<LinePoint> points_;
};

// Whether a line beside the chain, nearer than the rule's largest gap, lost about as many lone dots over its length:
// the chain is then one of the lines of a screen. Letters beside a rule keep their pixels, and pepper is sparse.
bool IsScreenLine(const RemovedPoints& removed, std::span<const LinePoint> chain, const RuleGeometry& rule) {
  const int line = chain.front().line, first = chain.front().along, last = chain.back().along;
  for (int across = kNearestNeighbourLine; across <= rule.largest_gap; ++across) {
    for (const int beside : {line - across, line + across}) {
      if (2 * removed.CountOn(beside, first, last) >= chain.size()) return true;
    }
  }
  return false;
}

// The removed points of one line, in order along it, that form dotted rules, added to `kept`.
void FindRulesOnLine(const RemovedPoints& removed, std::span<const LinePoint> points, const RuleGeometry& rule,
                     std::vector<LinePoint>& kept) {
  size_t start = 0;
  for (size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && points[i].along - points[i - 1].along <= rule.largest_gap) continue;
    const std::span<const LinePoint> chain = points.subspan(start, i - start);
    start = i;
    if (chain.back().along - chain.front().along < rule.shortest_span || IsScreenLine(removed, chain, rule)) continue;
    kept.insert(kept.end(), chain.begin(), chain.end());
  }
}

std::vector<LinePoint> FindRules(const RemovedPoints& removed, const RuleGeometry& rule) {
  std::vector<LinePoint> kept;
  // Without a resolution to measure them by, no dots make a rule.
  if (rule.largest_gap <= kNearestNeighbourLine) return kept;
  const std::vector<LinePoint>& points = removed.All();
  for (auto first = points.begin(); first != points.end();) {
    const auto last = std::find_if(first, points.end(), [&](LinePoint point) { return point.line != first->line; });
    FindRulesOnLine(removed, std::span(first, last), rule, kept);
    first = last;
  }
  return kept;
}

}  // namespace

void KeepDottedRules(const CImage& original, CImage& filtered) {
  if (original.Width() != filtered.Width() || original.Height() != filtered.Height() ||
      original.GetBitsPerPixel() != 1 || filtered.GetBitsPerPixel() != 1)
    return;
  std::vector<LinePoint> rows;
  const int bytes = BytesForBits(original.Width());
  for (int y = 0; y < original.Height(); ++y) {
    const uint8_t *before = original.Row(y), *after = filtered.Row(y);
    for (int byte = 0; byte < bytes; ++byte) {
      const uint8_t inside = byte + 1 < bytes ? 0xFF : PixelsBefore(original.Width());
      const uint8_t removed = before[byte] & ~after[byte] & inside;
      for (int bit = 0; removed != 0 && bit < 8; ++bit) {
        if (removed & (0x80 >> bit)) rows.push_back({y, 8 * byte + bit});
      }
    }
  }
  if (rows.empty()) return;
  std::vector<LinePoint> columns;
  columns.reserve(rows.size());
  for (const LinePoint point : rows) columns.push_back({point.along, point.line});
  std::sort(columns.begin(), columns.end());
  const SIZE resolution = original.GetResolution();
  const RuleGeometry level{resolution.cx / kLargestDotGapPerInch, resolution.cx / kShortestRulePerInch};
  const RuleGeometry upright{resolution.cy / kLargestDotGapPerInch, resolution.cy / kShortestRulePerInch};
  for (const LinePoint point : FindRules(RemovedPoints(std::move(rows)), level))
    SetRowBit(filtered.Row(point.line), point.along);
  for (const LinePoint point : FindRules(RemovedPoints(std::move(columns)), upright))
    SetRowBit(filtered.Row(point.along), point.line);
}

}  // namespace velmora
