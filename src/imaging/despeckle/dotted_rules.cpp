#include "imaging/despeckle/dotted_rules.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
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
constexpr int kLeastDotPitch = 2;          // pixels along: dots with white between them
// Pixels along from dot to dot, most often, where a dither made a light gray rule of lone dots: one white pixel between
// them. Printed leaders set their round dots further apart, at a pitch of their own.
constexpr int kDitherPitch = kLeastDotPitch;
// A rule of two or more lines that a dither made lighter still sets its dots further apart on each line, but staggers
// them from line to line, where a printed round dot stands over itself. Up to this pitch its lines are told by that.
constexpr int kLargestStaggeredPitch = 4;

// A point of the image seen along a line: `line` across it, `along` on it.
struct LinePoint {
  int line = 0, along = 0;
  auto operator<=>(const LinePoint&) const = default;
};

struct RuleGeometry {
  int largest_gap = 0;    // pixels along
  int shortest_span = 0;  // pixels along
};

// Points seen along lines, sorted by line and then along.
class SortedPoints {
 public:
  explicit SortedPoints(std::vector<LinePoint> points) : points_(std::move(points)) {}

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

// Whether a line beside the chain, nearer than the rule's largest gap, has about as many of the lone dots over its
// length: the chain is then one of the lines of a screen. Letters beside a rule keep their pixels, and pepper is
// sparse.
bool IsScreenLine(const SortedPoints& dots, std::span<const LinePoint> chain, const RuleGeometry& rule) {
  const int line = chain.front().line, first = chain.front().along, last = chain.back().along;
  for (int across = kNearestNeighbourLine; across <= rule.largest_gap; ++across) {
    for (const int beside : {line - across, line + across}) {
      if (2 * dots.CountOn(beside, first, last) >= chain.size()) return true;
    }
  }
  return false;
}

// The pixels of an image, as the filters left them or as they were, seen along rows, or along columns when `upright` is
// set.
class FilteredLines {
 public:
  FilteredLines(const CImage& image, bool upright) : image_(image), upright_(upright) {}

  bool IsBlack(int line, int along) const {
    const int x = upright_ ? line : along, y = upright_ ? along : line;
    return x >= 0 && y >= 0 && x < image_.Width() && y < image_.Height() && IsBitSet(image_.Row(y), x);
  }

 private:
  const CImage& image_;
  bool upright_;
};

// The filters take the dots of a rule where they find them among other specks, block by block, and leave the rest: a
// stretch that they took may be shorter than a rule, while the rule goes on beyond it in the dots they left, at the
// same pitch, each alone on its line. The chain reaches as far as those dots continue it, up to `enough`.
int ReachOfDots(const FilteredLines& filtered, int line, int end, int pitch, int step, int enough) {
  const auto lone_dot_at = [&](int along) {
    return filtered.IsBlack(line, along) && !filtered.IsBlack(line, along - 1) && !filtered.IsBlack(line, along + 1);
  };
  int at = end;
  while (std::abs(at - end) < enough) {
    int next = -1;
    for (const int distance : {pitch, pitch - 1, pitch + 1}) {
      if (lone_dot_at(at + step * distance)) {
        next = at + step * distance;
        break;
      }
    }
    if (next < 0) break;
    at = next;
  }
  return std::abs(at - end);
}

// The pitch at which the points of a chain follow each other most often; 0 for a lone point.
int PitchOf(std::span<const LinePoint> chain) {
  std::map<int, int> counts;
  for (size_t i = 1; i < chain.size(); ++i) ++counts[chain[i].along - chain[i - 1].along];
  int pitch = 0, most = 0;
  for (const auto& [gap, count] : counts) {
    if (count > most) pitch = gap, most = count;
  }
  return pitch;
}

// The length of the rule that a chain of removed points is part of, counting the dots that the filters left at its
// ends.
int RuleSpan(const FilteredLines& filtered, std::span<const LinePoint> chain, const RuleGeometry& rule) {
  const int span = chain.back().along - chain.front().along;
  const int pitch = PitchOf(chain);
  if (span >= rule.shortest_span || pitch < kLeastDotPitch) return span;
  const int line = chain.front().line, missing = rule.shortest_span - span;
  const int before = ReachOfDots(filtered, line, chain.front().along, pitch, -1, missing);
  return span + before + ReachOfDots(filtered, line, chain.back().along, pitch, 1, missing - before);
}

// The removed points of one line, in order along it, that form dotted rules, added to `kept`.
void FindRulesOnLine(const SortedPoints& removed, const FilteredLines& filtered, std::span<const LinePoint> points,
                     const RuleGeometry& rule, std::vector<LinePoint>& kept) {
  size_t start = 0;
  for (size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && points[i].along - points[i - 1].along <= rule.largest_gap) continue;
    const std::span<const LinePoint> chain = points.subspan(start, i - start);
    start = i;
    if (RuleSpan(filtered, chain, rule) < rule.shortest_span || IsScreenLine(removed, chain, rule)) continue;
    kept.insert(kept.end(), chain.begin(), chain.end());
  }
}

std::vector<LinePoint> FindRules(const SortedPoints& removed, const FilteredLines& filtered, const RuleGeometry& rule) {
  std::vector<LinePoint> kept;
  // Without a resolution to measure them by, no dots make a rule.
  if (rule.largest_gap <= kNearestNeighbourLine) return kept;
  const std::vector<LinePoint>& points = removed.All();
  for (auto first = points.begin(); first != points.end();) {
    const auto last = std::find_if(first, points.end(), [&](LinePoint point) { return point.line != first->line; });
    FindRulesOnLine(removed, filtered, std::span(first, last), rule, kept);
    first = last;
  }
  return kept;
}

// The black pixels of a 1-bit image with white on both sides along rows, or along columns when `upright` is set, sorted
// by line and then along.
std::vector<LinePoint> LoneDots(const CImage& image, bool upright) {
  std::vector<LinePoint> dots;
  const int width = image.Width(), height = image.Height();
  const auto black = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height && IsBitSet(image.Row(y), x);
  };
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = 0; x < width; ++x) {
      if (row[x >> 3] == 0) {
        x |= 7;
        continue;
      }
      if (!IsBitSet(row, x)) continue;
      if (upright ? black(x, y - 1) || black(x, y + 1) : black(x - 1, y) || black(x + 1, y)) continue;
      dots.push_back(upright ? LinePoint{x, y} : LinePoint{y, x});
    }
  }
  if (upright) std::sort(dots.begin(), dots.end());
  return dots;
}

// Whether the line beside a chain, on one side or the other, holds about as many lone dots over its length, all of them
// between the chain's dots and none over them: the chain and that line are then two lines of one dithered rule.
bool IsStaggered(const SortedPoints& dots, std::span<const LinePoint> chain) {
  const int line = chain.front().line, first = chain.front().along, last = chain.back().along;
  for (const int beside : {line - 1, line + 1}) {
    if (4 * dots.CountOn(beside, first, last) < 3 * chain.size()) continue;
    const auto over =
        std::ranges::count_if(chain, [&](LinePoint dot) { return dots.CountOn(beside, dot.along, dot.along) > 0; });
    if (8 * static_cast<size_t>(over) <= chain.size()) return true;
  }
  return false;
}

// Whether more than one dot of a chain in this many touches print on a line beside it: the chain is then the ragged
// edge of a printed rule or stroke, which a threshold broke into dots, and no rule of its own. The dots of a dithered
// rule have white beside them, or the dots of its other line between them.
constexpr int kDotsPerEdgeDot = 4;

bool EdgesPrint(const FilteredLines& image, std::span<const LinePoint> chain) {
  const auto touching = std::ranges::count_if(chain, [&](LinePoint dot) {
    return image.IsBlack(dot.line - 1, dot.along) || image.IsBlack(dot.line + 1, dot.along);
  });
  return kDotsPerEdgeDot * static_cast<size_t>(touching) > chain.size();
}

// A rule of a lighter gray that a dither made of one line sets its dots two and three pixels apart by turns, or three
// apart where the dither carries less of its error along the line than across it: lone dots so close stand in a rule,
// however it was printed, and no leader sets its dots so tight.
constexpr int kLargestLonePitch = kDitherPitch + 1;

// Whether the dots of a chain follow each other as a dither sets them on a light rule.
bool IsDitherOfRule(const SortedPoints& dots, std::span<const LinePoint> chain) {
  const int pitch = PitchOf(chain);
  return (pitch >= kDitherPitch && pitch <= kLargestLonePitch) ||
         (pitch > kDitherPitch && pitch <= kLargestStaggeredPitch && IsStaggered(dots, chain));
}

// The stretches of the lines of `dots`, the lone dots of `image`, that a dither made of a light rule: lone dots at the
// dither's pitch, close enough for a rule and long enough, with no like lines beside them as a screen has and no print
// along them. Each is the run of its dots.
std::vector<std::span<const LinePoint>> DitheredRules(const SortedPoints& dots, const FilteredLines& image,
                                                      const RuleGeometry& rule) {
  std::vector<std::span<const LinePoint>> rules;
  if (rule.largest_gap <= kNearestNeighbourLine) return rules;
  const std::vector<LinePoint>& points = dots.All();
  size_t start = 0;
  for (size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && points[i].line == points[i - 1].line &&
        points[i].along - points[i - 1].along <= rule.largest_gap)
      continue;
    const std::span<const LinePoint> chain = std::span(points).subspan(start, i - start);
    start = i;
    if (chain.back().along - chain.front().along < rule.shortest_span || !IsDitherOfRule(dots, chain) ||
        IsScreenLine(dots, chain, rule) || EdgesPrint(image, chain))
      continue;
    rules.push_back(chain);
  }
  return rules;
}

// A light gray rule two pixels thick that a dither broke sets its dots on both of its lines, staggered from line to
// line, so that taken together they follow each other closely while they seldom stand one over the other, and the
// lines on either side of the pair stay white. Each of the two lines alone may hold dots that touch, or dots further
// apart than a one-line dither sets them, so it does not read as a rule by itself. A printed dotted rule of two lines
// sets its dots one over the other.
constexpr int kPairLines = 2;
// Parts of the pair's positions along, from its first dot to its last, that hold a dot on one line or the other at the
// least: a dither of a gray light enough to vanish in the blur still covers more than this.
constexpr int kLeastPairCoverNumerator = 2, kLeastPairCoverDenominator = 3;
// At most one position in this many holding dots holds them on both lines.
constexpr int kPositionsPerDoubleDot = 4;
// At least one position in this many holding dots holds one on each line.
constexpr int kPositionsPerLineDot = 4;

// A position along a pair of lines, the pair named by its first `line`, and which of its two lines hold a dot there.
struct PairPoint {
  LinePoint at;
  uint8_t lines = 0;  // bit 0 for the pair's first line, bit 1 for its second
};

constexpr uint8_t kBothLines = 3;

// The positions of the pairs of neighbouring lines of a 1-bit image, rows or columns when `upright` is set, that hold a
// dot on one line of the pair or both while the lines on either side are white there, sorted by pair and along.
std::vector<PairPoint> PairPoints(const CImage& image, bool upright) {
  const FilteredLines lines(image, upright);
  const int count = upright ? image.Width() : image.Height();
  std::vector<PairPoint> points;
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      if (row[x >> 3] == 0) {
        x |= 7;
        continue;
      }
      if (!IsBitSet(row, x)) continue;
      const int line = upright ? x : y, along = upright ? y : x;
      for (int first = std::max(line - 1, 0); first <= std::min(line, count - kPairLines); ++first) {
        if (lines.IsBlack(first - 1, along) || lines.IsBlack(first + kPairLines, along)) continue;
        points.push_back({{first, along}, static_cast<uint8_t>(1 << (line - first))});
      }
    }
  }
  std::ranges::sort(points, {}, &PairPoint::at);
  // One position of a pair with dots on both of its lines came twice.
  std::vector<PairPoint> merged;
  for (const PairPoint& point : points) {
    if (!merged.empty() && merged.back().at == point.at) {
      merged.back().lines |= point.lines;
    } else {
      merged.push_back(point);
    }
  }
  return merged;
}

// Whether the dots of a run of pair positions fall as a dither sets them on a light rule of two lines.
bool IsDitheredPair(std::span<const PairPoint> run) {
  const int span = run.back().at.along - run.front().at.along + 1, held = static_cast<int>(run.size());
  int both = 0, first = 0, second = 0;
  for (const PairPoint& point : run) {
    both += point.lines == kBothLines;
    first += (point.lines & 1) != 0;
    second += (point.lines & 2) != 0;
  }
  return kLeastPairCoverDenominator * held >= kLeastPairCoverNumerator * span &&
         kPositionsPerDoubleDot * both <= held && kPositionsPerLineDot * std::min(first, second) >= held;
}

// Whether a pair of lines further off than the pair's neighbours, nearer than the rule's largest gap, has about as many
// positions with dots over the run's length: the run is then two of the lines of a screen.
bool IsScreenPair(const std::vector<PairPoint>& points, std::span<const PairPoint> run, const RuleGeometry& rule) {
  const int line = run.front().at.line, first = run.front().at.along, last = run.back().at.along;
  const auto count_on = [&](int other) {
    const auto from = std::ranges::lower_bound(points, LinePoint{other, first}, {}, &PairPoint::at);
    const auto to = std::ranges::upper_bound(from, points.end(), LinePoint{other, last}, {}, &PairPoint::at);
    return static_cast<size_t>(to - from);
  };
  for (int across = kPairLines; across <= rule.largest_gap; ++across) {
    for (const int beside : {line - across, line + across}) {
      if (2 * count_on(beside) >= run.size()) return true;
    }
  }
  return false;
}

// The stretches of pairs of lines that a dither made of a light rule two pixels thick, each as the run of its
// positions. The run goes on over the few positions where a crossing rule darkens the lines beside the pair.
std::vector<std::span<const PairPoint>> DitheredPairs(const std::vector<PairPoint>& points, const RuleGeometry& rule) {
  std::vector<std::span<const PairPoint>> rules;
  if (rule.largest_gap <= kNearestNeighbourLine) return rules;
  size_t start = 0;
  for (size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && points[i].at.line == points[i - 1].at.line &&
        points[i].at.along - points[i - 1].at.along <= rule.largest_gap)
      continue;
    const std::span<const PairPoint> run = std::span(points).subspan(start, i - start);
    start = i;
    if (run.back().at.along - run.front().at.along >= rule.shortest_span && IsDitheredPair(run) &&
        !IsScreenPair(points, run, rule))
      rules.push_back(run);
  }
  return rules;
}

// The smoothing takes a light rule's dots below the threshold, all along the rule, but a darker rule of three lines or
// more comes through it as a line, while one of its lines may hold lone dots over a stretch of it. Where the
// enlargement holds ink on the stretch's lines, or on the line beside them, over at least this part of the stretch and
// of as long a stretch on either side of it, the stretch is a piece of a rule that the smoothing kept, and is left as
// the enlargement has it: drawn again, a line off the one that the rule came through as, it would make the rule slant
// or thicken there.
constexpr int kKeptCoverNumerator = 1, kKeptCoverDenominator = 2;
constexpr int kLinesBesideKept = 1;

}  // namespace

void DrawDitheredRules(const CImage& original, CImage& enlarged) {
  if (original.Width() <= 0 || original.Height() <= 0 || enlarged.Width() < original.Width() ||
      enlarged.Height() < original.Height() || original.GetBitsPerPixel() != 1 || enlarged.GetBitsPerPixel() != 1)
    return;
  const SIZE resolution = original.GetResolution();
  const RuleGeometry level{resolution.cx / kLargestDotGapPerInch, resolution.cx / kShortestRulePerInch};
  const RuleGeometry upright{resolution.cy / kLargestDotGapPerInch, resolution.cy / kShortestRulePerInch};
  // The pixels of the enlargement that cover a pixel of the original: at least one along each axis.
  const auto cover = [](int at, int from, int to) {
    const int first = static_cast<int>(int64_t{at} * to / from);
    return std::pair{first, std::max(first + 1, static_cast<int>(int64_t{at + 1} * to / from))};
  };
  const auto draw = [&](int x, int y) {
    const auto [x0, x1] = cover(x, original.Width(), enlarged.Width());
    const auto [y0, y1] = cover(y, original.Height(), enlarged.Height());
    for (int ey = y0; ey < y1; ++ey) {
      for (int ex = x0; ex < x1; ++ex) SetRowBit(enlarged.Row(ey), ex);
    }
  };
  const auto inked = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= original.Width() || y >= original.Height()) return false;
    const auto [x0, x1] = cover(x, original.Width(), enlarged.Width());
    const auto [y0, y1] = cover(y, original.Height(), enlarged.Height());
    for (int ey = y0; ey < y1; ++ey) {
      for (int ex = x0; ex < x1; ++ex) {
        if (IsBitSet(enlarged.Row(ey), ex)) return true;
      }
    }
    return false;
  };
  // A rule is drawn whole, from its first dot to its last, as the gray line that it was before the dither, on its
  // lines from `first` to `last`, unless the smoothing kept it: each is judged by the enlargement as the smoothing left
  // it, before any rule is drawn.
  struct Rule {
    bool upright = false;
    int first = 0, last = 0, from = 0, to = 0;
  };
  // Whether the enlargement holds ink on the rule's lines, or beside them, over most of the stretch from `from` to
  // `to`.
  const auto inked_along = [&](const Rule& rule, int from, int to) {
    int covered = 0;
    for (int along = from; along <= to; ++along) {
      for (int line = rule.first - kLinesBesideKept; line <= rule.last + kLinesBesideKept; ++line) {
        if (rule.upright ? inked(line, along) : inked(along, line)) {
          ++covered;
          break;
        }
      }
    }
    return kKeptCoverDenominator * covered >= kKeptCoverNumerator * (to - from + 1);
  };
  const auto kept = [&](const Rule& rule) {
    const int length = rule.to - rule.from + 1;
    return inked_along(rule, rule.from, rule.to) && inked_along(rule, rule.from - length, rule.from - 1) &&
           inked_along(rule, rule.to + 1, rule.to + length);
  };
  std::vector<Rule> found;
  for (const bool upright_rules : {false, true}) {
    const SortedPoints dots(LoneDots(original, upright_rules));
    for (const std::span<const LinePoint> rule :
         DitheredRules(dots, {original, upright_rules}, upright_rules ? upright : level)) {
      const int line = rule.front().line;
      found.push_back({upright_rules, line, line, rule.front().along, rule.back().along});
    }
    const std::vector<PairPoint> pair_points = PairPoints(original, upright_rules);
    for (const std::span<const PairPoint> rule : DitheredPairs(pair_points, upright_rules ? upright : level)) {
      const int line = rule.front().at.line;
      found.push_back({upright_rules, line, line + kPairLines - 1, rule.front().at.along, rule.back().at.along});
    }
  }
  // A rule that crossing rules or print broke into stretches, on one of its lines or the other, is judged as a whole:
  // stretches on the same lines or lines beside them follow each other across gaps shorter than they are, and the
  // smoothing kept the rule only if it kept it beyond all of them.
  const auto same_rule = [](const Rule& one, const Rule& other) {
    const int gap = std::max(one.from, other.from) - std::min(one.to, other.to);
    return one.upright == other.upright && one.first <= other.last + 1 && other.first <= one.last + 1 &&
           gap <= std::min(one.to - one.from, other.to - other.from);
  };
  std::vector<size_t> rule_of(found.size());
  std::iota(rule_of.begin(), rule_of.end(), size_t{0});
  const auto root = [&](size_t at) {
    while (rule_of[at] != at) at = rule_of[at] = rule_of[rule_of[at]];
    return at;
  };
  for (size_t one = 0; one < found.size(); ++one) {
    for (size_t other = one + 1; other < found.size(); ++other) {
      if (same_rule(found[one], found[other])) rule_of[root(other)] = root(one);
    }
  }
  std::vector<Rule> wholes(found);
  for (size_t at = 0; at < found.size(); ++at) {
    Rule& whole = wholes[root(at)];
    const Rule& piece = found[at];
    whole = {piece.upright, std::min(whole.first, piece.first), std::max(whole.last, piece.last),
             std::min(whole.from, piece.from), std::max(whole.to, piece.to)};
  }
  // The line beside a stretch, or one of its own, that holds the most ink of the enlargement along it.
  const auto darkest_line = [&](const Rule& rule) {
    int darkest = rule.first, most = -1;
    for (int line = rule.first - kLinesBesideKept; line <= rule.last + kLinesBesideKept; ++line) {
      int ink = 0;
      for (int along = rule.from; along <= rule.to; ++along) {
        ink += rule.upright ? inked(line, along) : inked(along, line);
      }
      if (ink > most) darkest = line, most = ink;
    }
    return darkest;
  };
  // A stretch of a kept rule on the line that the rule came through as only fills the rule's breaks, and is drawn.
  std::vector<Rule> lost;
  for (size_t at = 0; at < found.size(); ++at) {
    const Rule& piece = found[at];
    const int darkest = darkest_line(piece);
    if (!kept(wholes[root(at)]) || (darkest >= piece.first && darkest <= piece.last)) lost.push_back(piece);
  }
  for (const Rule& rule : lost) {
    for (int line = rule.first; line <= rule.last; ++line) {
      for (int along = rule.from; along <= rule.to; ++along) rule.upright ? draw(line, along) : draw(along, line);
    }
  }
}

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
  const std::vector<LinePoint> level_dots = FindRules(SortedPoints(std::move(rows)), {filtered, false}, level);
  const std::vector<LinePoint> upright_dots = FindRules(SortedPoints(std::move(columns)), {filtered, true}, upright);
  for (const LinePoint point : level_dots) SetRowBit(filtered.Row(point.line), point.along);
  for (const LinePoint point : upright_dots) SetRowBit(filtered.Row(point.along), point.line);
}

}  // namespace velmora
