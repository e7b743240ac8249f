/*
 * Measures, column by column, how far black reaches from a found line's middle on each side, and
 * judges the line by how even those reaches are. Each side's profile is boiled down to statistics:
 * the spread of its thin columns, the share of thick ones, the sudden jumps and the gaps between
 * thick stretches. The check first rejects by jumps and gaps, then accepts when one side is very
 * even or both are fairly so.
 */
#include "imaging/lines/surroundings.h"

#include "imaging/lines/search_context.h"

namespace velmora {
namespace {

constexpr int kMinColumns = 4;
constexpr int kMaxEndMargin = 4;
constexpr int kBandDepth = 32;
constexpr int kMinSlopedLength = 60;  // the slope of a shorter line is not trusted
constexpr int kMinThickExtent = 8;
constexpr int kMaxJumpPercent = 10;

enum class Side { kAfter = 1, kBefore = -1 };  // across the line

// For each column, how far the black reaches outward from the line's middle.
std::vector<int> MeasureSideProfile(const LineSearchContext& context, const FoundLine& line, Side side) {
  // The ends are left out, but not on a short line: at thickness 6, length 20 keeps 12 columns,
  // while length 16 keeps all 16.
  int margin = std::min(line.thickness, kMaxEndMargin);
  if (line.Length() <= 2 * margin + 8) margin = 0;
  const int count = std::max(0, line.Length() - 2 * margin);
  const int outward = static_cast<int>(side);
  const auto [least, most] = std::minmax(line.start.y, line.end.y);
  // Rows count outward from the line's innermost end for this side. With y going from 100 to 110,
  // the side before starts at row 109 with offset 10, so its first column begins at row 99, and
  // the side after begins at row 100: no pixel counts for both sides.
  const int base = side == Side::kAfter ? least : most;
  const int first_row = side == Side::kAfter ? base : base - 1;
  const int depth = most - least <= kBandDepth ? kBandDepth : 2 * kBandDepth;
  const int first_offset = (line.start.y - base) * outward;
  const int rise = line.Length() < kMinSlopedLength ? 0 : (line.end.y - line.start.y) * outward;

  std::vector<int> profile(count);
  for (int i = 0; i < count; ++i) {
    const int offset = first_offset + YOnLine({0, 0}, {count, rise}, i);
    int reach = offset;
    while (reach < depth && context.IsBlack({line.start.x + margin + i, first_row + reach * outward})) ++reach;
    profile[i] = reach - offset;
  }
  return profile;
}

struct SideStatistics {
  bool IsBelow(double max_variance, double max_thick_share) const {
    return variance < max_variance && thick_share < max_thick_share;
  }

  double variance = 0;     // of the thin columns
  double thick_share = 0;  // 1 when a quarter of the columns are thick
  int jump_percent = 0;
  int mean_gap = 0;  // between thick stretches
};

int CountJumps(std::span<const int> profile, int thickness) {
  const int step = std::clamp(thickness / 2, 3, 4);
  int jumps = 0;
  for (size_t i = 0; i + kMinColumns <= profile.size(); ++i) {
    // The height must differ from both of the next two columns, so one odd column just ahead makes
    // no jump here. The loop's bound keeps i + 2 inside the profile.
    jumps +=
        profile[i] > 0 && std::abs(profile[i] - profile[i + 1]) > step && std::abs(profile[i] - profile[i + 2]) > step;
  }
  return jumps;
}

SideStatistics SideProfileStatistics(std::span<const int> profile, int thickness) {
  const int count = static_cast<int>(profile.size());
  int thin = 0, thick = 0, gaps = 0, gap_sum = 0, gap_start = 0;
  double sum = 0, squares = 0;
  bool in_thick = false;
  for (int i = 0; i < count; ++i) {
    const int extent = profile[i];
    if (extent == 0 && thickness < 4) continue;  // the middle of a hairline may lie beside it
    const bool is_thick = extent >= std::max(kMinThickExtent, thickness);
    if (is_thick != in_thick) {
      // White before the first thick stretch is no gap, as `gap_start` is still 0 there.
      if (is_thick && gap_start > 0) {
        gap_sum += i - gap_start;
        ++gaps;
      }
      gap_start = i;
      in_thick = is_thick;
    }
    thick += is_thick;
    if (is_thick || extent == 0) continue;
    ++thin;
    sum += extent;
    squares += extent * extent;
  }
  const double mean = thin ? sum / thin : 0;
  // Thin reaches of 2 and 4 in equal number give (10 - 9) / 3, about 0.33. Without any gap the
  // whole length stands in, so that a side with no repeated thick stretches passes the gap test.
  return {.variance = thin ? (squares / thin - mean * mean) / 3 : 0,
          .thick_share = static_cast<double>(thick) / (count / kMinColumns),
          .jump_percent = CountJumps(profile, thickness) * 100 / count,
          .mean_gap = gaps ? gap_sum / gaps : count};
}

}  // namespace

bool CheckLineSurroundings(const LineSearchContext& context, const FoundLine& line) {
  const std::vector<int> profile = MeasureSideProfile(context, line, Side::kAfter);
  const int count = static_cast<int>(profile.size());
  // Both profiles have the same length, so this also keeps the divisions by `count / kMinColumns`
  // and `count` from dividing by zero on either side.
  if (count < kMinColumns) return false;
  const SideStatistics after = SideProfileStatistics(profile, line.thickness);
  const SideStatistics before = SideProfileStatistics(MeasureSideProfile(context, line, Side::kBefore), line.thickness);

  const bool strict = context.request.solid_check;
  const int max_thickness = context.request.max_thickness;
  const bool ragged = std::max(after.jump_percent, before.jump_percent) > kMaxJumpPercent;
  // Without the solid check a long line may be ragged: at a maximum thickness of 20, from 60
  // columns on.
  if (ragged && (strict || count / 3 < max_thickness)) return false;
  if (strict && std::max(after.mean_gap, before.mean_gap) < max_thickness) return false;

  const auto both_below = [&](double variance, double thick_share) {
    return after.IsBelow(variance, thick_share) && before.IsBelow(variance, thick_share);
  };
  const bool one_side_clean = after.IsBelow(0.2, 0.5) || before.IsBelow(0.2, 0.5);
  // The last test allows more spread as the line grows, 1.5 at length 3000, but fewer than about
  // one column in twenty may be thick.
  return one_side_clean || both_below(1, 1) || both_below(line.Length() / 15000.0 + 1.3, 0.2);
}

}  // namespace velmora
