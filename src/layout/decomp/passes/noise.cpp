// Removes what is not text: dirt in the margins, specks, and blocks whose objects do not look like characters.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "geometry/regions/dinkus.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/passes/steps.h"
#include "page/page.h"

namespace velmora {
namespace {

bool StandsApart(DECOMPSTATE& state, Direction direction, int block) {
  const OpenNeighbour neighbour = NearestOpen(state, direction, block);
  return neighbour && neighbour.gap > state.unitDiv20;
}

bool IsMarginDirt(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  const int strip = state.unitDiv5;
  if (rect.right < strip || rect.left > state.pageWidth - strip) return true;
  if (state.blackTopEdge && rect.bottom < strip) return StandsApart(state, Direction::kDown, block);
  return state.blackBottomEdge && rect.top > state.pageHeight - strip && StandsApart(state, Direction::kUp, block);
}

// The open neighbour on the nearer side, tables apart; the right one on a tie.
OpenNeighbour NearerTextNeighbour(DECOMPSTATE& state, int block) {
  OpenNeighbour nearer;
  for (const Side side : {Side::kRight, Side::kLeft}) {
    const OpenNeighbour neighbour = NearestOpen(state, side, block);
    if (neighbour && !IsTable(*neighbour) && neighbour.gap < nearer.gap) nearer = neighbour;
  }
  return nearer;
}

// A page number in the head or the foot stands clear of everything and may be as narrow as a speck: it is a small
// block with nothing between it and the page's top or bottom edge that lies over or under a text column. Specks of a
// facing page or of the scanner's band lie beside the text, and dots are lower than a digit. A page left blank but for
// its number has no column to stand over: there the number is set in the middle of the head or the foot.
bool IsLonePageNumber(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  if (Height(rect) < state.unitDiv10) return false;
  const bool at_head = rect.bottom < state.unit && Nearest(state, Direction::kUp, block) < 0;
  const bool at_foot = rect.top > state.pageHeight - state.unit && Nearest(state, Direction::kDown, block) < 0;
  if (!at_head && !at_foot) return false;
  // A ragged right edge may end short of a number set flush with the measure.
  const int middle = (rect.left + rect.right) / 2;
  bool has_columns = false;
  for (auto [i, text] : LiveOpen(state)) {
    if (i == block || Width(text) < state.unit2x) continue;
    if (Between(text.rect.left, middle, text.rect.right)) return true;
    has_columns = true;
  }
  constexpr int kCentreParts = 3;  // the middle third of the page's width
  const int off_centre = std::abs(2 * middle - state.pageWidth);
  return !has_columns && kCentreParts * off_centre < state.pageWidth;
}

// The blocks' boxes carry the dilation of the coarse scan and the margin added after it: on each side a number of cells
// of a fixed size in pixels, whatever the resolution. So the same gap on paper measures ever less of an inch between
// the boxes the finer the scan is, and a bullet set as far from its line as usual is taken for a lone speck at 450 dpi
// though it is kept at 300. The limit holds as it is for pages of up to 300 dpi, whose cells are at least 1/75 inch;
// finer pages are allowed the padding that the same page would have had at 300 dpi beyond their own.
int SpeckGapLimit(const DECOMPSTATE& state, int max_gap) {
  constexpr int kPaddedSides = 2 * 2;  // the facing sides of both boxes, each dilated and then padded
  constexpr int kRoundedEdges = 2;     // and each rounded out to a whole cell
  constexpr int kCoarsestFineResolution = 300;
  const int padding = (kPaddedSides * state.dilate + kRoundedEdges) * state.cellW;
  return max_gap + std::max(0, padding * (state.unit - kCoarsestFineResolution) / kCoarsestFineResolution);
}

// The speck joins its host unless the room that the host gains holds another block. The padded boxes of the words of
// a line overlap each other, so a block that the host already overlaps does not bar the join: else a bullet could never
// join the first word of its item.
bool FoldInto(DECOMPSTATE& state, int host, int speck) {
  DECOMPBLOCK& kept = state.blocks[host];
  const DECOMPBLOCK& folded = state.blocks[speck];
  if (kept.IsLocked() || folded.IsLocked()) return false;
  RECT merged;
  DecompUnionRect(merged, kept.rect, folded.rect);
  for (auto [i, block] : PresentBlocks(state)) {
    if (i == host || i == speck) continue;
    if (DecompRectsOverlap(merged, block.rect) && !DecompRectsOverlap(kept.rect, block.rect)) return false;
  }
  kept.rect = merged;
  return true;
}

// The text block that a speck lies against from above or below, no further off than the white between the block's
// lines: the dots of a letter over a first line, a full stop or a short word that makes up a last line. That white
// is less than half a line's height even in loosely set text. A block no higher than a line measures its line; a
// taller one is given a line of body text, the most that the gap limit allows beside a speck too. What lies further
// off stands apart, as a running head's page number does above the text.
OpenNeighbour StackedTextNeighbour(DECOMPSTATE& state, int block, int gap_limit) {
  constexpr int kLineWhiteParts = 2;
  OpenNeighbour nearer;
  for (const Direction direction : {Direction::kUp, Direction::kDown}) {
    const OpenNeighbour neighbour = NearestOpen(state, direction, block);
    if (!neighbour || IsTable(*neighbour) || Height(*neighbour) >= state.unit) continue;
    const int line_white = std::min(Height(*neighbour), gap_limit) / kLineWhiteParts;
    if (neighbour.gap < line_white && neighbour.gap < nearer.gap) nearer = neighbour;
  }
  return nearer;
}

// A speck is measured by its ink, not by the dilation around it: that margin is wider than a foxing spot of a
// millimetre or two, which would otherwise stand as a block of its own and be read as a letter. A narrow page number
// or signature mark must stay a block of its own, so the whole box is measured in the head and the foot,
// and wherever a block has text under it and nothing over it, or the other way round. One with nothing over or under
// it lies in a margin beside the text.
int SpeckWidth(DECOMPSTATE& state, int block, int dilation) {
  const RECT& rect = state.blocks[block].rect;
  const bool in_head_or_foot = rect.bottom < state.unit || rect.top > state.pageHeight - state.unit;
  const bool clear_above = Nearest(state, Direction::kUp, block) < 0;
  const bool clear_below = Nearest(state, Direction::kDown, block) < 0;
  const bool may_be_page_number = in_head_or_foot || clear_above != clear_below;
  return Width(rect) - (may_be_page_number ? 0 : 2 * dilation);
}

// Units over or under it within which the page numbers of a short contents group find the text whose measure they end.
constexpr int kGroupsOff = 3;

// Whether the text blocks on one side of the block, one line or several each, reach from its top row to its bottom one.
bool SpansTheRowsBeside(DECOMPSTATE& state, int block, Side side, int slack) {
  const RECT& rect = state.blocks[block].rect;
  int top = INT32_MAX, bottom = INT32_MIN;
  for (auto [i, line] : LiveOpen(state)) {
    const bool on_side =
        side == Side::kLeft ? line.rect.right <= rect.left + slack : line.rect.left >= rect.right - slack;
    if (i == block || IsTable(line) || !on_side || OverlapHeight(line.rect, rect) <= 0) continue;
    top = std::min(top, line.rect.top);
    bottom = std::max(bottom, line.rect.bottom);
  }
  return top <= rect.top + slack && bottom >= rect.bottom - slack;
}

// A short entry of a list or a form, such as the star of a price that is not given, the stops of one left open or the
// dashes of a blank answer, stands as small as a speck at the end of its row, far from the words that it follows. It
// is an entry where it lies on the line of a text block beside it, no taller than that line, and in the column of the
// entries over or under it: flush with the left or the right edge of the nearest block above or below, a line high (a
// third of an inch holds a line of any body or heading size), a few lines off, and itself wider than a speck. Specks
// scattered over a page line up with each other, but seldom with an entry of the text. The page numbers of a short
// group of a contents list, set flush right far from the ends of their leaders, stand so as one block of a few lines
// within the rows of the blocks of the group's lines, flush with the edge of the text a few groups over or under:
// they end the group's lines.
bool IsEntryOfColumn(DECOMPSTATE& state, int block, int max_width, int dilation) {
  const RECT& rect = state.blocks[block].rect;
  const int middle = (rect.top + rect.bottom) / 2;
  const int slack = state.unitDiv20;
  const auto beside = [&](auto is_row) {
    return std::ranges::any_of(std::array{Side::kLeft, Side::kRight}, [&](Side side) {
      const OpenNeighbour row = NearestOpen(state, side, block);
      return row && !IsTable(*row) && is_row(*row);
    });
  };
  const bool on_a_line = beside([&](const DECOMPBLOCK& row) {
    return Height(row) < state.unitDiv3 && Height(rect) <= Height(row) &&
           Between(row.rect.top, middle, row.rect.bottom);
  });
  const bool ends_its_lines = std::ranges::any_of(
      std::array{Side::kLeft, Side::kRight}, [&](Side side) { return SpansTheRowsBeside(state, block, side, slack); });
  const auto flush = [&](const RECT& column) {
    return std::abs(column.left - rect.left) <= slack || std::abs(column.right - rect.right) <= slack;
  };
  const bool in_a_column_of_lines =
      on_a_line && std::ranges::any_of(std::array{Direction::kUp, Direction::kDown}, [&](Direction direction) {
        const OpenNeighbour column = NearestOpen(state, direction, block);
        return column && !IsTable(*column) && Height(*column) < state.unitDiv3 && column.gap < state.unit &&
               SpeckWidth(state, column.index, dilation) >= max_width && flush(column->rect);
      });
  if (in_a_column_of_lines) return true;
  // The groups over and under may hold their numbers apart as well: the column is that of the nearest group whose
  // lines take in their numbers, a few groups off. So too the numbers of a list's items: the number of a one-line item
  // stands on its line, but the items over and under it, which took in their own numbers, are taller than a line.
  if (!ends_its_lines) return false;
  for (auto [i, column] : LiveOpen(state)) {
    const int gap = std::max(column.rect.top - rect.bottom, rect.top - column.rect.bottom);
    if (i != block && !IsTable(column) && gap > 0 && gap < kGroupsOff * state.unit &&
        OverlapWidth(column.rect, rect) > 0 && SpeckWidth(state, i, dilation) >= max_width && flush(column.rect)) {
      return true;
    }
  }
  return false;
}

// A line of one mark, as a brace that opens or closes a block of code stands alone on its line, is as narrow as a
// speck and has no word beside it. It is a line of the text where it stands at the head of the nearest line above or
// below it, no further off than a blank line between them would set it: that line starts flush with the mark or
// indented from it by a few letters, as the body of a block of code is, and the mark is as tall as the line's
// letters. Dust seldom stands at the head of a line, and seldom as tall as its letters.
bool IsLoneLineOfColumn(DECOMPSTATE& state, int block, int dilation_height) {
  constexpr int kLetterParts = 4, kLetterShare = 3;  // three quarters of the line's height
  constexpr int kBlankLineGap = 3;                   // a blank line and the leading around it, in lines' heights
  const RECT& rect = state.blocks[block].rect;
  const int ink_height = Height(rect) - 2 * dilation_height;
  const int flush = state.unitDiv20;
  const RECT band{rect.left - flush, rect.top, rect.left + state.unit, rect.bottom};
  return std::ranges::any_of(std::array{Direction::kUp, Direction::kDown}, [&](Direction direction) {
    const DECOMPBLOCK* line = OpenBlock(state, NearestBeyond(state, direction, band));
    if (line == nullptr || IsTable(*line) || Height(*line) >= state.unitDiv3) return false;
    const int line_height = Height(*line) - 2 * dilation_height;
    const int gap = direction == Direction::kDown ? line->rect.top - rect.bottom : rect.top - line->rect.bottom;
    const int ink_gap = gap + 2 * dilation_height;
    return ink_gap < kBlankLineGap * line_height && line->rect.left >= rect.left - flush &&
           line->rect.left < band.right && kLetterParts * ink_height >= kLetterShare * line_height;
  });
}

// The marks of a dinkus, which parts two sections, stand so far apart on their row that each is a speck of its own
// with no text to fold into. They are alike and evenly set, and nothing else stands on their row, as dust seldom is.
bool IsMarkOfDinkus(DECOMPSTATE& state, int speck, int max_width, int max_height) {
  const RECT& rect = state.blocks[speck].rect;
  std::vector<RECT> row;
  for (auto [i, block] : LiveOpen(state)) {
    if (!HorizontalMatch(block.rect, rect)) continue;
    if (Width(block) >= max_width || Height(block) >= max_height) return false;
    row.push_back(block.rect);
  }
  return IsDinkus(std::move(row));
}

// A block beside the end of a line, close enough to fold into it, that cannot fold because the room the line would
// gain holds other blocks: the page numbers of a short group of a contents list, set flush right beyond the ends of
// their leaders, stand as one narrow block over the rows of the group's lines, beside the line nearest to them. As tall
// as that line's letters or taller, they are print; dust beside a line is lower than its letters.
bool IsCutOffEndOfLines(const DECOMPSTATE& state, int block, int line, int dilation_height) {
  constexpr int kLetterParts = 4, kLetterShare = 3;  // three quarters of the line's height
  const int ink_height = Height(state.blocks[block].rect) - 2 * dilation_height;
  const int line_height = Height(state.blocks[line].rect) - 2 * dilation_height;
  return kLetterParts * ink_height >= kLetterShare * line_height;
}

// Folds the block into the one block beside it that holds all its rows, where there is one and the fold is free.
bool FoldIntoTheLinesBeside(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  const int slack = state.unitDiv20;
  return std::ranges::any_of(std::array{Side::kLeft, Side::kRight}, [&](Side side) {
    const OpenNeighbour lines = NearestOpen(state, side, block);
    return lines && !IsTable(*lines) && lines->rect.top <= rect.top + slack &&
           lines->rect.bottom >= rect.bottom - slack && FoldInto(state, lines.index, block);
  });
}

// The labels of a drawing, each a letter or a figure set just under or over its part of the picture, as the rings of a
// diagram are named: standing well apart, each is a speck of its own with no text to fold into. A letter's height and
// its place at a picture's foot or head tell it from dust, which falls anywhere. Labels set in one row under parts of
// several sizes stand further from the smaller ones: a block in the row of another label may stand twice as far.
bool StandsByAPicture(const DECOMPSTATE& state, int block, int dilation_height, int reach) {
  const RECT& rect = state.blocks[block].rect;
  const RECT ink = Inflate(rect, 0, -dilation_height);
  if (Height(ink) < state.unitDiv20) return false;
  const int middle = (rect.left + rect.right) / 2, overlap = state.unitDiv50;
  for (auto [g, picture] : LiveFixed(state)) {
    if (!picture.IsGraphic() || !Between(picture.rect.left, middle, picture.rect.right)) continue;
    const int below = ink.top - picture.rect.bottom, above = picture.rect.top - ink.bottom;
    if ((below >= -overlap && below < reach) || (above >= -overlap && above < reach)) return true;
  }
  return false;
}

bool IsLabelOfAPicture(DECOMPSTATE& state, int block, int dilation_height) {
  constexpr int kRowReachTimes = 2;
  const int reach = state.unitDiv3;
  if (StandsByAPicture(state, block, dilation_height, reach)) return true;
  if (!StandsByAPicture(state, block, dilation_height, kRowReachTimes * reach)) return false;
  const RECT& rect = state.blocks[block].rect;
  for (auto [i, other] : LiveOpen(state)) {
    if (i != block && HorizontalMatch(other.rect, rect) && StandsByAPicture(state, i, dilation_height, reach))
      return true;
  }
  return false;
}

// What becomes of a block that folds into nothing beside it or over or under it.
enum class LoneBlock {
  kJoinsItsLines,  // an entry of a column, gone with the lines it ends
  kStands,         // an entry that cannot join them, a page number, a line of one mark or a mark of a dinkus
  kDust,
};

LoneBlock JudgeLoneBlock(DECOMPSTATE& state, int block, int max_width, int max_height, int dilation) {
  const bool entry = !IsLonePageNumber(state, block) && IsEntryOfColumn(state, block, max_width, dilation);
  if (entry && FoldIntoTheLinesBeside(state, block)) return LoneBlock::kJoinsItsLines;
  const bool stands = entry || IsLonePageNumber(state, block) ||
                      IsLoneLineOfColumn(state, block, dilation > 0 ? state.dilateH : 0) ||
                      IsMarkOfDinkus(state, block, max_width, max_height) ||
                      IsLabelOfAPicture(state, block, dilation > 0 ? state.dilateH : 0);
  return stands ? LoneBlock::kStands : LoneBlock::kDust;
}

// The item that a small block marks as a bullet or a number marks it: the text block to its right, a little way off,
// with the mark at the height of its first line. The items of a list set close may already make one block, taller
// than an item: the mark stands on its rows, a list's indent from it. -1 where there is none.
int MarkedItem(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  const OpenNeighbour item = NearestOpen(state, Side::kRight, block);
  if (!item || IsTable(*item) || item.gap >= state.unitDiv2) return -1;
  const int middle = (rect.top + rect.bottom) / 2;
  if (Height(*item) >= state.unit) {
    // Such a mark stands in the indent of its column, clear of the column beside it: a speck in a narrow gutter is
    // as near the one as the other.
    const OpenNeighbour before = NearestOpen(state, Side::kLeft, block);
    const bool on_its_rows = Between(item->rect.top, middle, item->rect.bottom);
    const bool in_an_indent = item.gap < state.unitDiv4 && (!before || before.gap > state.unitDiv4);
    return on_its_rows && in_an_indent && Height(rect) <= state.unitDiv5 ? item.index : -1;
  }
  const int first_line_bottom = std::min(item->rect.bottom, item->rect.top + state.unitDiv5);
  return Height(rect) <= Height(*item) && Between(item->rect.top, middle, first_line_bottom) ? item.index : -1;
}

// The bullets of a list, set further from their items than a speck may lie from its line: each a small block at the
// start of an item's first line, at one x with the bullet of another item over or under it, the two items starting at
// one x as well. A speck is alone and anywhere; two that stand so in the indent of a column are a list. Returns the
// item of each bullet, -1 for every other block.
std::vector<int> FindListBullets(DECOMPSTATE& state, int max_width, int max_height, int dilation) {
  constexpr int kSizeRatio = 2;  // bullets of one list are alike
  std::vector<int> items(state.blocks.size(), -1);
  std::vector<int> marks;
  for (auto [i, mark] : LiveOpen(state)) {
    if (SpeckWidth(state, i, dilation) >= max_width || Height(mark) >= max_height || IsTable(mark)) continue;
    if (MarkedItem(state, i) >= 0) marks.push_back(i);
  }
  const int slack = state.unitDiv50, item_slack = state.unitDiv20, reach = kGroupsOff * state.unit;
  for (const int a : marks) {
    const RECT& rect = state.blocks[a].rect;
    const int item = MarkedItem(state, a);
    const bool listed = std::ranges::any_of(marks, [&](int b) {
      const RECT& other = state.blocks[b].rect;
      const int apart = std::max(other.top - rect.bottom, rect.top - other.bottom);
      return b != a && apart > 0 && apart < reach && std::abs(other.left - rect.left) <= slack &&
             kSizeRatio * Height(other) >= Height(rect) && kSizeRatio * Height(rect) >= Height(other) &&
             std::abs(state.blocks[MarkedItem(state, b)].rect.left - state.blocks[item].rect.left) <= item_slack;
    });
    if (listed) items[a] = item;
  }
  return items;
}

void DecompFoldSpecks(DECOMPSTATE& state, int max_width, int max_height, int max_gap, int dilation) {
  const int gap_limit = SpeckGapLimit(state, max_gap);
  // The blocks that folded into nothing and were dropped, to be judged again once all the others have been.
  std::vector<int> lone_dropped;
  const std::vector<int> bullet_items = FindListBullets(state, max_width, max_height, dilation);
  for (auto [i, speck] : LiveOpen(state)) {
    if (SpeckWidth(state, i, dilation) >= max_width || Height(speck) >= max_height || IsTable(speck)) continue;
    const OpenNeighbour host = NearerTextNeighbour(state, i);
    const bool folds = host.gap < gap_limit && Height(*host) < state.unit;
    const bool folded = folds && FoldInto(state, host.index, i);
    if (folds && !folded && IsCutOffEndOfLines(state, i, host.index, dilation > 0 ? state.dilateH : 0)) continue;
    // A block beside the speck comes first: that is where the marks of a line stand. A speck with none close by
    // would be lost with all its line, so it is tried against the blocks over and under it.
    const OpenNeighbour stacked = folds ? OpenNeighbour{} : StackedTextNeighbour(state, i, gap_limit);
    const bool stacks = stacked && FoldInto(state, stacked.index, i);
    // Dropping what folds into nothing would lose the page number. Entries that end the lines of the block beside
    // them, however far from them, go with those lines: standing apart, the page numbers of a contents group were
    // read after all its entries.
    const bool alone = !folds && !stacks;
    // A bullet set far from its item goes with it; where the item cannot take it in, it stands.
    const int item = alone ? bullet_items[i] : -1;
    if (item >= 0 && !FoldInto(state, item, i)) continue;
    const LoneBlock lone = item >= 0 ? LoneBlock::kJoinsItsLines
                           : alone   ? JudgeLoneBlock(state, i, max_width, max_height, dilation)
                                     : LoneBlock::kDust;
    if (lone == LoneBlock::kStands) continue;
    if (alone && lone == LoneBlock::kDust) lone_dropped.push_back(i);
    DecompDropBlock(state, i);
  }
  // An entry is known by the column of the entries over and under it, and the numbers of the items below the first
  // of a list have not yet gone with their lines when the first is judged: the items over and under it still end
  // short of the column, and its number was dropped. Judged again now, it finds their column. What is still lone
  // dust is dropped again.
  for (const int i : lone_dropped) {
    state.blocks[i].level = kLevelLive;
    if (JudgeLoneBlock(state, i, max_width, max_height, dilation) != LoneBlock::kStands) DecompDropBlock(state, i);
  }
}

// The wider a strip is, the more slender it must be to count.
void DecompDropEdgeStrips(DECOMPSTATE& state) {
  constexpr int kMinAspect = 10;
  for (auto [i, strip] : LiveOpen(state)) {
    const int width = Width(strip);
    if (width >= state.unitDiv2 || Height(strip) < kMinAspect * std::max(width / state.unitDiv8, 1) * width) continue;
    const bool at_left = strip.rect.left <= state.unitDiv2;
    if (!at_left && strip.rect.right < state.pageWidth - state.unitDiv2) continue;
    if (NearestOpen(state, at_left ? Side::kRight : Side::kLeft, i).gap >= state.unitDiv6) DecompDropBlock(state, i);
  }
}

// A bullet or a number in the margin has the text that it marks close by.
bool MarksText(DECOMPSTATE& state, int block, Side inwards) {
  const int height = Height(state.blocks[block]);
  const OpenNeighbour text = NearestOpen(state, inwards, block);
  return text && height <= state.unit &&
         (text.gap < state.unitDiv8 || (Height(*text) < 2 * height && text.gap < state.unitDiv4));
}

bool IsAtPageSide(const DECOMPSTATE& state, int index) {
  const DECOMPBLOCK& block = state.blocks[index];
  const bool rule = IsRule(block) && block.subKind == kSubVertical;
  if (!rule && !block.IsGraphic()) return false;
  return (DecompNearestLeft(state, index) < 0 && (rule || block.rect.right < state.unit)) ||
         (DecompNearestRight(state, index) < 0 && (rule || block.rect.left > state.pageWidth - state.unit));
}

// A small block that stands clear of the text: nothing beside it that it could mark, as a bullet marks its item, and
// no line close over or under it. Dust in a margin, in a gutter or beside a plate, however far the margin reaches into
// the page.
bool StandsClearOfText(DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  if (Width(rect) >= state.unitDiv3 || Height(rect) >= state.unitDiv3) return false;
  const bool marks = std::ranges::any_of(std::array{Side::kLeft, Side::kRight},
                                         [&](Side inwards) { return MarksText(state, block, inwards); });
  const bool stacked = std::ranges::any_of(std::array{Direction::kUp, Direction::kDown}, [&](Direction direction) {
    const OpenNeighbour line = NearestOpen(state, direction, block);
    return line && line.gap < state.unitDiv10;
  });
  return !marks && !stacked;
}

bool IsStreak(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  const int width = Width(block), height = Height(block);
  return height < state.unitDiv30 || (width < state.unitDiv10 && height > 3 * width) ||
         (width < state.unitDiv5 && height > 6 * width);
}

}  // namespace

void DecompDropMarginBlocks(DECOMPSTATE& state) {
  if (state.pageWidth < state.unit || state.pageHeight < state.unit) return;
  for (auto [i, block] : LiveOpen(state)) {
    if (IsMarginDirt(state, i)) DecompDropBlock(state, i);
  }
}

void DecompDropSmallBlocks(DECOMPSTATE& state) { DecompDropSmallBlocks(state, 0); }

void DecompDropSmallBlocks(DECOMPSTATE& state, int dilation) {
  DecompFoldSpecks(state, state.unitDiv8, state.unit, state.unitDiv6, dilation);
  DecompDropEdgeStrips(state);
}

void DecompDropSpecksOnGraphics(DECOMPSTATE& state) {
  for (auto [g, graphic] : LiveFixed(state)) {
    if (graphic.type != BlockKind::kGraphic) continue;
    for (auto [i, block] : LiveOpen(state)) {
      const bool speck = Width(block) < state.unitDiv4 && Height(block) < state.unitDiv8;
      if (speck && DecompRectsOverlap(block.rect, graphic.rect)) DecompDropBlock(state, i);
    }
  }
}

namespace {

constexpr int kMinDots = 100;  // fewer objects make no screen

// The objects of an area that are the dots of a screen, printed as one dot repeated: the commonest size, within an
// eighth of it and a pixel. `objects` counts them all.
struct ScreenDots {
  std::vector<RECT> dots;
  std::vector<RECT> others;
  int64_t objects = 0;
};

// `ink` tells the dots of black ink from those of white paper, which a dark screen leaves between its dots where
// they run together.
ScreenDots FindScreenDots(const CImage& image, const RECT& area, bool ink = true) {
  constexpr int kSizeTolerance = 8;
  ScreenDots found;
  if (IsEmpty(area)) return found;
  std::vector<RECT> boxes;
  const auto keep = [&](const ImageObject& object) {
    boxes.push_back(object.box);
    return true;
  };
  if (ink) {
    ImageSegmentation(&image, &area, keep);
  } else {
    // Pinholes, where the binarization left a pixel or two of the ink white, are no dots of the screen.
    constexpr int kPinhole = 2;
    ImageSegmentation0(&image, &area, [&](const ImageObject& object) {
      return Width(object.box) <= kPinhole && Height(object.box) <= kPinhole ? true : keep(object);
    });
  }
  found.objects = std::ssize(boxes);
  if (boxes.empty()) return found;
  std::map<int, int> by_size;
  for (const RECT& box : boxes) ++by_size[std::max(Width(box), Height(box))];
  const int common = std::ranges::max_element(by_size, {}, [](const auto& entry) { return entry.second; })->first;
  const int tolerance = common / kSizeTolerance + 1;
  for (const RECT& box : boxes) {
    const bool alike = std::abs(Width(box) - common) <= tolerance && std::abs(Height(box) - common) <= tolerance;
    (alike ? found.dots : found.others).push_back(box);
  }
  return found;
}

bool IsScreen(const ScreenDots& found) {
  constexpr int kDotParts = 3, kAlikeParts = 2;  // two thirds of the objects are alike
  const int64_t dots = std::ssize(found.dots);
  return dots >= kMinDots && kDotParts * dots >= kAlikeParts * found.objects;
}

// Whether an object is as tall as a letter of the smallest body text, or taller. Dots of a screen's rows run together
// along the row, and the row cut by a block's edge comes out flat, so only the height tells.
bool IsLetterSized(const DECOMPSTATE& state, const RECT& box) { return Height(box) >= state.unitDiv25; }

// Where a plate's screen fades to the paper's white, its last rows binarize to dots too small and too sparse to be
// alike, run into the dotted rule of its frame: the block holds a crowd of objects and hardly a letter among them.
bool HoldsNoLetters(const DECOMPSTATE& state, const CImage& image, const RECT& area) {
  constexpr int kLetterFreeParts = 20;  // a letter in twenty objects at most: a speck of a rule or a run-together dot
  const ScreenDots found = FindScreenDots(image, area);
  if (found.objects < kMinDots) return false;
  const int64_t letters =
      std::ranges::count_if(found.others, [&](const RECT& box) { return IsLetterSized(state, box); });
  return kLetterFreeParts * letters < found.objects;
}

// Whether the parts of `rows` outside `column` hold no more than a few specks, such as dust beside a plate that the
// scan joined to the rows.
bool OnlySpecksOutside(const DECOMPSTATE& state, const CImage& image, const RECT& rows, const RECT& column) {
  constexpr int kMaxSpecks = 2;
  const int noise = std::max(1, state.unitDiv50);
  int specks = 0;
  for (const RECT& part : {RECT{rows.left, rows.top, std::min(rows.right, column.left), rows.bottom},
                           RECT{std::max(rows.left, column.right), rows.top, rows.right, rows.bottom}}) {
    if (IsEmpty(part)) continue;
    ImageSegmentation(&image, &part, [&](const ImageObject& object) {
      if (Width(object.box) <= noise && Height(object.box) <= noise) return true;
      ++specks;
      return !IsLetterSized(state, object.box) && specks <= kMaxSpecks;
    });
  }
  return specks <= kMaxSpecks;
}

// The edge of the screen's rows farthest from the plate: from the edge of the rows on the plate's side, row after
// row of dots and smaller specks, each no further off the last than the white of a light part of the screen. A letter
// that the edge cuts stays whole beyond it. `above` tells that the rows stand over the plate.
int ScreenBandEdge(const DECOMPSTATE& state, const ScreenDots& found, const RECT& rows, bool above) {
  const int row_gap = state.unitDiv25;
  // Distances from the plate's side of the rows, so that one walk serves both sides.
  const auto near_of = [&](const RECT& box) { return above ? rows.bottom - box.bottom : box.top - rows.top; };
  const auto far_of = [&](const RECT& box) { return above ? rows.bottom - box.top : box.bottom - rows.top; };
  // Dots at the edge of a light part come out smaller than the screen's own, and the walk takes them too.
  std::vector<RECT> dots = found.dots;
  std::ranges::copy_if(found.others, std::back_inserter(dots),
                       [&](const RECT& box) { return !IsLetterSized(state, box); });
  std::ranges::sort(dots, {}, near_of);
  int reached = 0;
  for (const RECT& dot : dots) {
    if (near_of(dot) > reached + row_gap) break;
    reached = std::max(reached, far_of(dot));
  }
  for (const RECT& other : found.others) {
    if (IsLetterSized(state, other) && near_of(other) < reached && far_of(other) > reached) reached = near_of(other);
  }
  return above ? rows.bottom - reached : rows.top + reached;
}

// Whether a rectangle holds a letter-sized object.
bool HoldsLetters(const DECOMPSTATE& state, const CImage& image, const RECT& area) {
  bool letters = false;
  if (IsEmpty(area)) return false;
  ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    letters = IsLetterSized(state, object.box);
    return !letters;
  });
  return letters;
}

bool GrowingHitsOther(DECOMPSTATE& state, int graphic, int block, const RECT& grown) {
  for (auto [i, other] : LiveBlocks(state)) {
    if (i == graphic || i == block) continue;
    if (DecompRectsOverlap(grown, other.rect) && !DecompRectsOverlap(state.blocks[graphic].rect, other.rect)) {
      return true;
    }
  }
  return false;
}

// Joins the text block `block` that stands over or under the plate `graphic` to it, or the part of it that is the
// plate's screen, where that is so. A title set close over a plate shares a block with its rows: it stays a block.
// The light sky of a plate framed by a rule may fade out well above its dark part: the frame's rule, the sparse dots
// of the sky and the dust on it make a block of no letters, found as text or as a table, that stands up to an inch
// off the plate. A screened moon or cloud in the sky makes a narrower one.
void JoinScreenRowsOf(DECOMPSTATE& state, const CImage& image, int graphic, int block) {
  constexpr int kSpannedParts = 2;  // the rows span more than half of the plate
  const RECT plate = state.blocks[graphic].rect;
  const RECT rows = state.blocks[block].rect;
  const int reach = state.unitDiv10, faded_reach = state.unitDiv3, sky_reach = state.unit;
  const RECT column{plate.left - reach, rows.top, plate.right + reach, rows.bottom};
  const RECT inner = Intersection(rows, column);
  if (IsEmpty(inner)) return;
  const bool above = rows.bottom <= plate.top + reach && rows.bottom >= plate.top - sky_reach;
  const bool below = rows.top >= plate.bottom - reach && rows.top <= plate.bottom + sky_reach;
  if (!above && !below) return;
  const bool within_sides = rows.left >= column.left && rows.right <= column.right;
  const bool spans = kSpannedParts * Width(inner) > Width(plate);
  if (!within_sides && (!spans || !OnlySpecksOutside(state, image, rows, column))) return;
  const int gap = above ? plate.top - rows.bottom : rows.top - plate.bottom;
  const bool table = state.blocks[block].type == BlockKind::kTable;
  if (!spans || gap > faded_reach || table) {
    if (HoldsNoLetters(state, image, rows) && !GrowingHitsOther(state, graphic, block, Union(plate, rows)))
      DecompAbsorbBlock(state, graphic, block);
    return;
  }

  const ScreenDots found = FindScreenDots(image, inner);
  if (gap <= reach && IsScreen(found)) {
    const int edge = ScreenBandEdge(state, found, inner, above);
    const RECT band =
        above ? RECT{inner.left, edge, inner.right, inner.bottom} : RECT{inner.left, inner.top, inner.right, edge};
    const RECT rest =
        above ? RECT{rows.left, rows.top, rows.right, edge} : RECT{rows.left, edge, rows.right, rows.bottom};
    if (!HoldsLetters(state, image, rest)) {
      DecompAbsorbBlock(state, graphic, block);
    } else if (IsScreen(FindScreenDots(image, band))) {
      DecompGrowRect(state.blocks[graphic].rect, band);
      state.blocks[block].rect = rest;
    }
    return;
  }
  RECT grown;
  DecompUnionRect(grown, plate, rows);
  if (HoldsNoLetters(state, image, inner) && !GrowingHitsOther(state, graphic, block, grown)) {
    DecompAbsorbBlock(state, graphic, block);
  }
}

// A screen so light that it binarizes to its dots alone makes no picture in the scan: its dots stand as blocks of
// text. The dots of a light screen differ in size with the tone, so their sizes do not tell; where they stand does.
// They sit on the screen's lattice, each a pitch from its nearest neighbour, where specks of dust or salt fall at
// random and the pieces of faint letters huddle along their lines at every distance. Of points strewn at random, about
// a third lie within a quarter of the commonest distance of their nearest neighbour; of a lattice's, nearly all, and
// still most where a light part has lost some dots.
constexpr int kPitchToleranceParts = 4;                  // a quarter of the pitch either way
constexpr int kOnLatticeParts = 5, kOnLatticeShare = 3;  // three fifths of the dots
constexpr int kSplitParts = 2;                           // pieces of one dot stand less than half a pitch apart

struct Centre {
  int x2, y2;  // twice the centre's coordinates, to keep the halves
};

// The way from a centre to its nearest neighbour, in doubled pixels.
struct Step {
  int64_t dx, dy;
  int Length() const { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)))); }
};

// The step from each centre to its nearest neighbour; centres sorted by x.
std::vector<Step> NearestSteps(std::vector<Centre>& centres) {
  std::ranges::sort(centres, {}, &Centre::x2);
  std::vector<Step> steps;
  steps.reserve(centres.size());
  for (size_t k = 0; k < centres.size(); ++k) {
    int64_t best = INT64_MAX;
    Step nearest{};
    const auto look = [&](size_t j) {
      const int64_t dx = centres[j].x2 - centres[k].x2, dy = centres[j].y2 - centres[k].y2;
      if (dx * dx >= best) return false;
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        nearest = {dx, dy};
      }
      return true;
    };
    for (size_t j = k + 1; j < centres.size() && look(j);) ++j;
    for (size_t j = k; j > 0 && look(j - 1);) --j;
    steps.push_back(nearest);
  }
  return steps;
}

// The commonest distance between neighbours: the median of the steps to the nearest, in doubled pixels.
int CommonPitch(const std::vector<Step>& steps) {
  if (steps.empty()) return 0;
  std::vector<int> sorted;
  sorted.reserve(steps.size());
  for (const Step& step : steps) sorted.push_back(step.Length());
  std::ranges::nth_element(sorted, sorted.begin() + std::ssize(sorted) / 2);
  return sorted[sorted.size() / 2];
}

// How far a lattice must spread before a block of its own is taken for a screen, not for a row of dots.
enum class LatticeSpread {
  kAny,     // the light rows of a plate or the pieces of a screen, that the joins have gathered
  kFilled,  // a screen standing as a block of its own, before the joins
};

// Whether dots fill the rectangle they span, on cells of a pitch and a half, in both directions, over at least a few
// pitches each way. A screen's dots fill its lattice up, down and across; those of a table's dotted rules, or of the
// dashes that the scan breaks into specks, stand in rows or columns with the paper of the cells between them, and a
// row of leaders is a single row of dots, which the specks of the paper around it do not make a lattice.
bool FillsBothWays(const std::vector<Centre>& centres, int pitch) {
  constexpr int kCellParts = 2, kCellPitches = 3;  // a cell is a pitch and a half across
  constexpr int kFilledParts = 8;                  // an eighth of the cells hold a dot
  constexpr int kLeastCells = 3;                   // the dots span three cells each way, more than four pitches
  if (centres.empty() || pitch <= 0) return false;
  const int cell = std::max(1, kCellPitches * pitch / kCellParts);
  const auto [left, right] = std::ranges::minmax(centres | std::views::transform(&Centre::x2));
  const auto [top, bottom] = std::ranges::minmax(centres | std::views::transform(&Centre::y2));
  const int64_t columns = (right - left) / cell + 1, rows = (bottom - top) / cell + 1;
  if (columns < kLeastCells || rows < kLeastCells) return false;
  std::vector<int64_t> cells;
  cells.reserve(centres.size());
  for (const Centre& centre : centres) cells.push_back((centre.y2 - top) / cell * columns + (centre.x2 - left) / cell);
  std::ranges::sort(cells);
  const int64_t filled = std::ranges::distance(cells.begin(), std::ranges::unique(cells).begin());
  return kFilledParts * filled >= columns * rows;
}

// A lattice spreads in two directions: from many of its dots the nearest lies up or down the screen's slant, a steep
// step. The letters of a page scanned small, all lower than a letter of body text, stand at even steps too, but along
// their lines, with their neighbours beside them.
// Type under four points breaks up into specks a pixel or two of the scan apart, as evenly spaced as a lattice's dots,
// up and down its strokes as well as along them. A screen that the scan shows as dots has them at least `least_pitch`
// apart, in doubled pixels of the work image.
bool StandsOnLattice(std::vector<Centre> centres, int least_pitch, LatticeSpread spread = LatticeSpread::kAny) {
  constexpr int kSteepParts = 4;  // a quarter of the steps on the pitch are steep
  constexpr int kSlopeParts = 2;  // a step is steep that rises by half its run or more
  if (std::ssize(centres) < kMinDots) return false;
  const std::vector<Step> steps = NearestSteps(centres);
  const int pitch = CommonPitch(steps);
  if (pitch == 0 || pitch < least_pitch) return false;
  const int tolerance = pitch / kPitchToleranceParts;
  int64_t on_pitch = 0, steep = 0, split = 0;
  for (const Step& step : steps) {
    const int length = step.Length();
    split += kSplitParts * length < pitch;
    if (std::abs(length - pitch) > tolerance) continue;
    ++on_pitch;
    steep += kSlopeParts * std::abs(step.dy) >= std::abs(step.dx);
  }
  return kOnLatticeParts * on_pitch >= kOnLatticeShare * (std::ssize(steps) - split) &&
         kSteepParts * steep >= on_pitch && (spread == LatticeSpread::kAny || FillsBothWays(centres, pitch));
}

// Whether a letter-sized object of a screen is one of its dots. A screen too fine for the scan beats with the scan's
// pixels into a coarser grid of dots, as tall as small letters: blots at least half filled, ragged where the
// binarization frays them, and at least half as wide as high where the plate's edge cuts them in two. The binarization
// may leave the fine screen inside a dot as a checkerboard of pixels, whose paper between two inked pixels of a row
// the scan's blur all but inked, and which is counted as ink. The letters of body text fill less of their boxes, and
// thin strokes as tall, such as an l, are narrower; of heavy type, whose letters can be as solid, enough are not to
// keep its paragraphs from being taken for a screen.
bool IsCoarseScreenDot(const ConstPixelRows& rows, const RECT& box) {
  constexpr int kHalfDiscParts = 2, kFilledParts = 2;  // half as wide as high, half filled
  if (kHalfDiscParts * std::min(Width(box), Height(box)) < std::max(Width(box), Height(box))) return false;
  int64_t ink = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const bool between = x > box.left && x + 1 < box.right && IsBitSet(rows[y], x - 1) && IsBitSet(rows[y], x + 1);
      ink += IsBitSet(rows[y], x) || between;
    }
  }
  return kFilledParts * ink >= int64_t{Width(box)} * Height(box);
}

Centre CentreOf(const RECT& box) { return {box.left + box.right, box.top + box.bottom}; }

// Takes out of `solid`, the solid letter-sized objects of an area, those that are dots of its screen, and returns them;
// `dots` are the centres of the smaller objects. The solid objects are the dots of a coarse screen where they stand on
// a lattice of their own; otherwise those that have a smaller dot within a pitch of their box are dots that ran
// together among the screen's others. The round letters of the words in a table's cells, or of bold type, stand along
// their lines with the paper of the cell around them, off the dots of the rules, and stay letters.
std::vector<RECT> ScreenDotsAmongLetters(std::vector<Centre> dots, std::vector<RECT>& solid, int least_pitch) {
  std::vector<Centre> centres;
  centres.reserve(solid.size());
  for (const RECT& box : solid) centres.push_back(CentreOf(box));
  if (StandsOnLattice(std::move(centres), least_pitch)) return std::exchange(solid, {});
  const int pitch = CommonPitch(NearestSteps(dots));  // sorts the dots by x
  const auto among_dots = [&](const RECT& box) {
    const int64_t left = 2 * int64_t{box.left} - pitch, right = 2 * int64_t{box.right} + pitch;
    const int64_t top = 2 * int64_t{box.top} - pitch, bottom = 2 * int64_t{box.bottom} + pitch;
    auto dot = std::ranges::lower_bound(dots, left, {}, &Centre::x2);
    for (; dot != dots.end() && dot->x2 <= right; ++dot) {
      if (dot->y2 >= top && dot->y2 <= bottom) return true;
    }
    return false;
  };
  const auto taken = std::ranges::stable_partition(solid, [&](const RECT& box) { return !among_dots(box); });
  std::vector<RECT> screen_dots(taken.begin(), taken.end());
  solid.erase(taken.begin(), taken.end());
  return screen_dots;
}

// How far apart the letters of a word stand: half the height of the taller of two.
constexpr int kLetterGapParts = 2;
// Letters as solid as coarse dots stand closer: the gap between two is at most a quarter of the taller's height.
constexpr int kSolidLetterGapParts = 4;

// How many letters stand side by side along one line as those of a word do, across most of the width of `area`: each
// begins after the last, no further from it than `gap_parts` of the height of the taller, and they share at least half
// the height of the lower; 0 when no such word spans the area. So stands the lone word of a tinted table head or label
// in the block of its cell. Where the dots of a screen ran together into clumps as tall as letters that are no coarse
// dots, a few of them may stand in a row so close, but over a small part of the plate's light rows.
int LettersOfWordAcross(std::vector<RECT> letters, const RECT& area, int gap_parts = kLetterGapParts) {
  constexpr int kLettersOfAWord = 3;
  constexpr int kSharedParts = 2, kSpannedParts = 2;
  const auto follows = [&](const RECT& last, const RECT& next) {
    const int taller = std::max(Height(last), Height(next)), lower = std::min(Height(last), Height(next));
    const int shared = std::min(last.bottom, next.bottom) - std::max(last.top, next.top);
    return next.left > last.left && next.right > last.right && gap_parts * (next.left - last.right) <= taller &&
           kSharedParts * shared >= lower;
  };
  std::ranges::sort(letters, {}, &RECT::left);
  int most = 0;
  for (size_t first = 0; first < letters.size(); ++first) {
    RECT last = letters[first];
    int count = 1;
    for (size_t next = first + 1; next < letters.size(); ++next) {
      if (!follows(last, letters[next])) continue;
      last = letters[next];
      ++count;
    }
    if (count >= kLettersOfAWord && kSpannedParts * (last.right - letters[first].left) >= Width(area))
      most = std::max(most, count);
  }
  return most;
}

// The letters of a word on a tint that the despeckling left dots among, thickened by the dots that touch them, are as
// solid as the dots of a coarse screen. Taken for dots, they left the lone word of a tinted label no letters, and it
// was lost as a picture. Such letters stand side by side as close as a word's letters, across the block, and they are
// most of its solid objects: one line of them. The dots of a coarse screen stand as close along its rows, but row
// under row.
bool IsWordOfSolidLetters(const std::vector<RECT>& letters, const std::vector<RECT>& coarse, const RECT& area) {
  constexpr int kWordParts = 2;  // half of the solid objects
  if (coarse.empty()) return false;
  std::vector<RECT> solid = letters;
  solid.insert(solid.end(), coarse.begin(), coarse.end());
  const int word = LettersOfWordAcross(solid, area, kSolidLetterGapParts);
  return word > 0 && kWordParts * word >= std::ssize(solid);
}

// Whether a block is a light screen: a crowd of dots on a lattice with hardly a letter among them.
// A screen's dots are round, and where they run together they make blobs of no one direction; small type that stays
// whole is set in letters and words that are wider than high. Words printed on a light tint are text however many of
// the tint's dots the despeckling left around them: there the dots outnumber the letters as they do in the faded rows
// of a plate, but a plate's light rows hold no line of a few words' letters, nor a word across the block.
bool IsLightScreen(const DECOMPSTATE& state, const CImage& image, const RECT& area, LatticeSpread spread) {
  constexpr int kLetterFreeParts = 20;  // as in the faded rows of a plate
  constexpr int kWordsOfLetters = 20;   // letters that are no dots: a line of a few words
  constexpr int kWideParts = 2;         // an object is wide that is twice as wide as high
  constexpr int kRoundParts = 4;        // fewer than a quarter of the dots are wide
  if (IsEmpty(area)) return false;
  const auto locked = LockArea(&image, &area, {1});
  if (!locked || !Inside(locked->rect, area)) return false;
  std::vector<Centre> centres;
  std::vector<RECT> coarse, letter_boxes;
  int64_t objects = 0, wide = 0;
  // A letter-sized object that is no coarse dot stays a letter whatever the dots among the others turn out to be, so
  // a line of a few words' letters makes the block no screen, and a block of text is judged by its first line: the
  // scan stops there.
  const bool whole = ImageSegmentationOnThisThread(&image, &area, [&](const ImageObject& object) {
    ++objects;
    if (!IsLetterSized(state, object.box)) {
      centres.push_back(CentreOf(object.box));
      wide += Width(object.box) >= kWideParts * Height(object.box);
    } else if (IsCoarseScreenDot(locked->rows, object.box)) {
      coarse.push_back(object.box);
    } else {
      letter_boxes.push_back(object.box);
    }
    return std::ssize(letter_boxes) < kWordsOfLetters;
  });
  // Once a twentieth of the objects are such letters the block is no screen either.
  auto letters = std::ssize(letter_boxes);
  if (!whole || letters >= kWordsOfLetters || kLetterFreeParts * letters >= objects) return false;
  if (LettersOfWordAcross(letter_boxes, area) > 0 || IsWordOfSolidLetters(letter_boxes, coarse, area)) return false;
  // Three pixels of the page as it was scanned, doubled as the centres are: a page enlarged for reading has its specks
  // enlarged with it, while a fine screen scanned at 300 dpi keeps its dots four or five pixels apart.
  constexpr int kLeastScanPitch = 3;
  const float enlargement = state.page != nullptr ? std::max(state.page->GetEnhRatePre2Ocr(), 1.0F) : 1.0F;
  const int least_pitch = static_cast<int>(2.0F * kLeastScanPitch * enlargement);
  for (const RECT& box : ScreenDotsAmongLetters(centres, coarse, least_pitch)) {
    centres.push_back(CentreOf(box));
    wide += Width(box) >= kWideParts * Height(box);
  }
  letters += std::ssize(coarse);
  return kLetterFreeParts * letters < objects && kRoundParts * wide < std::ssize(centres) &&
         StandsOnLattice(std::move(centres), least_pitch, spread);
}

// How much of an object's box its ink must fill for a blot: a disc fills more than three quarters of it, a bold zero
// about half. Dust standing apart from the text has its edge frayed by the scan and fills less; there no zero stands.
struct Solidity {
  int parts, share;  // `share` parts in `parts` of the box
};
constexpr Solidity kSolidBlot{3, 2};   // two thirds
constexpr Solidity kFrayedBlot{5, 3};  // three fifths
// The page's edge cuts a gutter's shadow or the scanner's border along a ragged or slanting line: the piece left fills
// about half its box. A letter that the edge cuts, stroke and counter, fills much less.
constexpr Solidity kCutBlot{2, 1};  // a half

// Whether an object is a blot of dust: round and solid, as no letter or digit is. An O or a zero is as round but
// hollow, a full stop as solid but smaller than a letter, and a dash as solid but long. A blot that the page's edge
// cuts is a part of a disc, as solid, and no page number is set on the edge.
bool IsRoundBlot(const ConstPixelRows& rows, const RECT& page, const RECT& box, Solidity solidity = kSolidBlot) {
  constexpr int kRoundParts = 4;  // width and height within a quarter of each other
  const int width = Width(box), height = Height(box);
  const bool cut = box.left <= page.left || box.top <= page.top || box.right >= page.right || box.bottom >= page.bottom;
  if (!cut && kRoundParts * std::abs(width - height) > std::max(width, height)) return false;
  if (cut) solidity = kCutBlot;
  int64_t ink = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) ink += IsBitSet(rows[y], x);
  }
  return solidity.parts * ink >= solidity.share * int64_t{width} * height;
}

// The ink of a block at the page's head or foot, more than specks: round solid blots, and the rest.
struct HeadFootInk {
  std::vector<RECT> blots, others;
};

// Apart from the text, what is smaller than a letter both ways is dust whatever its shape: no stop or mark stands there
// alone.
std::optional<HeadFootInk> SortHeadFootInk(const DECOMPSTATE& state, const CImage& image, const RECT& area,
                                           bool away_from_text) {
  if (IsEmpty(area)) return {};
  const int noise = std::max(1, state.unitDiv50);
  std::vector<RECT> boxes;
  ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    if (Width(object.box) > noise || Height(object.box) > noise) boxes.push_back(object.box);
    return true;
  });
  const auto locked = LockArea(&image, &area, {1});
  if (!locked || !Inside(locked->rect, area)) return {};
  // The zoning's page ends at its last whole cell, a pixel or two short of the image's right and bottom edges: what
  // reaches that end is cut by the edge.
  const RECT page = Intersection(RectOfSize(image.GetSize()), RectOfSize(SIZE{state.pageWidth, state.pageHeight}));
  const auto is_blot = [&](const RECT& box) {
    if (!away_from_text) return IsRoundBlot(locked->rows, page, box);
    const bool under_letter = !IsLetterSized(state, box) && Width(box) < state.unitDiv25;
    return under_letter || IsRoundBlot(locked->rows, page, box, kFrayedBlot);
  };
  HeadFootInk ink;
  for (const RECT& box : boxes) (is_blot(box) ? ink.blots : ink.others).push_back(box);
  return ink;
}

// Whether the ink is dust alone: blots as large as a letter or specks, and none of the strokes that a page number is
// drawn with. A row of leader dots is far smaller, and the bullets of a dinkus stand in a row. Away from the text,
// where no leader or full stop stands alone, a blot smaller than a letter is dust as well: it would be read as a star
// or a stop.
bool IsDust(const DECOMPSTATE& state, const HeadFootInk& ink, bool away_from_text) {
  return ink.others.empty() && !ink.blots.empty() &&
         (away_from_text ||
          std::ranges::any_of(ink.blots, [&](const RECT& box) { return IsLetterSized(state, box); })) &&
         !IsDinkus(ink.blots);
}

// The block of a page number or a running head that the zoning has joined with dust standing well apart from it:
// fitted to its text and the blots beside it, as a bullet set a space off a number, so that the dust is not read.
std::optional<RECT> WithoutDustApart(const DECOMPSTATE& state, const HeadFootInk& ink, const RECT& block) {
  if (ink.others.empty() || ink.blots.empty()) return {};
  RECT text = kInvertedRect;
  for (const RECT& box : ink.others) text = BoundingBox(text, box);
  // Farther off than the text is high.
  const RECT near = Inflate(text, Height(text), Height(text));
  RECT kept = text;
  std::vector<RECT> apart;
  for (const RECT& blot : ink.blots)
    DecompRectsOverlap(blot, near) ? void(kept = BoundingBox(kept, blot)) : apart.push_back(blot);
  if (apart.empty()) return {};
  const int margin = std::max(1, state.unitDiv50);
  const RECT fitted = Intersection(Inflate(kept, margin, margin), block);
  if (std::ranges::any_of(apart, [&](const RECT& blot) { return DecompRectsOverlap(blot, fitted); })) return {};
  return fitted;
}

// The picture whose light rows a light screen is: a picture that it stands over or under, no further off than the
// white between the rows of a screen, into which it can grow without reaching another block.
std::optional<int> PlateOfLightRows(DECOMPSTATE& state, int block) {
  const RECT rows = state.blocks[block].rect;
  const int reach = state.unitDiv10;
  for (auto [g, graphic] : LiveFixed(state)) {
    if (!graphic.IsGraphic()) continue;
    const RECT plate = graphic.rect;
    const bool over = rows.bottom <= plate.top + reach && rows.bottom >= plate.top - reach;
    const bool under = rows.top >= plate.bottom - reach && rows.top <= plate.bottom + reach;
    const bool level = rows.left < plate.right && rows.right > plate.left;
    if ((over || under) && level && !GrowingHitsOther(state, g, block, Union(plate, rows))) return g;
  }
  return {};
}

// Makes the open blocks that are light screens pictures, or the light part of the picture that they stand over or
// under; with `apart` only those that stand apart from the pictures found so far, further off than the light rows of
// a plate that the joins of its rows take in reach.
void TakeLightScreens(DECOMPSTATE& state, const CImage& image, bool apart) {
  const RECT page = RectOfSize(image.GetSize());
  const auto near_picture = [&](const RECT& rect) {
    const RECT reach = Inflate(rect, state.unitDiv10, state.unit);
    for (auto [f, fixed] : LiveFixed(state)) {
      if (fixed.IsGraphic() && DecompRectsOverlap(reach, fixed.rect)) return true;
    }
    return false;
  };
  std::vector<int> screens;
  for (auto [i, block] : LiveOpen(state)) {
    if (apart && near_picture(block.rect)) continue;
    const LatticeSpread spread = apart ? LatticeSpread::kFilled : LatticeSpread::kAny;
    if (!IsLightScreen(state, image, Intersection(block.rect, page), spread)) continue;
    if (const std::optional<int> plate = PlateOfLightRows(state, i)) {
      DecompAbsorbBlock(state, *plate, i);
    } else {
      screens.push_back(i);
    }
  }
  // Making a block fixed moves only the open blocks before it, so the later indices stay valid.
  for (const int i : screens) {
    state.blocks[i].type = BlockKind::kGraphic;
    DecompMakeFixed(state, i);
  }
}

}  // namespace

bool IsScreen(const CImage& image, const RECT& area) { return IsScreen(FindScreenDots(image, area)); }

bool IsDarkScreen(const CImage& image, const RECT& area) { return IsScreen(FindScreenDots(image, area, false)); }

bool IsFilledLightScreen(const DECOMPSTATE& state, const CImage& image, const RECT& area) {
  return IsLightScreen(state, image, area, LatticeSpread::kFilled);
}

void DecompTakeLoneLightScreens(DECOMPSTATE& state, const CImage& image) { TakeLightScreens(state, image, true); }

void DecompJoinScreenRows(DECOMPSTATE& state, const CImage& image) {
  TakeLightScreens(state, image, false);
  for (auto [g, graphic] : LiveFixed(state)) {
    if (!graphic.IsGraphic() || DecompBlockArea(graphic) <= 2 * state.unitSq) continue;
    for (auto [i, block] : LiveBlocks(state)) {
      const bool text = i >= state.fixedCount || block.type == BlockKind::kCaption;
      if (!text || block.type == BlockKind::kColumnText) continue;
      JoinScreenRowsOf(state, image, g, i);
    }
  }
}

void DecompVerifyMarginBlocks(DECOMPSTATE& state, CImage& image) {
  // Where the body text itself comes close to the edge, the margin is narrower.
  constexpr int kBodyBlocksAtEdge = 3;
  const int margin = state.unitDiv3;
  int at_left = 0, at_right = 0;
  for (auto [i, block] : LiveOpen(state)) {
    if (Width(block) < state.unit2x || Height(block) < state.unit) continue;
    at_left += block.rect.left < margin;
    at_right += block.rect.right > state.pageWidth - margin;
  }
  const int left_margin = at_left >= kBodyBlocksAtEdge ? margin / 2 : margin;
  const int right_margin = at_right >= kBodyBlocksAtEdge ? margin / 2 : margin;

  for (auto [i, block] : LiveOpen(state)) {
    const RECT& rect = block.rect;
    if (Width(rect) >= margin || rect.top < state.unit || rect.bottom > state.pageHeight - state.unit) continue;
    const bool in_left_margin = rect.left < left_margin;
    if (!in_left_margin && rect.right <= state.pageWidth - right_margin) continue;
    if (!MarksText(state, i, in_left_margin ? Side::kRight : Side::kLeft)) DecompVerifyByComponents(state, image, i);
  }
}

bool DecompIsDust(const DECOMPSTATE& state, const CImage& image, int block) {
  const RECT area = Intersection(state.blocks[block].rect, RectOfSize(image.GetSize()));
  const std::optional<HeadFootInk> ink = SortHeadFootInk(state, image, area, true);
  return ink && IsDust(state, *ink, true);
}

void DecompVerifyIsolatedBlocks(DECOMPSTATE& state, CImage& image) {
  for (auto [i, block] : PresentFixed(state)) {
    if (IsAtPageSide(state, i)) DecompVerifyByComponents(state, image, i);
  }
  const RECT page = RectOfSize(image.GetSize());
  for (auto [i, block] : LiveOpen(state)) {
    const bool in_head_or_foot = block.rect.bottom < state.unit || block.rect.top > state.pageHeight - state.unit;
    const bool clear_of_text = StandsClearOfText(state, i);
    if (!in_head_or_foot && !clear_of_text) continue;
    const std::optional<HeadFootInk> ink = SortHeadFootInk(state, image, Intersection(block.rect, page), clear_of_text);
    if (!ink) continue;
    if (IsDust(state, *ink, clear_of_text)) {
      DecompDropBlock(state, i);
    } else if (in_head_or_foot) {
      if (const std::optional<RECT> fitted = WithoutDustApart(state, *ink, block.rect)) block.rect = *fitted;
    }
  }
  for (auto [i, block] : LiveOpen(state)) {
    if (IsStreak(state, block)) DecompVerifyByComponents(state, image, i);
  }
}

void DecompVerifyThinBlocks(DECOMPSTATE& state, CImage& image) {
  for (auto [i, block] : PresentOpen(state)) {
    const bool thin = (IsLive(block) && Width(block) < state.unitDiv25) || Height(block) < state.unitDiv20;
    if (thin) DecompVerifyByComponents(state, image, i);
  }
}

}  // namespace velmora
