#include "imagefile/render/glyph_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "imagefile/render/glyph_letters.h"

namespace velmora {
namespace {

// Fewer upright glyphs than this keep their order: a few letters give no sure sign of a scrambled page.
constexpr size_t kLeastScrambledGlyphs = 16;
// Whether the drawing order is no reading order: most steps from one upright glyph to the next leave the line or
// skip along it, and many go back along the line or up the page. Running text leaves a line once at its end and goes
// back only to start a column; a table drawn cell by cell skips along its rows but seldom goes back; letters placed
// in no order do both at every other step.
constexpr double kScrambledLeapShare = 0.5;
constexpr double kScrambledBackShare = 0.2;
// Whole words or lines placed in no order keep their letters in order, so the steps between their glyphs mostly stay
// on the line. Among the steps that leave a run of glyphs, running text climbs far up the page only to start a
// column; words placed in no order climb at about every other step. A raised mark, such as a note's number or an
// exponent, climbs less than a line.
constexpr size_t kLeastScrambledRuns = 16;
constexpr double kScrambledClimbShare = 0.3;
// In sizes of the glyph: how far a base line may stray within one line, how far back a step along the line goes
// before it counts, and the gap that parts the pieces of a line, as between two columns.
constexpr double kSameLineSizes = 0.3;
constexpr double kBackStepSizes = 0.5;
constexpr double kPieceGapSizes = 1.5;
// How far below a piece the piece that follows it in its column may start, in sizes of the glyph.
constexpr double kNextLineSizes = 2.5;
// In sizes of the glyph: how far up the page a step must go to climb over lines rather than to a raised mark.
constexpr double kClimbSizes = 1.5;
// Each piece looks for its successor among all the others; a page cut into more pieces than this keeps the order
// drawn rather than spend minutes on the search. A full page of small print has a few thousand.
constexpr size_t kMostPiecesToReorder = 20000;

bool IsUprightText(const VORN_CHAR& glyph) { return (glyph.count & kVornUnitCountMask) > 0 && IsUprightGlyph(glyph); }

enum class Step { kOn, kLeap, kBack };

Step StepBetween(const VORN_CHAR& from, const VORN_CHAR& to) {
  const double size = std::max(GlyphSize(from), GlyphSize(to));
  const double rise = to.originY - from.originY;
  if (rise < -kSameLineSizes * size) return Step::kBack;
  if (std::abs(rise) > kSameLineSizes * size) return Step::kLeap;
  if (to.originX < from.originX - kBackStepSizes * size) return Step::kBack;
  return to.left - from.right > kPieceGapSizes * size ? Step::kLeap : Step::kOn;
}

// Letters of Hebrew or Arabic, which a page may well draw from right to left.
bool IsRightToLeft(const VORN_CHAR& glyph) {
  const char16_t unit = glyph.units[0];
  return (unit >= 0x0590 && unit < 0x0900) || (unit >= 0xFB1D && unit < 0xFE00) || (unit >= 0xFE70 && unit < 0xFF00);
}

bool ClimbsOverLines(const VORN_CHAR& from, const VORN_CHAR& to) {
  return from.originY - to.originY > kClimbSizes * std::max(GlyphSize(from), GlyphSize(to));
}

bool IsScrambled(std::span<const VORN_CHAR> glyphs, std::span<const size_t> upright) {
  if (upright.size() < kLeastScrambledGlyphs) return false;
  size_t off = 0, back = 0, climbs = 0;
  for (size_t k = 0; k + 1 < upright.size(); ++k) {
    const VORN_CHAR& from = glyphs[upright[k]];
    const VORN_CHAR& to = glyphs[upright[k + 1]];
    const Step step = StepBetween(from, to);
    off += step != Step::kOn;
    back += step == Step::kBack;
    climbs += step == Step::kBack && ClimbsOverLines(from, to);
  }
  if (std::ranges::any_of(upright, [&](size_t i) { return IsRightToLeft(glyphs[i]); })) return false;
  const auto steps = static_cast<double>(upright.size() - 1);
  const bool letters_in_no_order = off > kScrambledLeapShare * steps && back > kScrambledBackShare * steps;
  const bool runs_in_no_order =
      off + 1 >= kLeastScrambledRuns && static_cast<double>(climbs) > kScrambledClimbShare * static_cast<double>(off);
  return letters_in_no_order || runs_in_no_order;
}

struct Piece {
  std::vector<size_t> glyphs;  // from left to right
  double left = 0, top = 0, right = 0, bottom = 0, size = 0;
};

void Extend(Piece& piece, const VORN_CHAR& glyph, size_t index) {
  if (piece.glyphs.empty()) {
    piece.left = glyph.left, piece.top = glyph.top, piece.right = glyph.right, piece.bottom = glyph.bottom;
  }
  piece.glyphs.push_back(index);
  piece.left = std::min(piece.left, glyph.left), piece.top = std::min(piece.top, glyph.top);
  piece.right = std::max(piece.right, glyph.right), piece.bottom = std::max(piece.bottom, glyph.bottom);
  piece.size = std::max(piece.size, GlyphSize(glyph));
}

// Glyphs whose sizes lie further apart than this ratio, where they stand over one another, share no line: on a slide
// a large label may stand behind a line of smaller text a little above its base line, and the glyphs of the two, taken
// for one line and laid out from left to right, came out letter by letter in turn ("TPthIeC" for "TPIC" over "the").
// A subscript or a superscript is as much smaller, but stands beside the glyphs of its line, and stays in it.
constexpr double kMostSizeRatioInLine = 1.4;
// The share of a glyph that a glyph of another size reaches over where the two stand over one another, rather than
// touch as a kerned subscript touches its base.
constexpr double kOverShare = 0.25;

// The glyphs of lines from the top of the page down, each line the glyphs on one base line.
std::vector<std::vector<size_t>> LinesOf(std::span<const VORN_CHAR> glyphs, std::vector<size_t> upright) {
  std::ranges::stable_sort(upright, [&](size_t a, size_t b) { return glyphs[a].originY < glyphs[b].originY; });
  std::vector<std::vector<size_t>> lines;
  double base = 0;
  for (const size_t index : upright) {
    const VORN_CHAR& glyph = glyphs[index];
    if (lines.empty() || glyph.originY - base > kSameLineSizes * GlyphSize(glyph)) {
      lines.emplace_back();
      base = glyph.originY;
    }
    lines.back().push_back(index);
  }
  return lines;
}

// The size class of each glyph of a line, 0 for the smallest: sizes within the ratio of their neighbours share one.
std::vector<size_t> SizeClasses(std::span<const VORN_CHAR> glyphs, const std::vector<size_t>& line) {
  std::vector<double> sizes;
  sizes.reserve(line.size());
  for (const size_t index : line) sizes.push_back(GlyphSize(glyphs[index]));
  std::vector<double> sorted = sizes;
  std::ranges::sort(sorted);
  std::vector<double> class_starts{sorted.front()};
  for (size_t k = 1; k < sorted.size(); ++k) {
    if (sorted[k - 1] > 0 && sorted[k] > kMostSizeRatioInLine * sorted[k - 1]) class_starts.push_back(sorted[k]);
  }
  std::vector<size_t> classes;
  classes.reserve(line.size());
  for (const double size : sizes) {
    classes.push_back(static_cast<size_t>(std::ranges::upper_bound(class_starts, size) - class_starts.begin()) - 1);
  }
  return classes;
}

// A line whose glyphs of clearly different sizes stand over one another, cut into a line for each size.
std::vector<std::vector<size_t>> LinesOfOneSize(std::span<const VORN_CHAR> glyphs, const std::vector<size_t>& line) {
  const std::vector<size_t> classes = SizeClasses(glyphs, line);
  const size_t class_count = *std::ranges::max_element(classes) + 1;
  if (class_count == 1) return {line};
  std::vector<size_t> by_left(line.size());
  std::iota(by_left.begin(), by_left.end(), size_t{0});
  std::ranges::stable_sort(by_left, [&](size_t a, size_t b) { return glyphs[line[a]].left < glyphs[line[b]].left; });
  // Across the line from the left, the furthest right that the glyphs of each size reach.
  std::vector<double> reach(class_count, -HUGE_VAL);
  bool over = false;
  for (const size_t k : by_left) {
    const VORN_CHAR& glyph = glyphs[line[k]];
    const double share = kOverShare * (glyph.right - glyph.left);
    for (size_t other = 0; other < class_count && !over; ++other) {
      over = other != classes[k] && reach[other] - glyph.left > share;
    }
    reach[classes[k]] = std::max(reach[classes[k]], glyph.right);
  }
  if (!over) return {line};
  std::vector<std::vector<size_t>> cut(class_count);
  for (size_t k = 0; k < line.size(); ++k) cut[classes[k]].push_back(line[k]);
  std::erase_if(cut, [](const std::vector<size_t>& part) { return part.empty(); });
  return cut;
}

// A word that a page draws over another on the same base line, as a label placed over a label, has its letters
// between the other's when the line is laid out glyph by glyph from the left ("toitnallet" for "total" over "inlet").
// Such words keep their letters together: a run of glyphs drawn one after the other along the line whose span reaches
// this share of a glyph's size into another such run goes with it as a whole, the runs in order of their left edges.
// A lone glyph drawn apart, such as an accent placed after its word, is no run of its own and takes its place by x.
constexpr double kWordOverlapSizes = 0.5;
constexpr size_t kLeastGlyphsOfOverlappingRun = 2;

struct DrawnRun {
  std::vector<size_t> glyphs;  // in the order drawn
  double left = 0, right = 0, size = 0;
};

// The glyphs of one line from left to right, overlapping words each whole. The first glyph of each such word after
// the first is marked in `starts_word`: it steps back from the word before, too little for a word end by its gap.
std::vector<size_t> LineLeftToRight(std::span<const VORN_CHAR> glyphs, std::vector<size_t> line,
                                    std::vector<bool>& starts_word) {
  const auto by_x = [&](size_t a, size_t b) { return glyphs[a].originX < glyphs[b].originX; };
  std::ranges::sort(line);
  std::vector<DrawnRun> runs;
  for (const size_t index : line) {
    const VORN_CHAR& glyph = glyphs[index];
    // Within a word the pen only moves on: a glyph that stands before the one drawn last begins another run.
    const auto continues = [&](const VORN_CHAR& last) {
      return StepBetween(last, glyph) == Step::kOn && glyph.originX >= last.originX;
    };
    if (runs.empty() || !continues(glyphs[runs.back().glyphs.back()])) runs.emplace_back();
    DrawnRun& run = runs.back();
    if (run.glyphs.empty()) run.left = glyph.left, run.right = glyph.right;
    run.glyphs.push_back(index);
    run.left = std::min(run.left, glyph.left), run.right = std::max(run.right, glyph.right);
    run.size = std::max(run.size, GlyphSize(glyph));
  }
  std::ranges::stable_sort(runs, [](const DrawnRun& a, const DrawnRun& b) { return a.left < b.left; });
  // Runs that overlap one another go whole, each after the one to its left; all other glyphs go by x. Each run is
  // held against the run to its left that reaches furthest right.
  std::vector<bool> whole(runs.size(), false);
  std::ptrdiff_t furthest = -1;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].glyphs.size() < kLeastGlyphsOfOverlappingRun) continue;
    if (furthest >= 0) {
      const DrawnRun& left = runs[static_cast<size_t>(furthest)];
      if (left.right - runs[k].left >= kWordOverlapSizes * std::max(left.size, runs[k].size)) {
        whole[static_cast<size_t>(furthest)] = whole[k] = true;
      }
    }
    if (furthest < 0 || runs[k].right > runs[static_cast<size_t>(furthest)].right) {
      furthest = static_cast<std::ptrdiff_t>(k);
    }
  }
  if (std::ranges::none_of(whole, [](bool w) { return w; })) {
    std::ranges::stable_sort(line, by_x);
    return line;
  }
  // Each whole run stands at its left edge; the loose glyphs fall between the runs by their own x.
  struct Placed {
    double x;
    std::vector<size_t> glyphs;
  };
  std::vector<Placed> placed;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (whole[k]) {
      std::vector<size_t> run = runs[k].glyphs;
      std::ranges::stable_sort(run, by_x);
      placed.push_back({runs[k].left, std::move(run)});
    } else {
      for (const size_t index : runs[k].glyphs) placed.push_back({glyphs[index].originX, {index}});
    }
  }
  std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) { return a.x < b.x; });
  std::vector<size_t> ordered;
  ordered.reserve(line.size());
  for (const Placed& p : placed) {
    if (p.glyphs.size() > 1 && !ordered.empty()) starts_word[p.glyphs.front()] = true;
    ordered.insert(ordered.end(), p.glyphs.begin(), p.glyphs.end());
  }
  return ordered;
}

// The pieces of lines, each a run of glyphs on one base line that no gutter parts, from the top of the page down.
std::vector<Piece> PiecesOf(std::span<const VORN_CHAR> glyphs, std::vector<size_t> upright,
                            std::vector<bool>& starts_word) {
  std::vector<std::vector<size_t>> lines;
  for (const std::vector<size_t>& line : LinesOf(glyphs, std::move(upright))) {
    for (std::vector<size_t>& part : LinesOfOneSize(glyphs, line)) lines.push_back(std::move(part));
  }
  std::vector<Piece> pieces;
  for (std::vector<size_t>& line : lines) {
    Piece piece;
    for (const size_t index : LineLeftToRight(glyphs, std::move(line), starts_word)) {
      const VORN_CHAR& glyph = glyphs[index];
      const double gap = glyph.left - piece.right;
      if (!piece.glyphs.empty() && gap > kPieceGapSizes * std::max(piece.size, GlyphSize(glyph))) {
        pieces.push_back(std::move(piece));
        piece = {};
      }
      Extend(piece, glyph, index);
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The piece that follows `current` in its column: the nearest below that shares some of its width.
std::ptrdiff_t NextInColumn(std::span<const Piece> pieces, const std::vector<bool>& taken, const Piece& current) {
  std::ptrdiff_t next = -1;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& below = pieces[k];
    const bool under = below.top > current.top && below.top - current.bottom <= kNextLineSizes * current.size &&
                       below.left < current.right && below.right > current.left;
    if (!taken[k] && under && (next < 0 || below.top < pieces[static_cast<size_t>(next)].top)) {
      next = static_cast<std::ptrdiff_t>(k);
    }
  }
  return next;
}

}  // namespace

GlyphReadingOrder ScrambledGlyphOrder(std::span<const VORN_CHAR> glyphs) {
  std::vector<size_t> upright, others;
  for (size_t i = 0; i < glyphs.size(); ++i) (IsUprightText(glyphs[i]) ? upright : others).push_back(i);
  if (!IsScrambled(glyphs, upright)) return {};

  std::vector<bool> starts_word(glyphs.size(), false);
  const std::vector<Piece> pieces = PiecesOf(glyphs, upright, starts_word);
  if (pieces.size() > kMostPiecesToReorder) return {};
  std::vector<bool> taken(pieces.size(), false);
  std::vector<size_t> order;
  order.reserve(glyphs.size());
  for (size_t start = 0; start < pieces.size(); ++start) {
    for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(start); k >= 0 && !taken[static_cast<size_t>(k)];) {
      const Piece& piece = pieces[static_cast<size_t>(k)];
      taken[static_cast<size_t>(k)] = true;
      order.insert(order.end(), piece.glyphs.begin(), piece.glyphs.end());
      k = NextInColumn(pieces, taken, piece);
    }
  }
  order.insert(order.end(), others.begin(), others.end());
  GlyphReadingOrder reading{std::move(order), {}};
  reading.starts_word.reserve(reading.glyphs.size());
  for (const size_t index : reading.glyphs) reading.starts_word.push_back(starts_word[index]);
  return reading;
}

}  // namespace velmora
