#include "imaging/lines/dotted_columns.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <tuple>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"

namespace velmora {
namespace {

// Of an inch: the thickest dot or dash across a rule. A grid of round dots four pixels across at 200 dpi has dots of
// a fiftieth of an inch, which the enlargement of a gray page to the readers' resolution thickens by a pixel.
constexpr int kThinParts = 40;
// Of an inch: the thickest dash across a row rule. The enlargement of a dithered page to the readers' resolution
// thickens a hairline's dashes as it does a column rule's dots.
constexpr int kThinRowParts = 40;
constexpr int kLeastThin = 2;         // pixels: a rule of half a point at low resolutions
constexpr int kDashParts = 12;        // of an inch: the longest dash
constexpr int kGapParts = 20;         // of an inch: the widest white between two dots
constexpr int kCrossingGaps = 2;      // a dot lost in a rule across the column leaves a gap so much wider
constexpr int kLeastPieces = 6;       // dots or dashes of the shortest rule
constexpr int kLeastLengthParts = 6;  // of an inch: the shortest stretch of rule, as between two rows of a table
constexpr int kUnevenness = 2;        // pixels by which the dots, and the gaps, of one rule may differ
constexpr int kUnevennessParts = 4;   // of a dash's length or a gap's width, where that is more
constexpr int kGapToDotRatio = 3;     // a dot stands closer to the next than three times its own length
constexpr int kLeaderGapParts = 6;    // of an inch: the widest gap in a row of dots, and to the rule at its end
constexpr int kLineBandParts = 20;    // of an inch: how far above and below a row of dots the print of its line reaches

// A column rule stands in the white between the cells, nothing beside its dots within this much of an inch; the
// broken strokes of a letter, which small print at 300 dpi stacks one under another at the lines' pitch, stand
// beside the rest of their letter. Where a rule crosses the column, its dots stand beside the dot there, so only
// this many quarters of a rule's dots need stand clear.
constexpr int kClearSideParts = 50;
constexpr int kLeastClearSide = 2;  // pixels
constexpr int kClearQuarters = 3;
// A rule that runs down a table stands beside the entries set hard against it in each cell, but half its dots still
// stand clear, where the broken strokes of small print stand beside their letters all the way.
constexpr int kClearQuartersInTable = 2;

int Slack(int size) { return std::max(kUnevenness, size / kUnevennessParts); }

bool IsEven(std::vector<int> sizes) {
  std::ranges::sort(sizes);
  const int median = sizes[sizes.size() / 2];
  return sizes.back() - median <= Slack(median) && median - sizes.front() <= Slack(median);
}

// The dots of a rule are alike and close; the first and the last may be cut short by the rules across them.
bool IsDottedRule(std::span<const RECT> run, int inch) {
  if (std::ssize(run) < kLeastPieces || run.back().bottom - run.front().top < inch / kLeastLengthParts) return false;
  std::vector<int> lengths;
  for (const RECT& piece : run.subspan(1, run.size() - 2)) lengths.push_back(Height(piece));
  const int longest = *std::ranges::max_element(lengths);
  return IsEven(lengths) && run[1].top - run[0].bottom <= kGapToDotRatio * longest + kUnevenness;
}

// Whether the gap above the piece at `next` keeps the step that the stretch from `start` set. Where a rule crosses
// the column, the dot there is part of the crossing rule, and the gap is one step wider.
bool KeepsStep(const std::vector<RECT>& column, size_t start, size_t next) {
  if (next - start < 2) return true;
  const int gap = column[next].top - column[next - 1].bottom;
  const int first_gap = column[start + 1].top - column[start].bottom;
  const int step = column[start + 1].top - column[start].top;
  return std::abs(gap - first_gap) <= Slack(first_gap) || std::abs(gap - first_gap - step) <= Slack(step);
}

// A dotted rule, and the whole column of pieces that it stands in: a row of dots whose step changes is judged
// stretch by stretch, but it leads where the whole row leads.
struct DottedRule {
  std::vector<RECT> pieces;
  RECT row;
  // Made of dashes whose slits were closed: the column is judged apart for them, as its pieces as they stand may
  // make a rule too, and would count twice.
  bool screened = false;
};

// Whether two pieces that follow each other down a column are alike in length, as the dots of one rule are.
bool AreAlike(const RECT& piece, const RECT& next) {
  return std::abs(Height(next) - Height(piece)) <= Slack(std::min(Height(piece), Height(next)));
}

// The stretches of a column of pieces whose pieces are evenly set. Where a rule across the column was found and
// erased, what stood on the column is left as a piece of the crossing rule's thickness among the dots: it ends the
// stretch above it and begins the one below, as a dot cut short by a crossing rule does, and each stretch is judged
// between its crossings.
void AddDottedRules(const std::vector<RECT>& column, int inch, std::vector<DottedRule>& found) {
  RECT whole = column.front();
  for (const RECT& piece : column) whole = Union(whole, piece);
  // The step of a stretch that begins at a crossing is set by the dots after it.
  size_t start = 0, step_from = 0;
  for (size_t end = 1; end <= column.size(); ++end) {
    const bool in_step = end < column.size() && KeepsStep(column, step_from, end);
    if (in_step && (end - 1 == start || AreAlike(column[end - 1], column[end]))) continue;
    const size_t last = in_step ? end + 1 : end;
    const std::span<const RECT> run(column.data() + start, last - start);
    if (IsDottedRule(run, inch)) found.push_back({{run.begin(), run.end()}, whole});
    start = end;
    step_from = in_step ? end + 1 : end;
  }
}

// The column with the pieces that stand no further apart than the unevenness of a rule's gaps joined into one: a gray
// dash that a bilevel print screened, or a smoothing of the screen left, falls apart into pieces of uneven lengths
// with such slits between them, while its gaps to the next dashes keep their width.
std::vector<RECT> WithSlitsClosed(const std::vector<RECT>& column) {
  std::vector<RECT> joined{column.front()};
  for (const RECT& piece : std::span(column).subspan(1)) {
    if (piece.top - joined.back().bottom <= kUnevenness) {
      joined.back() = Union(joined.back(), piece);
    } else {
      joined.push_back(piece);
    }
  }
  return joined;
}

// The dotted rules among pieces that run down the page, `inch` pixels to an inch along them.
std::vector<DottedRule> DottedRulesDown(std::vector<RECT> pieces, int inch) {
  const int widest_gap = kCrossingGaps * inch / kGapParts;
  std::ranges::sort(pieces, {}, [](const RECT& piece) { return std::tie(piece.top, piece.left); });
  // Each piece is followed by the first that stands under it, within a gap, in the column that the pieces so far
  // share.
  std::vector<bool> taken(pieces.size(), false);
  std::vector<DottedRule> found;
  for (size_t first = 0; first < pieces.size(); ++first) {
    if (taken[first]) continue;
    std::vector<RECT> column{pieces[first]};
    RECT band = pieces[first];
    for (size_t next = first + 1; next < pieces.size() && pieces[next].top <= column.back().bottom + widest_gap;
         ++next) {
      const RECT& piece = pieces[next];
      if (taken[next] || piece.top < column.back().bottom || OverlapWidth(band, piece) <= 0) continue;
      band.left = std::max(band.left, piece.left);
      band.right = std::min(band.right, piece.right);
      column.push_back(piece);
      taken[next] = true;
    }
    AddDottedRules(column, inch, found);
    const std::vector<RECT> dashes = WithSlitsClosed(column);
    if (dashes.size() == column.size()) continue;
    const size_t plain = found.size();
    AddDottedRules(dashes, inch, found);
    for (DottedRule& rule : std::span(found).subspan(plain)) rule.screened = true;
  }
  return found;
}

// The rectangle with its axes swapped, so that a row is searched as a column is.
RECT TurnedOver(const RECT& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

// The pieces of ink of an area no larger than an inch each way, which both searches judge a rule's surroundings by,
// found once for the thin pieces among them as well.
struct AreaInk {
  int largest = 0;
  std::vector<RECT> found;   // in the order in which the segmentation finds them
  std::vector<RECT> by_top;  // the same by their tops
};

// The boxes of the pieces of ink of the area no larger than `largest` each way.
std::vector<RECT> InkPieces(const CImage& image, const RECT& area, int largest) {
  std::vector<RECT> pieces;
  ImageSegmentation(&image, &area, largest, [&](const ImageObject& object) {
    pieces.push_back(object.box);
    return true;
  });
  return pieces;
}

// The ink pieces of the area no larger than an inch.
AreaInk InkAround(const CImage& image, const RECT& area) {
  AreaInk ink{image.GetResolution().cy, InkPieces(image, area, image.GetResolution().cy), {}};
  ink.by_top = ink.found;
  std::ranges::sort(ink.by_top, {}, [](const RECT& piece) { return piece.top; });
  return ink;
}

// The thin and short pieces of ink in the area, across a row when `across` is set, else down a column: those among the
// pieces of `ink`, unless a dash may be larger than they are.
std::vector<RECT> ThinPieces(const CImage& image, const RECT& area, bool across, const AreaInk& ink) {
  const SIZE inch = image.GetResolution();
  const int thin = std::max(kLeastThin, across ? inch.cy / kThinRowParts : inch.cx / kThinParts);
  const int longest = std::max(thin, (across ? inch.cx : inch.cy) / kDashParts);
  const auto fits = [&](const RECT& box) { return Width(box) <= longest && Height(box) <= longest; };
  const auto is_thin = [&](const RECT& box) { return (across ? Height(box) : Width(box)) <= thin; };
  std::vector<RECT> pieces;
  if (longest > ink.largest) pieces = InkPieces(image, area, longest);
  const std::span<const RECT> among = longest > ink.largest ? std::span<const RECT>(pieces) : ink.found;
  std::vector<RECT> thin_pieces;
  std::ranges::copy_if(among, std::back_inserter(thin_pieces),
                       [&](const RECT& box) { return fits(box) && is_thin(box); });
  return thin_pieces;
}

// The row grown by the pieces that continue it across gaps of up to `reach`: a leader's dots that a wider gap or a
// merged pair of dots parted lead where the whole leader leads.
RECT FollowedAlongItsRow(RECT row, std::span<const RECT> pieces, int reach) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const RECT& piece : pieces) {
      if (OverlapHeight(piece, row) <= 0) continue;
      const bool before = piece.left < row.left && piece.right >= row.left - reach;
      const bool after = piece.right > row.right && piece.left <= row.right + reach;
      if (!before && !after) continue;
      row.left = std::min(row.left, piece.left);
      row.right = std::max(row.right, piece.right);
      grew = true;
    }
  }
  return row;
}

// Whether a row of dots runs from one column rule to another, as the rules of a dotted grid do: a leader runs from
// an entry to its number, and a row of dots in a line of print, a leader too or a line to write on, is no rule. Where
// a screen broke the grid's rules, a row may end short of the column rule at its end, or that rule may be lost there;
// but a row that crosses two column rules is a rule of the grid all the same, as no leader crosses a rule.
bool RunsBetweenColumns(const DottedRule& rule, std::span<const RECT> columns, int reach) {
  constexpr int kLeastColumnsCrossed = 2;
  const auto beside = [&](const RECT& column, int from, int to) {
    return OverlapHeight(column, rule.row) > 0 && column.left <= to + reach && column.right >= from - reach;
  };
  const auto meets = [&](int x) {
    return std::ranges::any_of(columns, [&](const RECT& column) { return beside(column, x, x); });
  };
  if (meets(rule.row.left) && meets(rule.row.right)) return true;
  std::vector<int> crossed;
  for (const RECT& column : columns) {
    if (beside(column, rule.row.left, rule.row.right)) crossed.push_back((column.left + column.right) / 2);
  }
  std::ranges::sort(crossed);
  int count = 0;
  for (size_t i = 0; i < crossed.size(); ++i) count += i == 0 || crossed[i] - crossed[i - 1] > reach;
  return count >= kLeastColumnsCrossed;
}

// Whether a row or a column of dots runs along one of the tables for half its width or height at least, as its rules
// do: in a table, the letters that touch a rule stand beside its dots, and no leader runs so far.
bool SpansATable(const RECT& rule, std::span<const RECT> tables, bool vertical) {
  constexpr int kLeastShare = 2;  // a rule runs across half of its table at least
  return std::ranges::any_of(tables, [&](const RECT& table) {
    const RECT inside = Intersection(rule, table);
    return !IsEmpty(inside) &&
           kLeastShare * (vertical ? Height(inside) : Width(inside)) >= (vertical ? Height(table) : Width(table));
  });
}

// Whether a row of dashes stands alone on its line, as a rule between the rows of a table without column rules does:
// its dashes are longer than they are thick, it runs for an inch at least, and no print stands just beyond either of
// its ends. A leader, of dots or of dashes, runs from an entry to its number; a row of dots may be a line to write on.
bool IsDashedRowAlone(const DottedRule& rule, std::span<const RECT> ink, int inch, int reach) {
  constexpr int kDashToThickness = 2;  // a dash is at least twice as long as it is thick
  std::vector<int> lengths, thicknesses;
  for (const RECT& piece : rule.pieces) {
    lengths.push_back(Width(piece));
    thicknesses.push_back(Height(piece));
  }
  std::ranges::nth_element(lengths, lengths.begin() + lengths.size() / 2);
  std::ranges::nth_element(thicknesses, thicknesses.begin() + thicknesses.size() / 2);
  if (lengths[lengths.size() / 2] < kDashToThickness * thicknesses[thicknesses.size() / 2]) return false;
  if (Width(rule.row) < inch) return false;
  const int band = inch / kLineBandParts;
  const RECT before = {rule.row.left - reach, rule.row.top - band, rule.row.left, rule.row.bottom + band};
  const RECT after = {rule.row.right, rule.row.top - band, rule.row.right + reach, rule.row.bottom + band};
  return std::ranges::none_of(
      ink, [&](const RECT& piece) { return IsOverlapRects(piece, before) || IsOverlapRects(piece, after); });
}

// Whether a row of dots that runs along a table zone is a rule of the table rather than a leader: a contents page or
// a price list zoned as a table runs its leaders across most of its width too, but each from an entry to its number,
// with letters standing on its line before and after it, where a rule between the rows has none, or runs from one
// edge of the table to the other. A leader's dots sit on the baseline of its letters, which stand above them by the
// height of small print at least; the rules across the row's ends run on below it, and a dithered or screened
// rule's crumbs are lower, or no thicker than a rule.
bool IsRuleAlongATable(const RECT& row, std::span<const RECT> tables, std::span<const RECT> ink, int inch, int reach) {
  constexpr int kSmallestPrintParts = 30;  // of an inch: the height of the smallest print's small letters
  const int thin = std::max(kLeastThin, inch / kThinParts), small_print = inch / kSmallestPrintParts;
  const int band = inch / kLineBandParts;
  const auto letter_within = [&](const RECT& area) {
    return std::ranges::any_of(ink, [&](const RECT& piece) {
      return Width(piece) > thin && piece.top <= row.top - small_print && piece.bottom >= row.top &&
             piece.bottom <= row.bottom + band && IsOverlapRects(piece, area);
    });
  };
  return std::ranges::any_of(tables, [&](const RECT& table) {
    if (!SpansATable(row, {&table, 1}, false)) return false;
    if (row.left - table.left <= reach && table.right - row.right <= reach) return true;
    const RECT before = {std::min(table.left, row.left - reach), row.top - band, row.left, row.bottom + band};
    const RECT after = {row.right, row.top - band, std::max(table.right, row.right + reach), row.bottom + band};
    return !letter_within(before) || !letter_within(after);
  });
}

// Whether no other piece of ink stands within `side` pixels beside the dot, at its rows. The pieces, by their tops,
// are none taller than `tallest`.
bool StandsClear(const RECT& dot, std::span<const RECT> ink, int side, int tallest) {
  const auto first = std::ranges::lower_bound(ink, dot.top - tallest, {}, [](const RECT& piece) { return piece.top; });
  for (auto piece = first; piece != ink.end() && piece->top < dot.bottom; ++piece) {
    // A dash whose slits were closed holds the pieces that it was made of.
    if (Contains(dot, *piece) || OverlapHeight(*piece, dot) <= 0) continue;
    if (piece->right > dot.left - side && piece->left < dot.right + side) return false;
  }
  return true;
}

// The rules whose column of pieces stands in white, as a rule's between the cells does, and not beside letters. The
// column is judged whole: the stretch between two rules across it may hold no more dots than stand beside theirs.
std::vector<DottedRule> BesideNoLetter(std::vector<DottedRule> rules, std::span<const RECT> ink, int side, int tallest,
                                       int clear_quarters) {
  const auto column_of = [](const DottedRule& rule) {
    return std::tuple(rule.row.left, rule.row.top, rule.row.right, rule.row.bottom, rule.screened);
  };
  std::map<std::tuple<int, int, int, int, bool>, std::pair<int, int>> clear_and_all;
  for (const DottedRule& rule : rules) {
    auto& [clear, all] = clear_and_all[column_of(rule)];
    clear += static_cast<int>(
        std::ranges::count_if(rule.pieces, [&](const RECT& dot) { return StandsClear(dot, ink, side, tallest); }));
    all += static_cast<int>(rule.pieces.size());
  }
  std::erase_if(rules, [&](const DottedRule& rule) {
    const auto [clear, all] = clear_and_all[column_of(rule)];
    return 4 * clear < clear_quarters * all;
  });
  return rules;
}

// The dotted columns of the area, judged among `ink`, the area's pieces of `InkAround`.
std::vector<RECT> DottedColumnsAmong(const CImage& image, const RECT& area, const AreaInk& ink,
                                     std::span<const RECT> tables) {
  const SIZE inch = image.GetResolution();
  const int side = std::max(kLeastClearSide, inch.cx / kClearSideParts);
  std::vector<DottedRule> rules = DottedRulesDown(ThinPieces(image, area, false, ink), inch.cy), in_tables;
  std::erase_if(rules, [&](DottedRule& rule) {
    if (!SpansATable(rule.row, tables, true)) return false;
    in_tables.push_back(std::move(rule));
    return true;
  });
  std::vector<RECT> found;
  for (const auto& [column_rules, clear_quarters] :
       {std::pair(std::move(rules), kClearQuarters), std::pair(std::move(in_tables), kClearQuartersInTable)}) {
    for (const DottedRule& rule : BesideNoLetter(column_rules, ink.by_top, side, inch.cy, clear_quarters)) {
      found.insert(found.end(), rule.pieces.begin(), rule.pieces.end());
    }
  }
  return found;
}

// The dotted rows of the area, judged among `ink`, the area's pieces of `InkAround`.
std::vector<RECT> DottedRowsAmong(const CImage& image, const RECT& area, const AreaInk& ink,
                                  std::span<const RECT> column_pieces, std::span<const RECT> tables) {
  const SIZE inch = image.GetResolution();
  std::vector<RECT> pieces = ThinPieces(image, area, true, ink);
  std::ranges::transform(pieces, pieces.begin(), TurnedOver);
  // The column rules with their crossings: a dot lost in a crossing lies within a dash of the pieces beside it.
  std::vector<RECT> columns;
  const int dash = inch.cy / kDashParts;
  for (const RECT& piece : column_pieces) columns.push_back(Inflate(piece, dash, dash));
  std::vector<RECT> found;
  const int reach = inch.cx / kLeaderGapParts;
  std::vector<RECT> row_pieces = pieces;
  std::ranges::transform(row_pieces, row_pieces.begin(), TurnedOver);
  for (DottedRule& rule : DottedRulesDown(std::move(pieces), inch.cx)) {
    std::ranges::transform(rule.pieces, rule.pieces.begin(), TurnedOver);
    rule.row = FollowedAlongItsRow(TurnedOver(rule.row), row_pieces, reach);
    if (RunsBetweenColumns(rule, columns, reach) || IsDashedRowAlone(rule, ink.by_top, inch.cx, reach) ||
        IsRuleAlongATable(rule.row, tables, ink.by_top, inch.cx, reach)) {
      found.insert(found.end(), rule.pieces.begin(), rule.pieces.end());
    }
  }
  return found;
}

}  // namespace

std::vector<RECT> FindDottedColumns(const CImage& image, const RECT& area, std::span<const RECT> tables) {
  return DottedColumnsAmong(image, area, InkAround(image, area), tables);
}

std::vector<RECT> FindDottedRows(const CImage& image, const RECT& area, std::span<const RECT> column_pieces,
                                 std::span<const RECT> tables) {
  return DottedRowsAmong(image, area, InkAround(image, area), column_pieces, tables);
}

void EraseDottedRules(const CImage& source, CImage& target, std::span<const RECT> tables) {
  // The page's ink is segmented once for the columns, the rows and what stands around them.
  const RECT page = source.Bounds();
  const AreaInk ink = InkAround(source, page);
  std::vector<RECT> pieces = DottedColumnsAmong(source, page, ink, tables);
  const std::vector<RECT> rows = DottedRowsAmong(source, page, ink, pieces, tables);
  pieces.insert(pieces.end(), rows.begin(), rows.end());
  for (const RECT& piece : pieces) {
    const RECT inside = Intersection(piece, target.Bounds());
    if (!IsEmpty(inside)) target.ClearRect(&inside);
  }
}

}  // namespace velmora
