// Side notes, glosses and shoulder notes in the page's margin: what tells them from the text beside them, and the
// notes that the scan took into the paragraph beside them, across a gutter narrower than the dilation that joins the
// words of a line.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include "image/image.h"
#include "image/image_rows.h"
#include "imaging/binarize/histograms.h"
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

// The gutter is white down the whole block for at least this many cells.
constexpr int kLeastGutterCells = 2;
// A line of the note stands on a line of the text when it lies within that line's rows, give or take this many cells:
// the end of a line, or figures without descenders beside words, do; a note in smaller type on lines of its own
// reaches into the white between two lines of the text. So does the end of a line with a descender, or a capital,
// that the rest of the line lacks: its one edge is level with the line's, the other no further out than this share
// of the line's height.
constexpr int kLevelCells = 1, kLetterPartParts = 3;

struct Band {
  int first = 0, end = 0;  // cells, the end excluded
};

bool HasInk(const DECOMPSTATE& state, const RECT& cells) { return CountCells(state, state.copyImage, cells) > 0; }

// The runs of cell rows of the area that hold ink: its lines.
std::vector<Band> InkRows(const DECOMPSTATE& state, const RECT& cells) {
  std::vector<Band> lines;
  for (int y = cells.top; y < cells.bottom; ++y) {
    if (!HasInk(state, {cells.left, y, cells.right, y + 1})) continue;
    if (!lines.empty() && lines.back().end == y) {
      lines.back().end = y + 1;
    } else {
      lines.push_back({y, y + 1});
    }
  }
  return lines;
}

// The line of the text on which the line stands, if any.
const Band* LineStoodOn(const Band& line, std::span<const Band> lines) {
  const auto on = std::ranges::find_if(lines, [&](const Band& other) {
    const int reach = (other.end - other.first) / kLetterPartParts;
    const bool tops_level = std::abs(line.first - other.first) <= kLevelCells;
    const bool feet_level = std::abs(line.end - other.end) <= kLevelCells;
    const int top = other.first - (feet_level ? reach : kLevelCells),
              foot = other.end + (tops_level ? reach : kLevelCells);
    return top <= line.first && line.end <= foot;
  });
  return on == lines.end() ? nullptr : &*on;
}

// The band of rows that the bodies of the small letters fill, from the baseline up to their tops: the rows around the
// densest one whose ink is at least this share of its, the ascenders, capitals and descenders above and below holding
// less. Where the densest row stands far above the rest, a crossbar or a row of serifs in a face or at a resolution of
// its own, that share of it would leave a band of the serifs alone: the rows need then hold no more than a share of a
// row of the body, told by its rank, since the bodies fill a third or more of a line's rows from its ascenders to its
// descenders. The rank is told among the rows of one line, where the area looked at is taller than one: beside a drop
// capital two lines of the text run into one, and a third of the rows of both would reach past the line's body
// through its descenders into the ascenders and the body of the next. Figures and capitals fill their whole height: a
// band of a piece narrower than this share of its ink's height is no body of small letters.
constexpr int kBodyRankParts = 3, kBodyInkPercent = 60, kDensestPercent = 40, kLeastBodyPercent = 35;

struct LetterRows {
  int body = 0;  // the height of the letters' bodies
  int ink = 0;   // from the first row with ink to the last
  int foot = 0;  // the row under the bodies: the baseline
};

// `line_rows`, when not 0, is the height of one line in pixels.
LetterRows LetterRowsOf(const CImage& image, const RECT& area, int line_rows = 0) {
  const RECT rows = Intersection(area, image.Bounds());
  if (IsEmpty(rows)) return {};
  std::vector<uint16_t> counts(static_cast<size_t>(Height(rows)));
  if (Failed(ImageLineHist(&image, &rows, counts.data()))) return {};
  const auto has_ink = [](uint16_t count) { return count > 0; };
  const auto top = std::ranges::find_if(counts, has_ink);
  if (top == counts.end()) return {};
  const auto bottom = std::ranges::find_if(counts | std::views::reverse, has_ink).base();
  std::vector<uint16_t> ranked(top, bottom);
  const std::ptrdiff_t ranked_rows =
      line_rows > 0 ? std::min<std::ptrdiff_t>(line_rows, std::ssize(ranked)) : std::ssize(ranked);
  const std::ptrdiff_t rank = (ranked_rows + kBodyRankParts - 1) / kBodyRankParts - 1;
  std::ranges::nth_element(ranked, ranked.begin() + rank, std::greater{});
  const auto densest = std::ranges::max_element(counts);
  const int least = std::max(1, std::min(*densest * kDensestPercent / 100, ranked[rank] * kBodyInkPercent / 100));
  auto first = densest, end = densest + 1;
  while (first != counts.begin() && *(first - 1) >= least) --first;
  while (end != counts.end() && *end >= least) ++end;
  return {static_cast<int>(end - first), static_cast<int>(bottom - top),
          rows.top + static_cast<int>(end - counts.begin())};
}

// The rows of a mark, a connected part of the ink, in pixels, the bottom excluded.
struct MarkRows {
  int top = 0, bottom = 0;
};

// The rows of the marks of the area, the pixels of each joined to their eight neighbours: a letter, the dot of an i,
// a comma, or letters that touch.
std::vector<MarkRows> MarksOf(const CImage& image, const RECT& area) {
  const RECT inside = Intersection(area, image.Bounds());
  if (IsEmpty(inside)) return {};
  const std::optional<LockedArea> locked = LockArea(&image, &inside, {1});
  if (!locked) return {};
  const RECT& rect = locked->rect;
  struct Run {
    int start = 0, end = 0;  // columns, the end excluded
    int mark = 0;
  };
  std::vector<int> parent;
  std::vector<MarkRows> marks;
  const auto root_of = [&](int mark) {
    while (parent[mark] != mark) mark = parent[mark] = parent[parent[mark]];
    return mark;
  };
  std::vector<Run> above, runs;
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* row = locked->rows[y];
    runs.clear();
    size_t first_above = 0;
    for (int x = rect.left; x < rect.right;) {
      if (!IsBitSet(row, x)) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < rect.right && IsBitSet(row, end)) ++end;
      int mark = -1;
      // A run above touches this one where it reaches from one column before it to one column past it. The runs of a
      // row follow each other from left to right: those that end before this one's column less one touch no later run
      // of the row either, and the walk stops at the first that starts past it.
      while (first_above < above.size() && above[first_above].end < x) ++first_above;
      for (size_t k = first_above; k < above.size() && above[k].start <= end; ++k) {
        const Run& over = above[k];
        const int root = root_of(over.mark);
        if (mark < 0) {
          mark = root;
        } else if (root != mark) {
          parent[root] = mark;
          marks[mark].top = std::min(marks[mark].top, marks[root].top);
          marks[mark].bottom = std::max(marks[mark].bottom, marks[root].bottom);
        }
      }
      if (mark < 0) {
        mark = static_cast<int>(parent.size());
        parent.push_back(mark);
        marks.push_back({y, y + 1});
      }
      marks[mark].bottom = y + 1;
      runs.push_back({x, end, mark});
      x = end;
    }
    std::swap(above, runs);
  }
  std::vector<MarkRows> found;
  for (int mark = 0; mark < std::ssize(parent); ++mark) {
    if (parent[mark] == mark) found.push_back(marks[mark]);
  }
  return found;
}

// The type of a line told by the heights of its letters standing on its baseline: the bodies of the small letters,
// the x-height, and the capitals and ascenders above them. A row profile cannot tell them in every face: a note rich
// in capitals fills its rows as the text's line does, and the serifs or the bars of a face may make the densest rows.
// The baseline is where most marks end, give or take a share of the line's ink for the round letters that dip below
// it. Dots, commas and hyphens, lower than a share of the line's ink, are no letters, nor is the foot of a semicolon
// or a period, lower than a share of the tallest letter's height; a letter under a greater share of it is a small one.
// Where every letter is of one height, the line has capitals alone, figures, or small letters alone: `small` is then
// 0, and `tall` their height.
constexpr int kLetterParts = 4, kBaselineParts = 10, kLeastLetterPercent = 40, kSmallLetterPercent = 80,
              kSmallSpreadPercent = 15;

struct TypeSize {
  int small = 0;  // the x-height, in pixels
  int tall = 0;   // the height of the capitals and ascenders
};

TypeSize TypeSizeOf(const CImage& image, const RECT& line, int reach) {
  std::vector<MarkRows> marks = MarksOf(image, {line.left, line.top - reach, line.right, line.bottom + reach});
  std::erase_if(marks, [&](const MarkRows& mark) { return mark.bottom <= line.top || mark.top >= line.bottom; });
  if (marks.empty()) return {};
  const int ink =
      std::ranges::max(marks, {}, &MarkRows::bottom).bottom - std::ranges::min(marks, {}, &MarkRows::top).top;
  const auto height = [](const MarkRows& mark) { return mark.bottom - mark.top; };
  std::erase_if(marks, [&](const MarkRows& mark) { return kLetterParts * height(mark) < ink; });
  if (marks.empty()) return {};
  std::vector<int> bottoms;
  for (const MarkRows& mark : marks) bottoms.push_back(mark.bottom);
  std::ranges::nth_element(bottoms, bottoms.begin() + std::ssize(bottoms) / 2);
  const int baseline = bottoms[bottoms.size() / 2], level = std::max(1, ink / kBaselineParts);
  std::vector<int> heights;
  for (const MarkRows& mark : marks) {
    if (std::abs(mark.bottom - baseline) <= level) heights.push_back(height(mark));
  }
  if (heights.empty()) return {};
  const int tall = std::ranges::max(heights);
  const auto median = [](std::vector<int>& values) {
    std::ranges::nth_element(values, values.begin() + std::ssize(values) / 2);
    return values[values.size() / 2];
  };
  std::vector<int> small;
  std::ranges::copy_if(heights, std::back_inserter(small), [&](int h) {
    return 100 * h < kSmallLetterPercent * tall && 100 * h >= kLeastLetterPercent * tall;
  });
  if (small.empty()) return {0, median(heights)};
  // The small letters of a line stand as high as each other, but for the rounds that overshoot and a t or two: marks
  // lower than the tallest that spread wider are the parts of the signs of a script without small letters, whose
  // heights tell no type.
  std::ranges::sort(small);
  const int lower = small[small.size() / 4], upper = small[small.size() * 3 / 4], middle = small[small.size() / 2];
  if (100 * (upper - lower) > kSmallSpreadPercent * middle) return {};
  return {middle, tall};
}

// How many marks stand side by side in the area: the runs of its columns that hold ink, white between them.
int MarksAcross(const CImage& image, const RECT& area) {
  const RECT columns = Intersection(area, image.Bounds());
  if (IsEmpty(columns)) return 0;
  std::vector<uint16_t> counts(static_cast<size_t>(Width(columns)));
  if (Failed(ImageRowHist(&image, &columns, counts.data()))) return 0;
  int marks = 0;
  for (size_t x = 0; x < counts.size(); ++x) marks += counts[x] > 0 && (x == 0 || counts[x - 1] == 0);
  return marks;
}

// Whether the bodies of the piece's small letters are lower than those of the text's line by a share that the lines
// of one type do not differ by. The text's line is looked at about the piece's rows only, as far again above and below
// them as half their height: a line of the text may run into the next one, without a white row of cells between them.
// Its densest rows are then ranked among as many rows as the piece's ink fills, the height of a line.
constexpr int kSmallerPercent = 85;

bool HasLowerBodies(const CImage& image, const RECT& piece, const RECT& text_line) {
  const LetterRows own = LetterRowsOf(image, piece);
  if (own.body == 0 || 100 * own.body < kLeastBodyPercent * own.ink) return false;
  const int reach = Height(piece) / 2;
  const LetterRows beside = LetterRowsOf(image,
                                         {text_line.left, std::max(text_line.top, piece.top - reach), text_line.right,
                                          std::min(text_line.bottom, piece.bottom + reach)},
                                         own.ink);
  return 100 * own.body < kSmallerPercent * beside.body;
}

// Whether the piece's letters are lower than those of the text's line: its x-height than the text's, or, where its
// letters are all of one height, that height than the text's letters of the height nearer it, a word of small letters
// alone against the text's x-height, capitals or figures against its ascenders, which rise above the capitals and
// figures of many faces by a sixth of their height. The x-height, the middle one of many letters told from the
// capitals and ascenders beside them, keeps to a pixel in lines of one type: a note a point smaller than text of ten
// points is told by it. Letters of one height may hold a t, or letters that round below the baseline, and are told
// by the share that the bodies are.
bool HasLowerLetters(const CImage& image, const RECT& piece, const RECT& text_line) {
  constexpr int kLowerLettersPercent = 91, kCapitalsPercent = 70;
  // The rows of a line, in cells, may cut off the tops or the feet of its letters: each letter that reaches into them
  // is measured whole, as far above and below them as half their height.
  const int reach = Height(piece) / 2;
  const TypeSize own = TypeSizeOf(image, piece, reach);
  if (own.tall == 0) return false;
  // The text's letters measured are those of its line beside the piece: its rows and the piece's overlap.
  const TypeSize beside = TypeSizeOf(
      image,
      {text_line.left, std::max(text_line.top, piece.top), text_line.right, std::min(text_line.bottom, piece.bottom)},
      reach);
  if (beside.small == 0) return false;
  if (own.small > 0) return 100 * own.small < kLowerLettersPercent * beside.small;
  if (std::abs(own.tall - beside.small) < std::abs(own.tall - beside.tall))
    return 100 * own.tall < kSmallerPercent * beside.small;
  return 100 * own.tall < kCapitalsPercent * beside.tall;
}

// Whether the piece is set in smaller type than the line of the text that it stands on. A side note in small type
// whose baseline falls on a line of the text stands within that line's rows as the line's last word does; only its
// type tells it from that word. Each measure takes small type for the text's on some faces: the band of the bodies is
// as high as the text's in a note rich in capitals, and the x-height of a light note whose strokes break apart, or of a
// face whose small letters touch, is measured from fragments or pairs. Figures, which stand as high as capitals, are no
// smaller for that: a poem's line numbers and a list's keep to their lines.
bool IsInSmallerType(const DECOMPSTATE& state, const RECT& piece, const RECT& text_line) {
  if (!state.passImage) return false;
  // A number of a figure or two, as a poem's line numbers are, holds too few letters to tell its type by.
  constexpr int kFewestMarks = 4;
  if (MarksAcross(*state.passImage, piece) < kFewestMarks) return false;
  return HasLowerBodies(*state.passImage, piece, text_line) || HasLowerLetters(*state.passImage, piece, text_line);
}

// Whether the lines are the last column of a table whose other columns are the text: each of them shares most of
// the height of one of the text's rows, as a head whose accent rises above its row beside a head whose descender
// reaches below it still does, and the text is itself cells, split by a white column down the rows beside the lines at
// least two thirds as wide as the gap before the lines, where a paragraph's word spaces never line up. A note set on
// the text's baselines stands beside running text.
bool IsATablesLastColumn(const DECOMPSTATE& state, const RECT& text_cells, std::span<const Band> lines,
                         std::span<const Band> text_lines, int gap) {
  constexpr int kSharedNumerator = 3, kSharedDenominator = 4, kGapNumerator = 2, kGapDenominator = 3;
  // A head and two rows: the word spaces of two lines of a paragraph may meet.
  constexpr std::ptrdiff_t kLeastRows = 3;
  const auto shares_a_row = [&](const Band& line) {
    return std::ranges::any_of(text_lines, [&](const Band& row) {
      const int shared = std::min(line.end, row.end) - std::max(line.first, row.first);
      const int shorter = std::min(line.end - line.first, row.end - row.first);
      return kSharedDenominator * shared >= kSharedNumerator * shorter;
    });
  };
  if (std::ssize(lines) < kLeastRows || !std::ranges::all_of(lines, shares_a_row)) return false;
  const int least = std::max(kLeastGutterCells, (kGapNumerator * gap + kGapDenominator - 1) / kGapDenominator);
  int white = 0;
  bool inked = false;
  const int top = std::max(text_cells.top, lines.front().first), bottom = std::min(text_cells.bottom, lines.back().end);
  for (int x = text_cells.left; x < text_cells.right; ++x) {
    if (HasInk(state, {x, top, x + 1, bottom})) {
      if (inked && white >= least) return true;
      inked = true;
      white = 0;
    } else {
      ++white;
    }
  }
  return false;
}

// Whether every wide block that shares the note's rows keeps its text on the far side of the note's inner edge: the
// note stands in the page's margin, beyond the edge of the running text, as no column of a table does.
bool StandsInMargin(const DECOMPSTATE& state, int note, Side side) {
  const RECT& rect = state.blocks[note].rect;
  for (auto [k, block] : LiveOpen(state)) {
    if (k == note || Width(block) <= state.unit2x || !ShareRows(block.rect, rect)) continue;
    if (side == Side::kLeft ? block.rect.left < rect.right : block.rect.right > rect.left) return false;
  }
  return true;
}

// The rows of a line, in pixels, across the given columns of cells.
RECT LineRect(const DECOMPSTATE& state, int left, int right, const Band& line) {
  return {left * state.cellW, line.first * state.cellH, right * state.cellW, line.end * state.cellH};
}

// Whether the lines of a note of several lines are set in a leading of their own: their baselines drift off those of
// the text's lines that they stand on steadily, one way from line to line, by more than half the height of the
// text's small letters from the first line to the last. Lines a little closer together than the text's stand on its
// lines by the slack of the cells alone; the rest of a line, or the last column of a table, keeps to the text's
// baselines, if a speck or a row of leader dots moves one by a pixel or two either way.
bool KeepsOwnLeading(const DECOMPSTATE& state, std::span<const std::pair<RECT, RECT>> pairs) {
  constexpr std::ptrdiff_t kFewestLines = 3;
  constexpr int kDriftParts = 2;
  if (!state.passImage || std::ssize(pairs) < kFewestLines) return false;
  std::vector<int> offsets;
  int body = INT32_MAX;
  for (const auto& [line, text_line] : pairs) {
    const LetterRows own = LetterRowsOf(*state.passImage, line);
    const LetterRows beside = LetterRowsOf(*state.passImage, text_line);
    if (own.body == 0 || beside.body == 0) return false;
    offsets.push_back(own.foot - beside.foot);
    body = std::min(body, beside.body);
  }
  const bool steady = std::ranges::is_sorted(offsets) || std::ranges::is_sorted(offsets, std::greater{});
  return steady && kDriftParts * std::abs(offsets.back() - offsets.front()) > body;
}

// Whether each line of the note lies on a line of the text, within its rows, in the text's type: the rest of a line,
// a figure at a tab stop, a table's first column or a list's numbers, not a note, whose lines in their own type and
// leading stand off the text's baselines, or on them in smaller type.
bool LinesStandOnTheTexts(const DECOMPSTATE& state, const RECT& text_cells, const RECT& note_cells) {
  const std::vector<Band> note_lines = InkRows(state, note_cells), text_lines = InkRows(state, text_cells);
  std::vector<std::pair<RECT, RECT>> pairs;  // each line of the note and the text's line it stands on, in pixels
  const bool all_on = std::ranges::all_of(note_lines, [&](const Band& line) {
    const Band* on = LineStoodOn(line, text_lines);
    if (!on) return false;
    pairs.emplace_back(LineRect(state, note_cells.left, note_cells.right, line),
                       LineRect(state, text_cells.left, text_cells.right, *on));
    return !IsInSmallerType(state, pairs.back().first, pairs.back().second);
  });
  return all_on && !KeepsOwnLeading(state, pairs);
}

bool StandsOnTheTextsLines(const DECOMPSTATE& state, const RECT& text, const RECT& note) {
  const RECT bounds = CellBounds(state);
  const RECT text_cells = Intersection(ToCells(state, text), bounds);
  const RECT note_cells = Intersection(ToCells(state, note), bounds);
  if (LinesStandOnTheTexts(state, text_cells, note_cells)) return true;
  const int gap = std::max(note.left - text.right, text.left - note.right) / state.cellW;
  return IsATablesLastColumn(state, text_cells, InkRows(state, note_cells), InkRows(state, text_cells), gap);
}

// The white run of columns between the text and a note at that edge of the block, in cells: the first one met
// walking out from the text within an inch of the edge, with ink on both its sides.
std::optional<Band> GutterAtEdge(const std::vector<bool>& ink, int reach, Side side, int least_cells) {
  const int width = static_cast<int>(ink.size());
  const auto column = [&](int k) { return side == Side::kRight ? ink[k] : ink[width - 1 - k]; };
  for (int k = std::max(1, width - reach); k < width; ++k) {
    if (column(k) || !column(k - 1)) continue;
    int end = k;
    while (end < width && !column(end)) ++end;
    if (end == width) return std::nullopt;
    if (end - k < least_cells) {
      k = end;
      continue;
    }
    return side == Side::kRight ? Band{k, end} : Band{width - end, width - k};
  }
  return std::nullopt;
}

// The white run of columns of pixels between the text and a note at that edge of the area, as GutterAtEdge finds one
// of cells: a gutter of a millimetre, at 200 dpi and less, may hold no white column of cells.
std::optional<Band> PixelGutterAtEdge(const CImage& image, const RECT& area, int reach, Side side, int least) {
  const RECT columns = Intersection(area, image.Bounds());
  if (IsEmpty(columns)) return std::nullopt;
  std::vector<uint16_t> counts(static_cast<size_t>(Width(columns)));
  if (Failed(ImageRowHist(&image, &columns, counts.data()))) return std::nullopt;
  std::vector<bool> ink;
  for (const uint16_t count : counts) ink.push_back(count > 0);
  const std::optional<Band> gutter = GutterAtEdge(ink, reach, side, least);
  if (!gutter) return std::nullopt;
  return Band{columns.left + gutter->first, columns.left + gutter->end};
}

// A gutter is wider than the white between two letters of a word: at least this share of the text's lines.
constexpr int kGutterLineParts = 5;

// The middle height of the lines, in cells.
int MedianHeight(std::span<const Band> lines) {
  std::vector<int> heights;
  for (const Band& line : lines) heights.push_back(line.end - line.first);
  std::ranges::nth_element(heights, heights.begin() + std::ssize(heights) / 2);
  return heights[heights.size() / 2];
}

// Splits the note at that edge off the block when its lines are fewer than the text's and not on the text's lines.
void SplitNoteAtEdge(DECOMPSTATE& state, int index, Side side) {
  constexpr int kNoteHeightNumerator = 4, kNoteHeightDenominator = 5;
  const RECT cells = Intersection(ToCells(state, state.blocks[index].rect), CellBounds(state));
  if (IsEmpty(cells) || Width(cells) * state.cellW <= state.unit2x + state.unitDiv4) return;
  std::vector<bool> ink(Width(cells));
  for (int x = cells.left; x < cells.right; ++x)
    ink[x - cells.left] = HasInk(state, {x, cells.top, x + 1, cells.bottom});
  // The gutter in pixels, from the text's edge to the note's. Where no white column of cells is, the print is looked
  // at: a gutter of a millimetre, at 200 dpi and less, is narrower than two cells, and it is taken beside lines of the
  // text enough that its letters and word spaces do not line up down them. The cells on either side of it are those
  // whole on that side.
  constexpr std::ptrdiff_t kNarrowGutterLines = 3;
  std::optional<Band> gutter = GutterAtEdge(ink, state.unit / state.cellW, side, kLeastGutterCells);
  int inner = 0, outer = 0, inner_edge = 0, outer_edge = 0;
  if (gutter) {
    inner = cells.left + (side == Side::kRight ? gutter->first : gutter->end);
    outer = cells.left + (side == Side::kRight ? gutter->end : gutter->first);
    inner_edge = inner * state.cellW;
    outer_edge = outer * state.cellW;
  } else if (state.passImage) {
    const std::vector<Band> lines = InkRows(state, cells);
    if (std::ssize(lines) < kNarrowGutterLines) return;
    gutter = PixelGutterAtEdge(
        *state.passImage,
        {cells.left * state.cellW, cells.top * state.cellH, cells.right * state.cellW, cells.bottom * state.cellH},
        state.unit, side, (MedianHeight(lines) * state.cellH + kGutterLineParts - 1) / kGutterLineParts);
    if (!gutter) return;
    inner_edge = side == Side::kRight ? gutter->first : gutter->end;
    outer_edge = side == Side::kRight ? gutter->end : gutter->first;
    const auto cell_down = [&](int x) { return x / state.cellW; };
    const auto cell_up = [&](int x) { return (x + state.cellW - 1) / state.cellW; };
    inner = side == Side::kRight ? cell_down(inner_edge) : cell_up(inner_edge);
    outer = side == Side::kRight ? cell_up(outer_edge) : cell_down(outer_edge);
  } else {
    return;
  }
  const bool narrow = std::abs(outer - inner) < kLeastGutterCells;
  const RECT note_cells = side == Side::kRight ? RECT{outer, cells.top, cells.right, cells.bottom}
                                               : RECT{cells.left, cells.top, outer, cells.bottom};
  const RECT text_cells = side == Side::kRight ? RECT{cells.left, cells.top, inner, cells.bottom}
                                               : RECT{inner, cells.top, cells.right, cells.bottom};
  if (Width(text_cells) * state.cellW <= state.unit2x) return;
  const std::vector<Band> note_lines = InkRows(state, note_cells), text_lines = InkRows(state, text_cells);
  if (note_lines.empty() || text_lines.size() < 2) return;
  if (narrow && std::ssize(text_lines) < kNarrowGutterLines) return;
  if (kGutterLineParts * std::abs(outer_edge - inner_edge) < MedianHeight(text_lines) * state.cellH) return;
  const int note_height = note_lines.back().end - note_lines.front().first;
  const int text_height = text_lines.back().end - text_lines.front().first;
  if (kNoteHeightDenominator * note_height > kNoteHeightNumerator * text_height) return;
  // The last word of a line, a figure at a tab stop or the last column of a table stands on the lines of the text.
  if (LinesStandOnTheTexts(state, text_cells, note_cells)) return;
  if (IsATablesLastColumn(state, text_cells, note_lines, text_lines, std::abs(outer - inner))) return;

  DECOMPBLOCK note = state.blocks[index];
  RECT& text = state.blocks[index].rect;
  if (side == Side::kRight) {
    text.right = std::min(text.right, inner_edge);
    note.rect.left = outer_edge;
  } else {
    text.left = std::max(text.left, inner_edge);
    note.rect.right = outer_edge;
  }
  note.rect.top = std::max(note.rect.top, note_lines.front().first * state.cellH);
  note.rect.bottom = std::min(note.rect.bottom, note_lines.back().end * state.cellH);
  DecompAppendBlock(state, note);
}

}  // namespace

bool DecompIsMarginNote(const DECOMPSTATE& state, int body, int piece) {
  return DecompIsMarginNoteBeside(state, state.blocks[body].rect, piece);
}

bool DecompIsMarginNoteBeside(const DECOMPSTATE& state, const RECT& text, int piece) {
  // A note has fewer lines than the text beside it, if in its own smaller type and leading not by much: a note of four
  // lines may stand beside a paragraph of five. Pieces of one line are about as high as each other.
  constexpr int kHeightNumerator = 10, kHeightDenominator = 9;
  const RECT& note = state.blocks[piece].rect;
  if (kHeightNumerator * Height(note) > kHeightDenominator * Height(text) || Width(note) >= Width(text)) return false;
  // The text is running text, and the note is print, not a speck or a stroke of a stamp.
  if (Width(text) <= state.unit2x || Height(note) < state.unitDiv25) return false;
  // A note beside the last lines may reach below them, by up to its own height: its lines lie lower in the rows, and a
  // note of two lines set beside the last line runs on into the white under the paragraph.
  const int below = std::max(state.unitDiv50, Height(note));
  if (note.top < text.top - state.unitDiv50 || note.bottom > text.bottom + below) return false;
  Side side;
  if (note.right <= text.left) {
    side = Side::kLeft;
  } else if (note.left >= text.right) {
    side = Side::kRight;
  } else {
    return false;
  }
  // A note stands close to its text, if a ragged edge away; the labels of a table may stand further off.
  const int gutter = side == Side::kLeft ? text.left - note.right : note.left - text.right;
  if (gutter > state.unitDiv2 || !StandsInMargin(state, piece, side)) return false;
  if (!state.copyImage || StandsOnTheTextsLines(state, text, note)) return false;
  // Some column of cells between them is white down the whole of the text and on past it, where a word space between
  // two pieces of a line meets the ink of the lines around it. A note may stand level with the white between two
  // lines of the text, and the text's box may end short of the ink of its longest line.
  const int line = Height(note);
  const int step = side == Side::kLeft ? state.cellW : -state.cellW;
  const int from = side == Side::kLeft ? note.right : note.left - state.cellW;
  const int to = side == Side::kLeft ? text.left : text.right - state.cellW;
  for (int x = from; side == Side::kLeft ? x < to : x > to; x += step) {
    if (!DecompScaledRectHasBlack(state, {x, text.top - line, x + state.cellW, text.bottom + line})) return true;
  }
  return false;
}

void DecompSplitMarginNotes(DECOMPSTATE& state) {
  if (!state.copyImage) return;
  const int count = state.blockCount;
  for (int i = state.fixedCount; i < count; ++i) {
    const DECOMPBLOCK& block = state.blocks[i];
    if (!IsLive(block) || !IsPlain(block) || Height(block) >= state.unit4x) continue;
    SplitNoteAtEdge(state, i, Side::kLeft);
    SplitNoteAtEdge(state, i, Side::kRight);
  }
}

}  // namespace velmora
