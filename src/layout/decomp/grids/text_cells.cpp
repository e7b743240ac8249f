#include "layout/decomp/grids/text_cells.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "imaging/lines/dotted_columns.h"
#include "layout/decomp/grids/ruled_cells.h"
#include "layout/decomp/grids/text_columns.h"
#include "layout/decomp/lines/rule_axis.h"
#include "page/table/table_axis.h"

namespace velmora {
namespace {

// Boxes lower than this share of the character height are no letters of a row: specks, or pieces of rules.
constexpr double kLowerThanLetters = 0.7;
// A rule across the rows is at least this many character heights wide.
constexpr int kRuleInCharacters = 4;

// The white band between two rows, relative to the block.
struct RowGap {
  int y, height;
};

// A row of words, as averages weighted by their widths.
class TextRow {
 public:
  explicit TextRow(const RECT& word)
      : last_(word),
        top_(word.top),
        bottom_(word.bottom),
        middle_(Center(word).y),
        lowest_(word.bottom),
        weight_(std::max(Width(word), 1)) {}

  // Whether the word lies clear of the one taken last.
  bool IsClearlyAbove(const RECT& word, int char_height) const {
    return word.top >= last_.bottom && word.top >= last_.top + char_height;
  }
  bool Holds(const RECT& word, int char_height) const {
    return word.top < top_ + 0.8 * char_height || (word.top <= middle_ && Center(word).y < bottom_);
  }
  void Add(const RECT& word) {
    const int64_t weight = 2 * std::max(Width(word), 0);
    const auto blend = [&](int& mean, int value) {
      mean = static_cast<int>((mean * weight_ + value * weight) / (weight_ + weight));
    };
    blend(top_, word.top);
    blend(bottom_, word.bottom);
    blend(middle_, Center(word).y);
    weight_ += weight / 2;
    lowest_ = std::max(lowest_, word.bottom);
    last_ = word;
  }

  int LastBottom() const { return last_.bottom; }
  int Lowest() const { return lowest_; }

 private:
  RECT last_;
  int top_, bottom_, middle_, lowest_;
  int64_t weight_;
};

// A word box of the block, and what the ink under it shows: the boxes may hold several words each.
struct InkedBox {
  RECT rect;
  int firstWidth = 0;  // the width of its first word, the first run of ink that a word space ends
};

// The text of the row being built, column by column: whether a column holds any, and where the text of its last
// line in that column begins and ends.
class RowCells {
 public:
  // The text of a column reaches out to the right end of its longest line, which the words of every line that wraps
  // would pass. In a ruled table it may reach out to the column's rule, less the white that the column after the rule
  // leaves before its text: the lines of a column that all fall well short of its rule were set apart by hand, not
  // wrapped. `column_rules` are the rules' x on the page.
  RowCells(std::span<const ColumnGap> gaps, std::span<const InkedBox> boxes, std::span<const int> column_rules)
      : gaps_(gaps), cells_(gaps.size() + 1), text_ends_(gaps.size() + 1, INT32_MIN) {
    std::vector<int> text_starts(gaps.size() + 1, INT32_MAX);
    for (const InkedBox& box : boxes) {
      if (CrossesGap(box.rect)) continue;
      const size_t column = ColumnOf(box.rect);
      text_ends_[column] = std::max(text_ends_[column], static_cast<int>(box.rect.right));
      text_starts[column] = std::min(text_starts[column], static_cast<int>(box.rect.left));
    }
    for (size_t column = 0; column + 1 < text_ends_.size(); ++column) {
      const int end = text_ends_[column], next = text_starts[column + 1];
      if (end == INT32_MIN || next == INT32_MAX) continue;
      for (const int rule : column_rules) {
        if (rule >= end && rule <= next) text_ends_[column] = std::max(end, rule - (next - rule));
      }
    }
  }

  // The column of a box: the number of gaps whose middle lies left of its middle.
  size_t ColumnOf(const RECT& box) const {
    const int x = Center(box).x;
    return static_cast<size_t>(
        std::ranges::count_if(gaps_, [&](const ColumnGap& gap) { return (gap.start + gap.end) / 2 < x; }));
  }
  bool CrossesGap(const RECT& box) const {
    return std::ranges::any_of(gaps_,
                               [&](const ColumnGap& gap) { return box.left < gap.start && box.right > gap.end; });
  }
  void StartLine() { ++line_; }
  void Clear() { std::ranges::fill(cells_, Cell{}); }
  void Add(const InkedBox& box) {
    Cell& cell = cells_[ColumnOf(box.rect)];
    if (cell.line != line_) cell = {line_, box.rect.left, box.rect.right};
    cell.left = std::min(cell.left, box.rect.left);
    cell.right = std::max(cell.right, box.rect.right);
  }

  // Whether the line that starts at `line` (its boxes in top order from the first) carries on the text of the row's
  // cells: the row has text in a column where the line has none, and in each column where the line has words it
  // goes on from the cell's last line. It starts where that text starts or further in, and its first word would
  // not have fitted after the end of that text, so that it was set on a line of its own for want of room. A row of
  // its own, such as a label over the rows that follow, has words that fit after a shorter line above, begins left
  // of an indented one, or fills every column the row above fills. A narrow column of codes or amounts holds one
  // word a line, each as wide as the column, and the word under it would not fit either: the words of a column
  // whose text wraps are narrower than half of it.
  bool Continues(std::span<const InkedBox> line, int char_height, int word_space) const {
    constexpr int kWordsOfWrappedColumn = 2;
    if (gaps_.empty()) return false;
    std::vector<const InkedBox*> firsts(cells_.size(), nullptr);
    for (const InkedBox& box : line) {
      if (box.rect.top > Center(line.front().rect).y) break;
      if (CrossesGap(box.rect)) return false;
      const InkedBox*& first = firsts[ColumnOf(box.rect)];
      if (!first || box.rect.left < first->rect.left) first = &box;
    }
    bool leaves_cell_empty = false;
    for (size_t column = 0; column < cells_.size(); ++column) {
      const Cell& cell = cells_[column];
      const InkedBox* first = firsts[column];
      if (!first) {
        leaves_cell_empty |= cell.line != kEmpty;
        continue;
      }
      const int text_end = text_ends_[column];
      if (cell.line == kEmpty || kWordsOfWrappedColumn * first->firstWidth >= text_end - cell.left ||
          first->rect.left < cell.left - char_height / 2 || cell.right + word_space + first->firstWidth <= text_end) {
        return false;
      }
    }
    return leaves_cell_empty;
  }

 private:
  static constexpr int kEmpty = -1;
  struct Cell {
    int line = kEmpty, left = 0, right = 0;
  };
  std::span<const ColumnGap> gaps_;
  std::vector<Cell> cells_;
  std::vector<int> text_ends_;
  int line_ = 0;
};

class TextGrid {
 public:
  TextGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block)
      : state_(state),
        block_(block),
        table_(*block.table),
        tolerance_{kVerticalLines.Tolerance(InchOf(state)), kHorizontalLines.Tolerance(InchOf(state))} {}

  void DecompSplitRowsFromText(std::span<const RECT> words, std::span<const ColumnGap> gaps) {
    constexpr int kFewRows = 4;
    const std::vector<int> splitters = table_.GetHSplitters();
    int rows = static_cast<int>(splitters.size()) + 1;
    if (rows > 0.6 * block_.lineCount) return;
    // A ruled header stays one row, however many lines it has.
    if (rows > 1 && rows < kFewRows && splitters[0] < Height(block_.rect) / 3) {
      words = {std::ranges::lower_bound(words, block_.rect.top + splitters[0], {}, &RECT::top), words.end()};
    }
    const std::vector<RECT> text = WithoutPiecesOfRules(words);
    if (text.size() < 2) return;

    const std::vector<RowGap> doubtful = SplitClearRows(text, gaps, rows);
    if (rows >= block_.lineCount || rows + static_cast<int>(doubtful.size()) > 1.1 * block_.lineCount) return;
    for (const RowGap& gap : doubtful) DecompSplitRowGap(gap);
  }

  // A ruled row whose cells each hold the same number of lines, standing at the same heights from cell to cell and
  // as far apart as the rows of one line follow one another, holds as many rows: the rules between them were lost, as
  // the dotted or light rules of a table printed in one bit at a low resolution are, while the rules round them were
  // found. A cell whose text wraps stands beside cells of fewer lines, or beside lines at other heights, and keeps its
  // row; so do column heads set in two lines, whose lines stand a line's leading apart, closer than the rows.
  RECERR SplitRuledRowsByLines(std::span<const RECT> words) {
    table_.EndSelection();
    RETURN_IF_FAILED(MoveRowEdgesTogether());
    std::vector<std::pair<int, int>> bands;
    for (const CTableCell& cell : row_cells_) bands.emplace_back(cell.rect.top, cell.rect.bottom);
    std::ranges::sort(bands);
    const auto [end, last] = std::ranges::unique(bands);
    bands.erase(end, last);
    const int row_pitch = OneLineRowHeight(words, bands);
    if (row_pitch == 0) return REC_OK;
    std::vector<int> cuts;
    for (const std::pair<int, int>& group : RowGroups(bands)) {
      const auto [top, bottom] = group;
      const bool one_row = std::ranges::all_of(bands, [&](const std::pair<int, int>& band) {
        return band == group || band.second <= top || band.first >= bottom;
      });
      const std::vector<int> found = one_row ? CutsBetweenSharedLines(words, top, bottom, row_pitch)
                                             : CutsAcrossRowGroup(words, top, bottom, row_pitch);
      cuts.insert(cuts.end(), found.begin(), found.end());
    }
    for (const int y : cuts) RETURN_IF_FAILED(table_.SplitCells(false, y, {}));
    return REC_OK;
  }

  // Collapses the gaps that have a splitter already onto it, and tells whether the splitters are columns enough.
  bool DecompMergeSplittersWithValleys(std::span<ColumnGap> gaps) {
    int long_splitters = 0;
    auto gap = gaps.begin();
    int x = 0, top = 0, bottom = 0;
    table_.StartNextVSplitter();
    while (gap != gaps.end() && table_.GetNextVSplitter(x, top, bottom, true) == REC_OK) {
      long_splitters += bottom - top > 0.6 * Height(block_.rect);
      x += block_.rect.left;
      while (gap != gaps.end() && gap->end + tolerance_.cx <= x) ++gap;
      if (gap != gaps.end() && gap->start - tolerance_.cx < x) *gap = {x, x};
    }
    return long_splitters > 0.6 * static_cast<double>(gaps.size());
  }

  RECERR DecompSplitColumnsAtValleys(std::span<const ColumnGap> gaps) {
    std::span<const DECOMPTEXTLINE> remaining = LinesOf(state_, block_), row_lines;
    auto gap = gaps.begin();
    int row_top = -1;
    for (int i = 0; i < table_.GetCellNumber(); ++i) {
      const RECT cell = Offset(*table_.GetCellRect(i), block_.rect.left, block_.rect.top);
      if (std::exchange(row_top, cell.top) != cell.top) {
        gap = gaps.begin();
        const auto below = std::ranges::find_if(
            remaining, [&](const DECOMPTEXTLINE& line) { return Center(line.rect).y > cell.bottom; });
        row_lines = {remaining.begin(), below};
        remaining = {below, remaining.end()};
      }
      // The right part of a split cell is the next one in row order.
      for (bool split = false; !split && gap != gaps.end() && cell.right >= gap->start - tolerance_.cx; ++gap) {
        const int x = (gap->start + gap->end) / 2;
        const bool is_inside = cell.left < gap->start - tolerance_.cx && gap->end + tolerance_.cx < cell.right;
        if (!is_inside || CutsWord(row_lines, cell, x) || CutsAmount(row_lines, x) ||
            CutsBetweenLetters(row_lines, cell, x)) {
          continue;
        }
        RETURN_IF_FAILED(table_.SelectCell(i));
        const RECERR result = table_.SplitCells(true, x - block_.rect.left, {});
        RETURN_IF_FAILED(result);
        split = result == REC_OK;
      }
    }
    return REC_OK;
  }

 private:
  // Splits between the rows that stand clear of each other, and returns the gaps between those that touch.
  // A line that carries on the text of a row's cells stays in that row.
  std::vector<RowGap> SplitClearRows(std::span<const RECT> words, std::span<const ColumnGap> gaps, int& rows) {
    constexpr size_t kMaxDoubtfulGaps = 255;
    std::vector<RowGap> doubtful;
    const int word_space = WordSpace(words);
    const std::vector<InkedBox> boxes = Inked(words, word_space);
    TextRow row(words[0]);
    RowCells cells(gaps, boxes, ColumnRules());
    cells.Add(boxes[0]);
    for (size_t i = 1; i < words.size(); ++i) {
      const RECT& word = words[i];
      if (IsSpeck(word)) continue;
      const auto continues = [&] {
        return cells.Continues(std::span(boxes).subspan(i), block_.charHeight, word_space);
      };
      bool wrapped = false;
      if (row.IsClearlyAbove(word, block_.charHeight)) {
        wrapped = continues();
        if (!wrapped) rows += DecompSplitRowGap(GapBetween(row.LastBottom(), word.top));
      } else if (row.Holds(word, block_.charHeight)) {
        row.Add(word);
        cells.Add(boxes[i]);
        continue;
      } else if (const RowGap gap = GapBetween(row.Lowest(), word.top); doubtful.size() < kMaxDoubtfulGaps) {
        wrapped = continues();
        if (!wrapped && SplitPosition(gap) >= 0) doubtful.push_back(gap);
      }
      row = TextRow(word);
      if (!wrapped) cells.Clear();
      cells.StartLine();
      cells.Add(boxes[i]);
    }
    return doubtful;
  }

  // The x on the page of the block's column rules: those of its grid, and the dotted ones that the line search takes
  // for no rules, whose dots stand one under another down the block.
  std::vector<int> ColumnRules() const {
    constexpr size_t kFewestDots = 6;
    std::vector<int> rules = table_.GetVSplitters();
    for (int& x : rules) x += block_.rect.left;
    if (!state_.workImage) return rules;
    std::vector<int> dots;
    for (const RECT& dot : FindDottedColumns(*state_.workImage, Intersection(block_.rect, state_.workImage->Bounds())))
      dots.push_back(Center(dot).x);
    std::ranges::sort(dots);
    const int slack = std::max(1, block_.charHeight / 4);
    for (size_t first = 0, last = 0; first < dots.size(); first = last) {
      for (last = first; last < dots.size() && dots[last] - dots[first] <= slack; ++last) {
      }
      if (last - first >= kFewestDots) rules.push_back(dots[(first + last) / 2]);
    }
    return rules;
  }

  // A text line of a cell: the extent of its boxes, relative to the block.
  struct LineSpan {
    int top, bottom;
    int Middle() const { return (top + bottom) / 2; }
  };

  // The lines of the boxes whose middles lie in `cell` (relative to the block), from the top: a box joins the line
  // above when its middle lies within it.
  std::vector<LineSpan> LinesInCell(std::span<const RECT> words, const RECT& cell) const {
    std::vector<LineSpan> lines;
    for (const RECT& word : words) {
      const RECT box = Offset(word, -block_.rect.left, -block_.rect.top);
      const POINT middle = Center(box);
      if (!Contains(cell, middle) || IsSpeck(word)) continue;
      if (!lines.empty() && middle.y < lines.back().bottom) {
        lines.back().top = std::min(lines.back().top, box.top);
        lines.back().bottom = std::max(lines.back().bottom, box.bottom);
      } else {
        lines.push_back({box.top, box.bottom});
      }
    }
    return lines;
  }

  // The boxes without the pieces of dashed or dotted rules that the line search left among the words between the
  // rows: a box lower than the letters whose middle lies beside no letter of a row (a rule under a row may touch its
  // descenders) would make a row of its own, of rule read as junk, or tie the rows above and below it together. A
  // word of small letters alone on its line, as the end of a word hyphenated in a narrow cell ("mer"), is as low,
  // but is inked over its height, and stays. The boxes stay in top order.
  std::vector<RECT> WithoutPiecesOfRules(std::span<const RECT> words) const {
    const auto is_low = [&](const RECT& word) { return Height(word) < kLowerThanLetters * block_.charHeight; };
    std::vector<std::pair<int, int>> rows;  // the merged heights of the letters, from the top
    for (const RECT& word : words) {
      if (is_low(word)) continue;
      if (!rows.empty() && word.top < rows.back().second) {
        rows.back().second = std::max(rows.back().second, static_cast<int>(word.bottom));
      } else {
        rows.emplace_back(word.top, word.bottom);
      }
    }
    const auto beside_letters = [&](const RECT& word) {
      const int middle = Center(word).y;
      const auto row = std::ranges::upper_bound(rows, middle, {}, &std::pair<int, int>::second);
      return row != rows.end() && row->first < middle;
    };
    std::vector<RECT> text;
    for (const RECT& word : words) {
      if (!is_low(word) || beside_letters(word) || IsWordOfSmallLetters(word)) text.push_back(word);
    }
    return text;
  }

  // A speck, or a piece of a dashed rule that the line search left as a box of the text: a dash of a column rule, as
  // narrow as the rule and lower than the letters, stands between the rows and would tie them together, and so does
  // a dashed rule across the rows. Both are lower than the letters; a rule is far wider than a dash in a cell, and a
  // word of small letters as wide ("saucer" in a wide face) is inked over its height as a rule is not.
  bool IsSpeck(const RECT& word) const {
    constexpr int kDashOfColumnRule = 3;  // height to width
    if (Height(word) >= kLowerThanLetters * block_.charHeight) return false;
    return Height(word) < state_.inchY / 20 || kDashOfColumnRule * Width(word) <= Height(word) ||
           (Width(word) >= kRuleInCharacters * block_.charHeight && !IsWordOfSmallLetters(word));
  }

  // Whether a box lower than the letters, and at least half a character wide, is a word of small letters: every row of
  // its middle crosses the stems of its letters, which hold an eighth of its width at least. A rule holds its ink in
  // its own few rows, and the rows of the box between it and the descenders that touch it, or beside the rule across
  // at a crossing, hold little; so do a dithered rule's crumbs. Without the page's pixels it is no word.
  bool IsWordOfSmallLetters(const RECT& word) const {
    constexpr double kLeastWidthInCharacters = 0.5;
    constexpr int kWidthToStems = 8;
    if (!state_.workImage || Width(word) < kLeastWidthInCharacters * block_.charHeight) return false;
    const RECT area = Intersection(word, state_.workImage->Bounds());
    if (IsEmpty(area) || Width(area) < Width(word)) return false;
    std::vector<uint16_t> rows(Height(area));
    if (Failed(ImageLineHist(state_.workImage, &area, rows.data()))) return false;
    const auto middle = std::span(rows).subspan(rows.size() / 4, rows.size() / 2);
    return !middle.empty() && kWidthToStems * static_cast<int>(std::ranges::min(middle)) >= Width(area);
  }

  // The cells' tops and bottoms that lie a few pixels apart are moved onto one edge: the pieces of a row rule that a
  // print in one bit dithered stand a pixel or two higher or lower from column to column, and the cells that they
  // bound would otherwise belong to no common row, nor be read row by row. A grid in which that would leave a cell
  // without height keeps its edges, and only its rows are measured on the shared ones.
  RECERR MoveRowEdgesTogether() {
    constexpr int kEdgeToCharHeight = 4;
    const int tolerance = block_.charHeight / kEdgeToCharHeight;
    std::vector<int> edges;
    for (const CTableCell& cell : table_.Cells()) {
      edges.push_back(cell.rect.top);
      edges.push_back(cell.rect.bottom);
    }
    std::ranges::sort(edges);
    std::vector<std::pair<int, int>> shared;  // an edge, and the first of its run of close edges
    for (const int edge : edges) {
      const bool close = !shared.empty() && edge - shared.back().second <= tolerance;
      shared.emplace_back(edge, close ? shared.back().second : edge);
    }
    const auto snapped = [&](int edge) {
      return std::ranges::lower_bound(shared, edge, {}, &std::pair<int, int>::first)->second;
    };
    row_cells_.assign(table_.Cells().begin(), table_.Cells().end());
    for (CTableCell& cell : row_cells_) {
      cell.rect.top = snapped(cell.rect.top);
      cell.rect.bottom = snapped(cell.rect.bottom);
    }
    if (std::ranges::none_of(row_cells_, [](const CTableCell& cell) { return cell.rect.top == cell.rect.bottom; })) {
      std::ranges::copy(row_cells_, table_.Cells().begin());
      return table_.Sort();
    }
    std::erase_if(row_cells_, [](const CTableCell& cell) { return cell.rect.top == cell.rect.bottom; });
    return REC_OK;
  }

  // Which rows' lines are measured: rows ruled on both sides, for the pitch at which the table's rows follow one
  // another, or any row of the grid, for cutting rows whose rules were lost. The grid cut the edges of such a row
  // between its text lines, or found its rule over some cells only, and the pitch, taken from the table's own ruled
  // rows, tells two rows from the lines of one cell.
  enum class RuledSides { kBoth, kAny };

  // The lines of each cell of the row from `top` to `bottom` that holds any; none when the row is no row of the grid,
  // each of whose cells spans it and no cell of another row reaches into it, or is not ruled as `sides` asks. The
  // table's edges count as rules, but one of the row's sides at least is a rule inside it: the rows of a table without
  // ruling, and text columns taken for one, have cut their rows from their text already. A side is ruled where the
  // rule was found over one of the row's cells at least: a light rule that a print in one bit dithered comes through
  // over some columns and is lost over the others.
  std::vector<std::vector<LineSpan>> LinesOfRuledRow(std::span<const RECT> words, int top, int bottom,
                                                     RuledSides sides) const {
    const int height = table_.GetTableSize().cy;
    std::vector<std::vector<LineSpan>> cells;
    bool ruled_above = false, ruled_below = false;
    for (const CTableCell& cell : row_cells_) {
      if (cell.rect.bottom <= top || cell.rect.top >= bottom) continue;
      if (cell.rect.top != top || cell.rect.bottom != bottom) return {};
      ruled_above |= top > 0 && cell.borderWidth[kTopSide] != 0;
      ruled_below |= bottom < height && cell.borderWidth[kBottomSide] != 0;
      std::vector<LineSpan> lines = LinesInCell(words, cell.rect);
      if (!lines.empty()) cells.push_back(std::move(lines));
    }
    const bool both = (ruled_above || top == 0) && (ruled_below || bottom == height);
    if (sides == RuledSides::kBoth && (!both || !(ruled_above || ruled_below))) return {};
    return cells;
  }

  // The median height of the table's ruled rows whose cells hold one line each: the pitch at which its rows follow
  // one another. 0 when it has none.
  int OneLineRowHeight(std::span<const RECT> words, std::span<const std::pair<int, int>> bands) const {
    std::vector<int> heights;
    for (const auto& [top, bottom] : bands) {
      const std::vector<std::vector<LineSpan>> cells = LinesOfRuledRow(words, top, bottom, RuledSides::kBoth);
      const auto one_line = [](const std::vector<LineSpan>& lines) { return lines.size() == 1; };
      if (!cells.empty() && std::ranges::all_of(cells, one_line)) heights.push_back(bottom - top);
    }
    if (heights.empty()) return 0;
    std::ranges::nth_element(heights, heights.begin() + heights.size() / 2);
    return heights[heights.size() / 2];
  }

  // Where the ruled row from `top` to `bottom` is to be cut between the lines that all its cells share; none when its
  // cells do not share their lines, or when those stand closer than the table's rows of one line follow one another.
  std::vector<int> CutsBetweenSharedLines(std::span<const RECT> words, int top, int bottom, int row_pitch) const {
    constexpr size_t kLeastCells = 2, kLeastLines = 2;
    // Of the height of a row of one line, the least distance between the middles of two lines that were two rows: the
    // lines of two rows whose rule was lost stand a row apart, where two lines of a cell stand their leading apart.
    constexpr double kLeastRowPitch = 0.85;
    const std::vector<std::vector<LineSpan>> cells = LinesOfRuledRow(words, top, bottom, RuledSides::kAny);
    if (cells.size() < kLeastCells || cells[0].size() < kLeastLines) return {};
    const auto same_lines = [&](const std::vector<LineSpan>& lines) {
      return std::ranges::equal(lines, cells[0], [&](const LineSpan& line, const LineSpan& first) {
        return std::abs(line.Middle() - first.Middle()) <= block_.charHeight / 2;
      });
    };
    if (!std::ranges::all_of(cells, same_lines)) return {};
    std::vector<int> cuts;
    for (size_t line = 0; line + 1 < cells[0].size(); ++line) {
      if (cells[0][line + 1].Middle() - cells[0][line].Middle() < kLeastRowPitch * row_pitch) return {};
      int line_bottom = INT32_MIN, next_top = INT32_MAX;
      for (const std::vector<LineSpan>& lines : cells) {
        line_bottom = std::max(line_bottom, lines[line].bottom);
        next_top = std::min(next_top, lines[line + 1].top);
      }
      if (next_top <= line_bottom) return {};
      cuts.push_back((line_bottom + next_top) / 2);
    }
    return cuts;
  }

  // The spans of the rows that cells spanning several of them tie together, from the top: where the light rules of a
  // table were found in some columns and lost in others, its cells span unlike runs of rows.
  static std::vector<std::pair<int, int>> RowGroups(std::span<const std::pair<int, int>> bands) {
    std::vector<std::pair<int, int>> groups;
    for (const auto& [top, bottom] : bands) {
      if (!groups.empty() && top < groups.back().second) {
        groups.back().second = std::max(groups.back().second, bottom);
      } else {
        groups.emplace_back(top, bottom);
      }
    }
    return groups;
  }

  // Where the rows from `top` to `bottom`, which cells of unlike spans tie together, are to be cut between the lines
  // that their cells share: every cell holds one line at each height of the lines that its span covers, those lines
  // stand as far apart as the table's rows of one line, and a rule found over some of the cells parts their spans. A
  // cell whose text wraps, beside cells of one line, or a head set in two lines a leading apart, keeps its rows as
  // they are. The group's own edges may have been cut between its text lines where their rule was lost over every
  // column.
  std::vector<int> CutsAcrossRowGroup(std::span<const RECT> words, int top, int bottom, int row_pitch) const {
    constexpr size_t kLeastCells = 2;
    constexpr double kLeastRowPitch = 0.85;  // as for the rows of one ruled row
    const int height = table_.GetTableSize().cy;
    std::vector<std::pair<RECT, std::vector<LineSpan>>> cells;
    bool has_inner_rule = false;
    for (const CTableCell& cell : row_cells_) {
      if (cell.rect.bottom <= top || cell.rect.top >= bottom) continue;
      has_inner_rule |= (cell.rect.top > 0 && cell.borderWidth[kTopSide] != 0) ||
                        (cell.rect.bottom < height && cell.borderWidth[kBottomSide] != 0);
      std::vector<LineSpan> lines = LinesInCell(words, cell.rect);
      if (!lines.empty()) cells.emplace_back(cell.rect, std::move(lines));
    }
    if (!has_inner_rule || cells.size() < kLeastCells) return {};

    // The heights of the group's lines: the lines of all its cells, those whose middles lie close taken as one.
    std::vector<LineSpan> all;
    for (const auto& [rect, lines] : cells) all.insert(all.end(), lines.begin(), lines.end());
    std::ranges::sort(all, {}, &LineSpan::Middle);
    std::vector<LineSpan> shared;
    std::vector<int> first_middles;
    for (const LineSpan& line : all) {
      if (!shared.empty() && line.Middle() - first_middles.back() <= block_.charHeight / 2) {
        shared.back().top = std::min(shared.back().top, line.top);
        shared.back().bottom = std::max(shared.back().bottom, line.bottom);
        continue;
      }
      shared.push_back(line);
      first_middles.push_back(line.Middle());
    }
    if (shared.size() < 2) return {};
    for (size_t line = 0; line + 1 < shared.size(); ++line) {
      if (first_middles[line + 1] - first_middles[line] < kLeastRowPitch * row_pitch) return {};
    }
    // Each cell holds a line at each of the heights within its span, and no more.
    for (const auto& [rect, lines] : cells) {
      const auto covered =
          std::ranges::count_if(first_middles, [&](int middle) { return middle >= rect.top && middle < rect.bottom; });
      if (static_cast<std::ptrdiff_t>(lines.size()) != covered) return {};
    }
    // A cut goes onto the edge that a rule found over other cells of the group sets between the two lines, so that
    // the row has one edge across the table; elsewhere midway between the lines.
    std::vector<int> cuts;
    for (size_t line = 0; line + 1 < shared.size(); ++line) {
      if (shared[line + 1].top <= shared[line].bottom) return {};
      const auto between = [&](int edge) { return edge > shared[line].bottom && edge < shared[line + 1].top; };
      int y = (shared[line].bottom + shared[line + 1].top) / 2;
      for (const auto& [rect, lines] : cells) {
        if (between(rect.bottom)) y = rect.bottom;
      }
      const auto crossed = [&](const auto& cell) { return cell.first.top < y && y < cell.first.bottom; };
      if (std::ranges::any_of(cells, crossed)) cuts.push_back(y);
    }
    return cuts;
  }

  // The white that parts two words: a share of the height of the letters. The boxes of a text layer span their
  // font's whole height, above its capitals and below its descenders, and give a character height that a face's
  // narrow spaces fall short of; the letters' own height is then taken from their ink.
  int WordSpace(std::span<const RECT> words) const {
    constexpr int kTrimPercent = 10, kTrimMinimum = 5;
    CMean heights;
    for (const RECT& word : words) {
      if (Width(word) < state_.inchX / 5 || Height(word) < state_.inchY / 25) continue;
      if (const auto ink = state_.workImage ? InkRows(Intersection(word, state_.workImage->Bounds())) : std::nullopt) {
        heights.Add(ink->second - ink->first);
      }
    }
    const int letters = heights.Count() > 0 ? heights.Get(kTrimPercent, kTrimMinimum) : block_.charHeight;
    return std::min(block_.charHeight, letters) / kWordSpaceOfCharacter;
  }

  // The boxes with the widths of their first words, which the white of a word space ends.
  std::vector<InkedBox> Inked(std::span<const RECT> words, int word_space) const {
    std::vector<InkedBox> boxes;
    boxes.reserve(words.size());
    for (const RECT& word : words) {
      const std::vector<RECT> runs = DecompInkRuns(state_, {&word, 1}, word_space);
      boxes.push_back({word, runs.empty() ? Width(word) : Width(runs[0])});
    }
    return boxes;
  }

  RowGap GapBetween(int a, int b) const { return {std::min(a, b) - block_.rect.top, std::abs(a - b)}; }

  // The middle of the part of the gap that is clear of the cell's edges; -1 for none. Boxes that touch leave no white
  // between them: they are most often the pieces of one line's letters, broken where a band or a tint parts them, and
  // a cut along their seam runs through those letters.
  int SplitPosition(RowGap gap) {
    if (gap.height <= 0) return -1;
    int index = 0;
    BORDERINDEX border = BORDER_NONE;
    if (table_.GetPointInfo({1, gap.y}, 0, gap.height, &index, &border) != REC_OK) return -1;
    const RECT& cell = *table_.GetCellRect(index);
    const int first = std::max(cell.top + tolerance_.cy, gap.y);
    const int last = std::min(cell.bottom - tolerance_.cy, gap.y + gap.height);
    return gap.y + gap.height < cell.bottom && first <= last ? (first + last) / 2 : -1;
  }

  bool DecompSplitRowGap(RowGap gap) {
    const int y = SplitPosition(gap);
    return y >= 0 && !Failed(table_.SplitCells(false, y, {}));
  }

  // Below the header, a box across the cut may be two words with white between them.
  bool CutsWord(std::span<const DECOMPTEXTLINE> lines, const RECT& cell, int x) const {
    constexpr int kReach = 3, kInkPixels = 3, kNeededWhiteColumns = 3;
    const auto straddles = [&](const DECOMPWORD& word) {
      return word.rect.left <= x - kReach && word.rect.right > x + kReach;
    };
    const auto is_cut = [&](const DECOMPTEXTLINE& line) {
      return std::ranges::any_of(WordsOf(state_, line), straddles);
    };
    if (std::ranges::none_of(lines, is_cut)) return false;
    const RECT strip{x - kReach, cell.top, x + kReach + 1, cell.bottom};
    std::array<uint16_t, 2 * kReach + 1> counts{};
    if (cell.top == block_.rect.top || Failed(ImageRowHist(state_.workImage, &strip, counts.data()))) return true;
    return std::ranges::count_if(counts, [](int count) { return count < kInkPixels; }) < kNeededWhiteColumns;
  }

  // Amounts set under one another align their decimal points, and in a face that sets the point apart from its
  // figures the white after it runs down the whole column like a column gap: a cut there parts every amount in two.
  // A cut is refused where it falls right after a point or comma, which ends a word or stands alone after it, and
  // the next word follows within a character height.
  bool CutsAmount(std::span<const DECOMPTEXTLINE> lines, int x) const {
    return std::ranges::any_of(lines, [&](const DECOMPTEXTLINE& line) {
      const DECOMPWORD* before = nullptr;
      const DECOMPWORD* after = nullptr;
      for (const DECOMPWORD& word : WordsOf(state_, line)) {
        if (word.rect.left <= x && (!before || word.rect.left > before->rect.left)) before = &word;
        if (word.rect.left > x && (!after || word.rect.left < after->rect.left)) after = &word;
      }
      if (!before) return false;
      // A box across the cut holds the figures after the mark itself.
      const bool across = before->rect.right > x;
      if (!across && !(after && after->rect.left - before->rect.right < block_.charHeight)) return false;
      return EndsInSeparator(
          {before->rect.left, before->rect.top, across ? x + 1 : after->rect.left, before->rect.bottom});
    });
  }

  // Whether the white that the cut runs through on one of the lines is scarcely wider than the white between the
  // letters of its words: the cut then parts a time at its colon or an amount at its point, marks that stand between
  // figures with letter spacing on both sides and that the line's words leave out. A column gap is at least a word
  // space wide, and a word space is wider than twice the spacing of the letters, in type of one width or not. A line
  // reversed out of a band of ink shows no white at all, and a cut there parts its letters.
  bool CutsBetweenLetters(std::span<const DECOMPTEXTLINE> lines, const RECT& cell, int x) const {
    constexpr int kWordSpaceOfLetterSpaces = 2;
    if (!state_.workImage) return false;
    return std::ranges::any_of(lines, [&](const DECOMPTEXTLINE& line) {
      const RECT band = Intersection(Intersection({cell.left, line.rect.top, cell.right, line.rect.bottom}, cell),
                                     state_.workImage->Bounds());
      if (IsEmpty(band) || x < band.left || x >= band.right) return false;
      std::vector<uint16_t> columns(Width(band));
      if (Failed(ImageRowHist(state_.workImage, &band, columns.data())) || IsOnScreen(line, band, columns)) {
        return false;
      }
      const int white = WhiteAround(columns, x - band.left);
      return white <=
             std::max(kWordSpaceOfLetterSpaces * LetterSpacing(line), block_.charHeight / kWordSpaceOfCharacter);
    });
  }

  // The width of the white columns that column `at` lies in, 0 on ink.
  static int WhiteAround(std::span<const uint16_t> columns, int at) {
    const auto inked = [](uint16_t count) { return count > 0; };
    const auto here = columns.begin() + at;
    if (inked(*here)) return 0;
    const auto after = std::find_if(here, columns.end(), inked);
    const auto before = std::find_if(std::make_reverse_iterator(here), columns.rend(), inked);
    return static_cast<int>((after - here) + (before - std::make_reverse_iterator(here)));
  }

  // Whether the ground between the line's words is a screen of dots, as a tint printed in one ink leaves it: its
  // white is nowhere wider than the dots stand apart, and tells nothing of where the letters end. `columns` holds the
  // ink of each column of `band`.
  bool IsOnScreen(const DECOMPTEXTLINE& line, const RECT& band, std::span<const uint16_t> columns) const {
    constexpr double kLeastScreen = 0.1, kMostScreen = 0.67;  // of the ground's pixels
    std::vector<bool> in_word(columns.size());
    for (const DECOMPWORD& word : WordsOf(state_, line)) {
      for (int x = std::max(word.rect.left, band.left); x < std::min(word.rect.right, band.right); ++x) {
        in_word[x - band.left] = true;
      }
    }
    int64_t ink = 0, ground = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (in_word[i]) continue;
      ink += columns[i];
      ground += Height(band);
    }
    const double share = ground > 0 ? static_cast<double>(ink) / static_cast<double>(ground) : 0;
    return share > kLeastScreen && share < kMostScreen;
  }

  // The middle width of the white between the stretches of ink inside the line's words; 0 where none shows.
  int LetterSpacing(const DECOMPTEXTLINE& line) const {
    std::vector<int> spaces;
    std::vector<uint16_t> columns;
    const auto inked = [](uint16_t count) { return count > 0; };
    for (const DECOMPWORD& word : WordsOf(state_, line)) {
      const RECT area = Intersection(word.rect, state_.workImage->Bounds());
      if (IsEmpty(area)) continue;
      columns.assign(Width(area), 0);
      if (Failed(ImageRowHist(state_.workImage, &area, columns.data()))) continue;
      auto ink_end = std::ranges::find_if_not(std::ranges::find_if(columns, inked), columns.end(), inked);
      for (auto next = std::find_if(ink_end, columns.end(), inked); next != columns.end();
           next = std::find_if(ink_end, columns.end(), inked)) {
        spaces.push_back(static_cast<int>(next - ink_end));
        ink_end = std::find_if_not(next, columns.end(), inked);
      }
    }
    if (spaces.empty()) return 0;
    const auto middle = spaces.begin() + std::ssize(spaces) / 2;
    std::ranges::nth_element(spaces, middle);
    return *middle;
  }

  // Whether the last mark in `area` is a point or a comma: a small blob apart from the glyph before it, that stands
  // on that glyph's foot or hangs below it, as a hyphen or a sign at the middle of the figures does not.
  bool EndsInSeparator(const RECT& area) const {
    const RECT box = Intersection(area, state_.workImage->Bounds());
    if (IsEmpty(box)) return false;
    std::vector<uint16_t> columns(Width(box));
    if (Failed(ImageRowHist(state_.workImage, &box, columns.data()))) return false;
    const auto inked = [](uint16_t count) { return count > 0; };
    // Stretches of inked columns, from the right.
    const auto mark_end = std::ranges::find_if(columns.rbegin(), columns.rend(), inked);
    const auto mark_start = std::find_if_not(mark_end, columns.rend(), inked);
    const auto glyph_end = std::find_if(mark_start, columns.rend(), inked);
    const auto glyph_start = std::find_if_not(glyph_end, columns.rend(), inked);
    if (glyph_end == columns.rend()) return false;
    const auto x_of = [&](auto column) { return box.left + static_cast<int>(columns.rend() - column); };
    const auto mark = InkRows({x_of(mark_start), box.top, x_of(mark_end), box.bottom});
    const auto glyph = InkRows({x_of(glyph_start), box.top, x_of(glyph_end), box.bottom});
    if (!mark || !glyph) return false;
    const int glyph_height = glyph->second - glyph->first;
    const int mark_height = mark->second - mark->first;
    const int mark_width = x_of(mark_end) - x_of(mark_start);
    const bool is_small = 2 * mark_height < glyph_height && 2 * mark_width < glyph_height;
    const bool is_low = 2 * (mark->first - glyph->first) > glyph_height && mark->second >= glyph->second - mark_height;
    return is_small && is_low;
  }

  // The first and one past the last row of `area` with ink; none for a white area.
  std::optional<std::pair<int, int>> InkRows(const RECT& area) const {
    if (IsEmpty(area)) return std::nullopt;
    std::vector<uint16_t> rows(Height(area));
    if (Failed(ImageLineHist(state_.workImage, &area, rows.data()))) return std::nullopt;
    const auto inked = [](uint16_t count) { return count > 0; };
    const auto first = std::ranges::find_if(rows, inked);
    if (first == rows.end()) return std::nullopt;
    const auto last = std::ranges::find_if(rows.rbegin(), rows.rend(), inked);
    return std::pair{area.top + static_cast<int>(first - rows.begin()),
                     area.top + static_cast<int>(rows.rend() - last)};
  }

  const DECOMPSTATE& state_;
  const DECOMPBLOCK& block_;
  CTable& table_;
  const SIZE tolerance_;
  std::vector<CTableCell> row_cells_;  // the cells on shared row edges, while ruled rows are cut by their lines
};

}  // namespace

// The word boxes of a line reach down to where descenders would end, while the block ends at the ink: a last row
// without descenders sticks out by the descent. The margin is ten pixels at 300 dpi and below, and grows with the
// resolution above it, so that a page drawn at 600 dpi keeps its last row.
std::vector<RECT> DecompMarkWordsInRect(DECOMPSTATE& state, const RECT& rect) {
  constexpr int kMinMarginPixels = 10, kMarginsPerInch = 30;
  const int margin_x = std::max(kMinMarginPixels, state.inchX / kMarginsPerInch);
  const int margin_y = std::max(kMinMarginPixels, state.inchY / kMarginsPerInch);
  std::vector<RECT> inside;
  for (DECOMPWORD& word : state.words) {
    word.flags = Inside(Inflate(rect, margin_x, margin_y), word.rect);
    if (word.flags) inside.push_back(word.rect);
  }
  std::ranges::stable_sort(inside, {}, &RECT::top);
  return inside;
}

RECERR DecompTextTableGrid(DECOMPSTATE& state, DECOMPBLOCK& block, bool force) {
  state.columnCuts.fill(kNoColumnCut);
  state.columnTop = state.columnBottom = kNoColumnCut;
  const std::vector<RECT> words = DecompMarkWordsInRect(state, block.rect);
  if (words.empty()) return REC_OK;
  TextColumns columns = DecompFindTextColumns(state, block, words);
  if (!force && !columns.is_table) {
    if (block.type == BlockKind::kTable) DecompDemoteTable(block);
    return REC_OK;
  }
  if (!block.table) {
    block.table = DecompNewGrid(state, block);
    block.type = BlockKind::kTable;
  }
  TextGrid grid(state, block);
  grid.DecompSplitRowsFromText(words, columns.gaps);
  const bool has_columns = grid.DecompMergeSplittersWithValleys(columns.gaps);
  RETURN_IF_FAILED(block.table->Sort());
  if (!has_columns) RETURN_IF_FAILED(grid.DecompSplitColumnsAtValleys(columns.gaps));
  RETURN_IF_FAILED(grid.SplitRuledRowsByLines(words));
  block.table->EndSelection();
  return REC_OK;
}

RECERR DecompSplitRowsAtLines(const DECOMPSTATE& state, DECOMPBLOCK& block, uint32_t line_flags) {
  const std::span<const DECOMPTEXTLINE> lines = LinesOf(state, block);
  for (size_t i = 0; block.table && i + 1 < lines.size(); ++i) {
    if (!(lines[i].flags & line_flags)) continue;
    const int y = (lines[i].rect.bottom + lines[i + 1].rect.top) / 2;
    RETURN_IF_FAILED(block.table->SplitCells(false, y - block.rect.top, {}));
  }
  return REC_OK;
}

int DecompRowOverlap(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  constexpr int kFewLines = 4;
  if (block.lineCount <= kFewLines) return 0;
  const std::span<const DECOMPTEXTLINE> lines = LinesOf(state, block);
  int word_percent = 0, line_percent = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::span<const DECOMPWORD> words = WordsOf(state, lines[i]);
    int shared = 0;
    for (size_t k = 1; k < words.size(); ++k) shared += std::max(OverlapWidth(words[k - 1].rect, words[k].rect), 0);
    word_percent += 100 * shared / std::max(Width(lines[i].rect), 1);
    const int overlap = i > 0 ? OverlapHeight(lines[i - 1].rect, lines[i].rect) : 0;
    if (overlap > state.inchY / 100) line_percent += 100 * overlap / Height(lines[i].rect);
  }
  return word_percent / block.lineCount + line_percent / (block.lineCount - 1);
}

}  // namespace velmora
