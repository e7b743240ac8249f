#include "layout/pdfzones/letter_repairs.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "page/letters/letter.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

// ---- Vertical columns

// Latin snippets longer than this inside a column of CJK characters are text of their own.
constexpr int kLongestColumnSnippet = 3;
// Two letters stand in one column when they share more than a quarter of the narrower one's width.
constexpr int kColumnOverlapQuarters = 4;
// The rows by which two cells of a column may overlap when their edges are rounded to whole pixels.
constexpr int kCellRounding = 1;
constexpr char16_t kFullwidthFirst = 0xFF00, kFullwidthLast = 0xFF60;

bool IsCjk(char16_t code) {
  return (code >= kFullwidthFirst && code <= kFullwidthLast) || (classifyUni(code) & kUniCjk) != 0;
}

bool IsLatinLetterOrDigit(char16_t code) {
  const uint32_t kind = classifyUni(code);
  return (kind & kUniScriptMask) == kUniLatin && (kind & (kUniLetter | kUniDigit)) != 0;
}

bool IsUpright(const LETTER& letter) { return DirectionCode(letter) == 0; }

// Whether the page shows ink in a wide gap between two letters, which then are not one column.
bool InkBetween(const CImage* bw, const LETTER& above, const LETTER& below) {
  if (!bw || below.top - Bottom(above) < std::max(above.height, below.height)) return false;
  const RECT gap =
      ClippedTo({std::max(above.left, below.left), Bottom(above), std::min(Right(above), Right(below)), below.top},
                RectOfSize(bw->GetSize()));
  if (IsEmpty(gap)) return false;
  uint32_t bins[256] = {};
  return ImageHistogram(bw, &gap, bins) && bins[1] != 0;
}

bool ShareColumn(const LETTER& above, int above_width, int left, int right, int below_width) {
  const int narrower = std::min(above_width, below_width);
  const int overlap = std::min(Right(above), right) - std::max(static_cast<int>(above.left), left);
  return kColumnOverlapQuarters * overlap > narrower;
}

class ColumnJoiner {
 public:
  ColumnJoiner(CLetterCont& letters, const CImage* bw)
      : letters_(letters), bw_(bw), original_(letters.begin(), letters.end()), changed_(original_.size()) {}

  void Run() {
    const int n = static_cast<int>(original_.size());
    for (int i = 1; i < n; ++i) {
      if (!StandsAloneAbove(i)) continue;
      const LETTER& below = original_[i];
      if (!IsUpright(below)) continue;
      if (EndsLine(below) && IsCjk(below.code)) {
        JoinPair(i);
      } else if (IsLatinLetterOrDigit(below.code)) {
        i = JoinSnippet(i);
      }
    }
    if (std::ranges::find(changed_, true) != changed_.end()) CentreBaselines();
  }

 private:
  // An upright CJK character on a line of its own, with the next letter lower on the page. The glyphs of vertical
  // writing come as cells that end where the next begins, and rounding to whole pixels may let them share a row.
  bool StandsAloneAbove(int i) const {
    const LETTER& above = original_[i - 1];
    return IsUpright(above) && EndsLine(above) && (i == 1 || EndsLine(original_[i - 2])) && IsCjk(above.code) &&
           Bottom(above) - kCellRounding <= original_[i].top;
  }

  void MarkColumn(int i) {
    SetDirectionCode(letters_[i], POS_DIR_COLUMN >> POS_DIR_SHIFT);
    changed_[i] = true;
  }

  void JoinPair(int i) {
    const LETTER& above = original_[i - 1];
    const LETTER& below = original_[i];
    if (!ShareColumn(above, above.width, below.left, Right(below), below.width)) return;
    if (InkBetween(bw_, above, below)) return;
    MarkColumn(i - 1);
    ClearLayout(letters_[i - 1], POS_LINE_END);
    MarkColumn(i);
  }

  // Returns the last letter of the snippet, after which the scan goes on.
  int JoinSnippet(int first) {
    const int n = static_cast<int>(original_.size());
    int last = first;
    while (last + 1 < n && !EndsLine(original_[last]) && original_[last + 1].baseLine == original_[last].baseLine &&
           IsLatinLetterOrDigit(original_[last + 1].code) && IsUpright(original_[last + 1])) {
      ++last;
    }
    if (last - first + 1 > kLongestColumnSnippet) return last;

    const LETTER& above = original_[first - 1];
    RECT box{original_[first].left, INT32_MAX, Right(original_[last]), INT32_MIN};
    for (int k = first; k <= last; ++k) {
      box.top = std::min(box.top, static_cast<int>(original_[k].top));
      box.bottom = std::max(box.bottom, Bottom(original_[k]));
    }
    if (!ShareColumn(above, above.width, box.left, box.right, Width(box))) return last;
    if (InkBetween(bw_, above, original_[first])) return last;
    MarkColumn(first - 1);
    ClearLayout(letters_[first - 1], POS_LINE_END);
    for (int k = first; k <= last; ++k) {
      MarkColumn(k);
      SetBox(letters_[k], box);
    }
    return last;
  }

  // The letters of a column have its middle as their base line.
  void CentreBaselines() {
    const int n = static_cast<int>(original_.size());
    for (int start = 0; start < n;) {
      if (!changed_[start]) {
        ++start;
        continue;
      }
      int end = start;
      int left = original_[start].left, right = Right(original_[start]);
      while (!EndsLine(letters_[end]) && end + 1 < n && changed_[end + 1]) {
        ++end;
        left = std::min(left, static_cast<int>(original_[end].left));
        right = std::max(right, Right(original_[end]));
      }
      for (int k = start; k <= end; ++k) letters_[k].baseLine = LetterCoordinate((left + right) / 2);
      start = end + 1;
    }
  }

  CLetterCont& letters_;
  const CImage* bw_;
  const std::vector<LETTER> original_;
  std::vector<bool> changed_;
};

// ---- Thai marks

bool IsThaiCombiningMark(char16_t code) {
  return code == 0x0E31 || (code >= 0x0E34 && code <= 0x0E3A) || (code >= 0x0E48 && code <= 0x0E4E);
}

// ---- Line pieces

struct Piece {
  int first, end;  // letters [first, end)
};

int DirectionBits(const LETTER& letter) { return letter.layout & POS_VERTICAL_MASK; }

// The middle of a piece along the line: a letter that reaches further back does not also extend it forward.
int PieceMiddle(std::span<const LETTER> letters, const Piece& piece, bool along_y) {
  const auto low = [&](const LETTER& letter) { return along_y ? letter.top : letter.left; };
  const auto high = [&](const LETTER& letter) { return along_y ? Bottom(letter) : Right(letter); };
  int minimum = low(letters[piece.first]), maximum = high(letters[piece.first]);
  for (int i = piece.first + 1; i < piece.end; ++i) {
    if (low(letters[i]) < minimum) {
      minimum = low(letters[i]);
    } else {
      maximum = std::max(maximum, high(letters[i]));
    }
  }
  return (minimum + maximum) / 2;
}

// Where a piece stands along a line whose first letter has this direction, as the reading order runs: down a column
// or a downward line, up an upward one, and from left to right otherwise.
int PlaceAlongLine(std::span<const LETTER> letters, int direction, const Piece& piece) {
  constexpr int kColumn = 1, kUpward = 2, kDownward = 3;
  switch (direction) {
    case kColumn:
    case kDownward: return PieceMiddle(letters, piece, true);
    case kUpward: return -PieceMiddle(letters, piece, true);
    default: return PieceMiddle(letters, piece, false);
  }
}

std::vector<Piece> PiecesOf(const CLetterCont& letters, int first, int end) {
  std::vector<Piece> pieces;
  const bool grouped = !letters.Exts().empty();
  for (int i = first; i < end;) {
    int next = i + 1;
    if (grouped) {
      const uint32_t group = letters.GetExt(letters[i]).runIndex;
      while (next < end && letters.GetExt(letters[next]).runIndex == group) ++next;
    }
    pieces.push_back({i, next});
    i = next;
  }
  return pieces;
}

// A piece at least this many times as tall as the line's common letters is a drop capital or a large initial.
constexpr int kInitialToLine = 2;

int MedianOf(std::vector<int>& values) {
  const auto middle = values.begin() + std::ssize(values) / 2;
  std::ranges::nth_element(values, middle);
  return *middle;
}

// The rows of a line that the layer gives. A layer may join into one line text on different base lines that shares
// some of its height: the line beside a drop capital, the capital, whose box is the cell of its font, and the heading
// below that the capital's cell reaches into. Each row keeps its letters together: sorted by their middles alone, the
// letters of "written" and of "Results" below it would run into each other. Pieces whose base lines follow each other
// within the line's common letter height form a row, so that raised and lowered letters stay in the row of their
// line. A capital is a row of its own.
struct LineRows {
  std::vector<int> row;       // of each piece
  std::vector<bool> initial;  // of each row
};

LineRows RowsOf(std::span<const LETTER> letters, int direction, std::span<const Piece> pieces) {
  constexpr int kUpright = 0;
  LineRows rows{.row = std::vector<int>(pieces.size(), 0), .initial = {false}};
  if (direction != kUpright) return rows;
  std::vector<int> heights;
  for (const Piece& piece : pieces) {
    for (int i = piece.first; i < piece.end; ++i) {
      if (letters[i].height != 0) heights.push_back(letters[i].height);
    }
  }
  if (heights.empty()) return rows;
  const int common_height = MedianOf(heights);
  const auto is_initial = [&](const Piece& piece) {
    return piece.end == piece.first + 1 && letters[piece.first].height >= kInitialToLine * common_height;
  };
  std::vector<size_t> by_base_line;
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (!is_initial(pieces[k])) by_base_line.push_back(k);
  }
  const auto base_line = [&](size_t k) { return letters[pieces[k].first].baseLine; };
  std::ranges::stable_sort(by_base_line, {}, base_line);
  int row = 0;
  for (size_t j = 0; j < by_base_line.size(); ++j) {
    if (j > 0 && base_line(by_base_line[j]) - base_line(by_base_line[j - 1]) > common_height) {
      ++row;
      rows.initial.push_back(false);
    }
    rows.row[by_base_line[j]] = row;
  }
  if (by_base_line.empty()) rows.initial.clear();
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (!is_initial(pieces[k])) continue;
    rows.row[k] = static_cast<int>(rows.initial.size());
    rows.initial.push_back(true);
  }
  return rows;
}

// Puts the pieces in reading order, those that stand at one place in the order that they came; false when nothing
// moved. The rows of the line follow each other where they begin along it, a capital at its left edge, as it opens
// what stands right of it; within a row the pieces follow their middles. Each piece's place is found once: a line of
// a few hundred thousand pieces, as a hostile text layer draws them, was held for minutes while every pair was
// compared.
bool SortPieces(std::span<const LETTER> letters, int direction, std::vector<Piece>& pieces) {
  const LineRows rows = RowsOf(letters, direction, pieces);
  std::vector<int> places(pieces.size());
  std::vector<int> row_places(rows.initial.size(), std::numeric_limits<int>::max());
  for (size_t k = 0; k < pieces.size(); ++k) {
    const int row = rows.row[k];
    places[k] = rows.initial[row] ? letters[pieces[k].first].left : PlaceAlongLine(letters, direction, pieces[k]);
    row_places[row] = std::min(row_places[row], places[k]);
  }
  struct Placed {
    int row_place, row, place;
    Piece piece;
  };
  std::vector<Placed> placed;
  placed.reserve(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    placed.push_back({row_places[rows.row[k]], rows.row[k], places[k], pieces[k]});
  }
  std::ranges::stable_sort(placed, {}, [](const Placed& p) { return std::tuple(p.row_place, p.row, p.place); });
  bool moved = false;
  for (size_t k = 0; k < pieces.size(); ++k) {
    moved = moved || placed[k].piece.first != pieces[k].first;
    pieces[k] = placed[k].piece;
  }
  return moved;
}

void MarkGapsAsWordEnds(CLetterCont& letters, std::span<const Piece> pieces) {
  for (size_t k = 0; k + 1 < pieces.size(); ++k) {
    LETTER& before = letters[pieces[k].end - 1];
    const LETTER& after = letters[pieces[k + 1].first];
    const int gap = after.left - Right(before);
    if (gap > std::max(before.fontSize, after.fontSize)) SetLayout(before, POS_WORD_END);
  }
}

void OrderRun(CLetterCont& letters, int first, int last) {
  std::vector<Piece> pieces = PiecesOf(letters, first, last + 1);
  if (pieces.size() < 2) return;
  const std::vector<Piece> arrived = pieces;
  if (!SortPieces(letters.Letters(), DirectionCode(letters[first]), pieces)) return;

  const bool ends_line = EndsLine(letters[last]);
  ClearLayout(letters[last], POS_LINE_END);
  size_t first_moved = 0, last_moved = pieces.size() - 1;
  while (pieces[first_moved].first == arrived[first_moved].first) ++first_moved;
  while (pieces[last_moved].first == arrived[last_moved].first) --last_moved;
  const size_t from = first_moved > 0 ? first_moved - 1 : 0;
  const size_t to = std::min(last_moved + 1, pieces.size() - 1);
  MarkGapsAsWordEnds(letters, std::span(pieces).subspan(from, to - from + 1));

  const int span_first = arrived[first_moved].first;
  std::vector<LETTER> reordered;
  for (size_t k = first_moved; k <= last_moved; ++k) {
    reordered.insert(reordered.end(), letters.begin() + pieces[k].first, letters.begin() + pieces[k].end);
  }
  std::ranges::copy(reordered, letters.begin() + span_first);
  if (ends_line) SetLayout(letters[last], POS_LINE_END);
}

}  // namespace

void JoinVerticalColumns(CLetterCont& letters, const CImage* bw) {
  if (letters.Count() < 2) return;
  ColumnJoiner(letters, bw).Run();
}

void JoinThaiMarks(CLetterCont& letters) {
  const int n = letters.Count();
  int write = -1;  // none until the first mark
  for (int i = 0; i < n; ++i) {
    const LETTER current = letters[i];
    if (IsThaiCombiningMark(current.code)) {
      if (write < 0) write = i;
      if (write > 0) {
        LETTER& base = letters[write - 1];
        SetBox(base, BoundingBox(Box(base), Box(current)));
        base.layout |= current.layout;
        continue;
      }
      // A mark with no letter before it stays a letter of its own.
    } else if (write < 0) {
      continue;
    }
    letters[write++] = current;
  }
  if (write >= 0 && write < n) letters.DeleteLetters(write, n - write);
}

void OrderLinePieces(CLetterCont& letters) {
  const int n = letters.Count();
  for (int start = 0; start < n;) {
    int last = start;
    while (!EndsLine(letters[last]) && last + 1 < n &&
           DirectionBits(letters[last + 1]) == DirectionBits(letters[start])) {
      ++last;
    }
    // A last line without its end is left as it came.
    if (last == n - 1 && !EndsLine(letters[last])) return;
    if (last > start) OrderRun(letters, start, last);
    start = last + 1;
  }
}

}  // namespace velmora
