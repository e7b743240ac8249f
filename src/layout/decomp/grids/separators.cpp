// Picks the rules that can separate the rows and columns of a table candidate.
#include "layout/decomp/grids/ruled_tables.h"

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "core/tools/debug_window.h"
#include "core/tunables/tunable.h"
#include "image/image.h"
#include "layout/decomp/lines/rule_axis.h"
#include "page/page.h"

namespace velmora {
namespace {

// Tests whether the rules crossing a box divide it as a table does, and collects the closed cells
// between them. A test clears the flags it keeps in the shared rules, marks inner frames, then
// walks rows and columns, accepting rules that run through the box and refusing those that fall
// short. Positions, cells and counts go to DecompGridScore; if that finds no table, a second
// rating counts refused rules that end on accepted ones. The cell search reads no flags, only the
// geometry of the rules, and relies on their order by y or x.
INT_THRESHOLD decomp_displaygriddedtable("decomp_displaygriddedtable", 0);

constexpr int kMeetingTolerance = 8;  // pixels, whatever the resolution
constexpr int kHeavyRuleWidth = 4;

// Excludes the rules of frames that stand well inside the box: a boxed note does not make a page a table.
void DecompMarkInnerFrameLines(DECOMPSTATE& state, const RECT& box, SIZE inch) {
  const auto meets = [](int a, int b) { return std::abs(a - b) < kMeetingTolerance; };
  for (const DECOMPFRAME& found : state.frames) {
    const RECT& frame = found.rect;
    // A frame that comes within half an inch of the box on every side is taken for the table's own
    // outline, and its rules stay usable. At 300 dpi, one standing 140 pixels in all round is
    // skipped here, while 160 on a single side makes it an inner frame.
    if (!Inside(Inflate(box, -1, -1), frame) || Inside(frame, Inflate(box, -(inch.cx / 2), -(inch.cy / 2)))) continue;
    for (const RuleAxis& axis : kRuleAxes) {
      for (DECOMPRULE& rule : axis.Rules(state)) {
        if (meets(rule.*axis.start, frame.*axis.start) && meets(rule.*axis.end, frame.*axis.end) &&
            (meets(rule.*axis.low, frame.*axis.low) || meets(rule.*axis.low, frame.*axis.high))) {
          rule.flags |= kRuleOfInnerFrame;
        }
      }
    }
  }
}

// The separators of one direction.
struct Separators {
  std::vector<int> positions;
  bool first_border = false, last_border = false;
  // Can exceed the inner entries in `positions`, since FindRows raises it for close pairs without
  // adding a position.
  int inner = 0;

  int Count() const { return inner + first_border + last_border; }
};

class GridTest {
 public:
  // A slack of one part in 50 instead of 10 means that a thin rule in a box 1500 pixels long may
  // stop 30 pixels short of an end, not 150.
  GridTest(DECOMPSTATE& state, const CImage& image, const RECT& box)
      : state_(state),
        image_(image),
        box_(box),
        inch_(image.GetResolution()),
        parts_(image.GetParentPage() && image.GetParentPage()->isTextualPdf() ? 50 : 10),
        is_form_(IsTableFlagSet(DETECT_GRIDDED_FORM)) {}

  TableConfidence Run(bool text_test) {
    // The flags live in the state and outlast a test, so marks left by another box must go first.
    // Inner frames are marked before the searches because Spans reads that flag.
    ClearRuleFlags(state_, kRuleRefused | kRuleSeparates | kRuleOfInnerFrame);
    DecompMarkInnerFrameLines(state_, box_, inch_);
    FindRows();
    FindColumns();
    // A bare frame has borders but nothing inside to divide it, so it ends here.
    if ((rows_.inner == 0 && columns_.inner == 0) || IsPageOfEvenColumns()) return kNoTable;

    const GridCandidate grid{box_, rows_.positions, columns_.positions, DecompCollectGridCells(state_, box_)};
    if (decomp_displaygriddedtable) ShowCells(grid.cells);
    // Evenly spaced columns weigh more: each regular gap counts once again on top of its
    // separator, and a wide one adds a single extra point.
    const int column_count = columns_.Count() + regular_columns_ + has_wide_regular_column_;
    if (const auto confidence = DecompGridScore(state_, image_, grid, column_count, rows_.Count(), text_test)) {
      return confidence;
    }
    // Reached only when the first rating was kNoTable, which is zero. Both searches must be over
    // by now, as the partial count reads the flags they set in both directions. The bonus for
    // regular columns is left out.
    return DecompGridScore(state_, image_, grid, columns_.Count() + CountPartialSeparators(kVerticalRules),
                           rows_.Count() + CountPartialSeparators(kHorizontalRules), text_test);
  }

 private:
  enum class Recorded { kNothing, kFirstBorder, kOther };

  bool IsFirstBorder(const RuleAxis& axis, const Separators& found, int position) const {
    return !found.first_border && position < box_.*axis.low + axis.Across(inch_) / 10;
  }
  bool IsLastBorder(const RuleAxis& axis, const Separators& found, int position) const {
    return !found.last_border && position > box_.*axis.high - axis.Across(inch_) / 10;
  }

  // Whether the rule runs through the whole box; one that runs through a part of it is flagged as refused.
  bool Spans(const RuleAxis& axis, const Separators& found, DECOMPRULE& rule) const {
    const int position = rule.*axis.position;
    const int length = axis.Length(box_);
    const int slack = length / parts_;
    // Rules outside the box or of an inner frame leave without the refused flag, so
    // CountPartialSeparators can't bring them back.
    if (position < box_.*axis.low || position > box_.*axis.high || (rule.flags & kRuleOfInnerFrame)) return false;
    if (rule.*axis.start > box_.*axis.end - slack || rule.*axis.end < box_.*axis.start + slack) return false;

    const auto reaches = [&](int start_slack, int end_slack) {
      return rule.*axis.start <= box_.*axis.start + start_slack && rule.*axis.end >= box_.*axis.end - end_slack;
    };
    const int at_end = axis.Along(inch_) / 10;
    // A column rule may start below the header row.
    const int at_start = axis.vertical ? std::min(inch_.cy / 2, length / 5) : at_end;
    // Depends on the borders recorded so far: once a first border is found, a later rule near the
    // same edge loses this leniency. A form's border may stop a quarter of the box short at one
    // end, but not at both.
    const bool is_form_border =
        is_form_ && (IsFirstBorder(axis, found, position) || IsLastBorder(axis, found, position));
    if (is_form_border && (reaches(at_start, length / 4) || reaches(length / 4, at_end))) return true;
    // A heavy rule is held to fixed distances, a thin one to a share of the box length. At 300
    // dpi, a heavy row rule must come within 30 pixels of both ends.
    if (rule.width >= kHeavyRuleWidth ? reaches(at_start, at_end) : reaches(slack, slack)) return true;
    rule.flags |= kRuleRefused;
    return false;
  }

  // Sorts an accepted position into first border, last border or inner separator. An inner one
  // must clear the previous accepted rule by a part of an inch: at 300 dpi and 10 parts, 131
  // counts after 100, but 130 does not.
  Recorded Record(const RuleAxis& axis, Separators& found, int position, int previous) const {
    Recorded recorded = Recorded::kOther;
    if (IsFirstBorder(axis, found, position)) {
      found.first_border = true;
      recorded = Recorded::kFirstBorder;
    } else if (IsLastBorder(axis, found, position)) {
      found.last_border = true;
    } else if (position > previous + axis.Across(inch_) / parts_) {
      ++found.inner;
    } else {
      return Recorded::kNothing;
    }
    found.positions.push_back(position);
    return recorded;
  }

  // Two long rules that are almost far enough apart to be a row.
  bool IsClosePair(const DECOMPRULE& upper, const DECOMPRULE& lower) const {
    // Called only for a rule that Record has dropped, so the distance is bounded from above too:
    // at 300 dpi and 10 parts, 26 to 30 pixels.
    return lower.y > upper.y + inch_.cy / (parts_ + 2) && lower.right - lower.x > 5 * inch_.cx &&
           std::abs(lower.x - upper.x) < inch_.cx / 10 && std::abs(lower.right - upper.right) < inch_.cx / 10;
  }

  void FindRows() {
    constexpr int kManyClosePairs = 4;
    const DECOMPRULE* previous = nullptr;
    int close_pairs = 0;
    for (DECOMPRULE& rule : state_.hLines) {
      if (!Spans(kHorizontalRules, rows_, rule)) continue;
      rule.flags |= kRuleSeparates;
      const Recorded recorded = Record(kHorizontalRules, rows_, rule.y, previous ? previous->y : box_.top);
      if (recorded == Recorded::kNothing && previous && previous != state_.hLines.data()) {
        close_pairs += IsClosePair(*previous, rule);
      }
      // Moves on even when the rule was not recorded, so distances run from rule to rule. At 300
      // dpi and 10 parts, rules at 100, 125 and 150 add no separator after the first.
      previous = &rule;
    }
    if (close_pairs > kManyClosePairs) rows_.inner += 2;
  }

  void FindColumns() {
    constexpr size_t kGapsKept = 4;
    int previous_x = box_.left, previous_gap = 0;
    for (DECOMPRULE& rule : state_.vLines) {
      if (!Spans(kVerticalRules, columns_, rule)) continue;
      const int gap = rule.x - previous_x;
      // The second stroke of a double rule is passed over without moving `previous_x`, so the next
      // gap is still measured from the first stroke.
      if (previous_gap > 0 && gap > 0 && gap < inch_.cx / 8) continue;
      rule.flags |= kRuleSeparates;
      // With a box from 100 to 1700 at 300 dpi and rules every 400 pixels from its left edge, the
      // gaps are 0, 400, 400, 400 and 400. The last three match the one before, giving three
      // regular columns.
      if (previous_gap > 0 && gap > inch_.cx / 6 && std::abs(gap - previous_gap) < inch_.cx / 6) {
        ++regular_columns_;
        has_wide_regular_column_ |= gap > inch_.cx / 2 && gap < Width(box_) / 4;
      }
      const Recorded recorded = Record(kVerticalRules, columns_, rule.x, previous_x);
      // The distance from the box edge to the first border is no column width and would spoil the
      // evenness test.
      if (recorded != Recorded::kFirstBorder && first_gaps_.size() < kGapsKept) first_gaps_.push_back(gap);
      previous_x = rule.x;
      previous_gap = gap;
    }
  }

  // Text columns with rules between them.
  bool IsPageOfEvenColumns() const {
    // Applies only to a box that takes up more than three quarters of the image both ways; smaller
    // grids may have even columns and still be tables.
    if (Width(box_) <= 3 * image_.Width() / 4 || Height(box_) <= 3 * image_.Height() / 4) return false;
    if (first_gaps_.size() < 2) return false;
    const auto [least, greatest] = std::ranges::minmax(first_gaps_);
    return greatest - least < inch_.cx / 10;
  }

  bool EndsOnSeparator(const RuleAxis& axis, int end, int box_edge) const {
    const auto touches = [&](int position) { return std::abs(end - position) < axis.Along(inch_) / 10; };
    const auto is_touched = [&](const DECOMPRULE& other) {
      return (other.flags & kRuleSeparates) && touches(other.*axis.from);
    };
    // With the flag set, the edge of the box stands in for a border that was never drawn.
    return std::ranges::any_of(axis.Crossing().Rules(state_), is_touched) ||
           (IsTableFlagSet(FORCE_TABLE_WITHOUT_BORDER_LINE) && touches(box_edge));
  }

  // Refused rules that run from one crossing separator to another, as beside merged cells.
  int CountPartialSeparators(const RuleAxis& axis) const {
    int count = 0;
    for (const DECOMPRULE& rule : axis.Rules(state_)) {
      // A rule no longer than half the box is too short to count, even if both its ends touch
      // separators.
      if (!(rule.flags & kRuleRefused) || rule.length <= axis.Length(box_) / 2) continue;
      const bool at_start = EndsOnSeparator(axis, rule.*axis.start, box_.*axis.start);
      const bool at_end = EndsOnSeparator(axis, rule.*axis.end, box_.*axis.end);
      const bool is_inner =
          !axis.vertical || (rule.x >= box_.left + inch_.cx / 10 && rule.x <= box_.right - inch_.cx / 10);
      // On a form one touching end is enough, and the distance from the box sides is not asked
      // for.
      count += (at_start && at_end && is_inner) || (is_form_ && (at_start || at_end));
    }
    return count;
  }

  void ShowCells(std::span<const RECT> cells) const {
    MANWIN* window = MANWIN::create_window("Cells", 0, 0, image_.Width(), image_.Height(), 0, 0, 0, 0, 0);
    if (!window) return;
    int number = 0;
    for (const RECT& cell : cells) {
      const auto left = static_cast<float>(cell.left), top = static_cast<float>(cell.top);
      window->rectangle(left, top, static_cast<float>(cell.right), static_cast<float>(cell.bottom));
      window->textf(left, top, "%d", number++);
    }
  }

  DECOMPSTATE& state_;
  const CImage& image_;
  const RECT box_;
  const SIZE inch_;
  const int parts_;  // tolerances are this part of the box or of an inch; drawn pages need less
  const bool is_form_;
  Separators rows_, columns_;
  int regular_columns_ = 0;
  bool has_wide_regular_column_ = false;
  std::vector<int> first_gaps_;
};

// The first of the lower rules that joins the two walls.
const DECOMPRULE* FindCellBottom(std::span<const DECOMPRULE> lower, const DECOMPRULE& left, const DECOMPRULE& right) {
  for (const DECOMPRULE& rule : lower) {
    // No rule below the end of the shorter wall can close the cell, and the rules come in order of
    // y, so the search can stop.
    if (rule.y > std::min(left.bottom, right.bottom)) break;
    if (rule.x <= left.x + kMeetingTolerance && rule.right > right.x - kMeetingTolerance) return &rule;
  }
  return nullptr;
}

// Walks the walls that cross or touch the top rule from left to right, pairing each with the last
// one kept. If no rule joins a pair, the left wall stays: with walls at 100, 300 and 500 where the
// middle one is a short stub, the cell runs from 100 to 500.
void CollectCellsBelow(const DECOMPSTATE& state, size_t index, const RECT& box, std::vector<RECT>& cells) {
  const DECOMPRULE& top = state.hLines[index];
  const int from = std::max(box.left, top.x) - kMeetingTolerance;
  const int to = std::min(box.right, top.right) + kMeetingTolerance;
  const DECOMPRULE* left = nullptr;
  for (const DECOMPRULE& wall : state.vLines) {
    if (wall.x > to) break;
    if (wall.top > top.y + kMeetingTolerance || wall.bottom <= top.y - kMeetingTolerance) continue;
    if (!left) {
      if (wall.x >= from) left = &wall;
    } else if (const DECOMPRULE* bottom = FindCellBottom(std::span(state.hLines).subspan(index + 1), *left, wall)) {
      const RECT cell{left->x, top.y, wall.x, bottom->y};
      // Slivers between the strokes of a double rule are dropped, yet the left wall still moves
      // on, so the next cell starts at the inner stroke.
      if (Width(cell) > kMeetingTolerance && Height(cell) > kMeetingTolerance) cells.push_back(cell);
      left = &wall;
    }
  }
}

}  // namespace

bool IsTableFlagSet(TableDetectFlag flag) { return (sts_DecompTableFlags & flag) != 0; }

std::vector<RECT> DecompCollectGridCells(const DECOMPSTATE& state, const RECT& box) {
  std::vector<RECT> cells;
  // Ends at the first rule below the box, which holds only while `hLines` is ordered by y; that
  // order also gives the cells from the top.
  for (size_t i = 0; i < state.hLines.size() && state.hLines[i].y <= box.bottom; ++i) {
    const DECOMPRULE& rule = state.hLines[i];
    if (rule.y >= box.top && rule.x <= box.right && rule.right > box.left) CollectCellsBelow(state, i, box, cells);
  }
  return cells;
}

TableConfidence DecompTestTableGrid(DECOMPSTATE& state, const CImage& image, const RECT& box, bool text_test) {
  constexpr int kExcludesTables = 4;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    // Compares the whole value, so a block with further marks beside this one does not exclude the
    // box. Returning here leaves the rule flags of the previous test in place.
    if (block.markFlags == kExcludesTables && IsOverlapRects(block.rect, box)) return kNoTable;
  }
  return GridTest(state, image, box).Run(text_test);
}

}  // namespace velmora
