#include "layout/decomp/rend/rend_state.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <span>

namespace velmora {
namespace {

void InsertByHeight(RendColumn& column, DECOMPBLOCK* block) {
  column.insert(
      std::ranges::find_if(column, [&](const DECOMPBLOCK* other) { return other->rect.bottom >= block->rect.top; }),
      block);
}

void TakeOut(RENDSTATE& rend, const DECOMPBLOCK* block) {
  for (RendColumn& column : rend.columns) std::erase(column, block);
}

template <class Range, class Test>
DECOMPBLOCK* FirstOf(Range&& blocks, Test test) {
  const auto found = std::ranges::find_if(blocks, test);
  return found == std::ranges::end(blocks) ? nullptr : *found;
}

RendColumn Upwards(const RendColumn& column) { return {column.rbegin(), column.rend()}; }
bool IsNoTopLine(const DECOMPBLOCK* block) { return block->type != BlockKind::kRule && !IsSide(*block, kSubTop); }
RECT StripRightOf(const RENDSTATE& rend, const RECT& rect) {
  return {rect.right, rect.top, rend.maxRight, rect.bottom};
}

RendColumn& LowestColumn(RENDSTATE& rend) {
  return *std::ranges::max_element(rend.columns, {},
                                   [](const RendColumn& column) { return column.back()->rect.bottom; });
}

void RendReturnShiftedBlocks(RENDSTATE& rend, int distance) {
  const DECOMPBLOCK* opening =
      FirstOf(rend.columns[0], [](const DECOMPBLOCK* block) { return !block->IsRuleOrFrame(); });
  for (int g = 0; g + distance < rend.ColumnCount(); ++g) {
    RendColumn &column = rend.columns[g], &home = rend.columns[g + distance];
    for (size_t i = 0; i < column.size() && !home.empty(); ++i) {
      DECOMPBLOCK* block = column[i];
      const int left = home[0]->rect.left;
      if (block == opening || rend.Near(block->rect.left, block->rect2.left, 2) || block->rect.right <= left) continue;
      if (std::abs(block->rect2.left - left) >= 3 * rend.tol / 2) continue;
      if (i >= 2 && column[i - 1]->rect2.left < block->rect2.left && column[i - 1]->rect2.right > block->rect2.right)
        continue;
      block->level = kRendReturned;
      block->rect.left = left;
      column.erase(column.begin() + static_cast<ptrdiff_t>(i--));
      InsertByHeight(home, block);
    }
  }
  rend.DropEmptyColumns();
}

void RendSnapFrameLines(RENDSTATE& rend) {
  for (DECOMPBLOCK& side : rend.blocks) {
    if (!IsTopOrBottomSide(side)) continue;
    RendColumn& nearest = *std::ranges::min_element(
        rend.columns, {}, [&](const RendColumn& column) { return std::abs(column[0]->rect.left - side.rect2.left); });
    if (side.rect.left == nearest[0]->rect.left) continue;
    side.rect.left = nearest[0]->rect.left;
    TakeOut(rend, &side);
    size_t place = nearest.size() > 1;
    while (place + 1 < nearest.size() && nearest[place]->rect.bottom < side.rect.top) ++place;
    nearest.insert(nearest.begin() + static_cast<ptrdiff_t>(place), &side);
    rend.DropEmptyColumns();
  }
}

// Short blocks side by side at the top or the bottom of the page read as one line.
class RowJoin {
 public:
  RowJoin(RENDSTATE& rend, bool top)
      : rend_(rend), top_(top), first_(FirstOf(top ? rend.columns[0] : Upwards(rend.columns[0]), IsNoTopLine)) {}

  // False when the first column holds no block to start a row from.
  bool Run() {
    if (!first_) return false;
    if (Height(first_->rect) >= 4 * rend_.tol || HoldsSeveralLines(*first_)) return true;
    row_ = first_->rect;
    // The walk goes on after each joined block, comparing the entries that follow with the block it joined.
    for (int column = 1; column < rend_.ColumnCount(); ++column) {
      const RendColumn& entries = rend_.columns[column];
      for (size_t place = 0; place < entries.size();) {
        DECOMPBLOCK* second = entries[place];
        if (!IsPartner(*second)) {
          ++place;
          continue;
        }
        if (top_ && HeadsFacingPage(first_->rect2, *second)) return true;
        for (int later = column + 1; later < rend_.ColumnCount(); ++later) {
          DECOMPBLOCK* third = PartnerIn(later);
          if (!third) continue;
          if (top_ && HeadsFacingPage(second->rect2, *third)) return true;
          if (!(top_ && HasTable(*second)) && !IsCrossed(*second, later, column)) Join(second, third);
          return true;
        }
        if (!top_ && (IsCrossed(*second, column, column) || HasTable(*second) || EndsTwoColumns(column, second)))
          return true;
        if (top_ && BeginsTwoColumns(column, second)) return true;
        row_ = second->rect;
        if (!Join(second, second)) return true;  // on success the next entry has moved into its place
      }
    }
    return true;
  }

 private:
  bool IsPartner(const DECOMPBLOCK& block) const {
    const RECT& rect = block.rect;
    return std::abs(rect.top - row_.top) < rend_.rowTol && std::abs(rect.bottom - row_.bottom) < rend_.rowTol &&
           (!top_ || rect.top < row_.bottom) && !HoldsSeveralLines(block);
  }

  // Blocks of a few lines side by side are short columns, as the addresses at the head of a letter or the facts
  // under a report's title are. Made one block, they would be read a row of the page at a time, each line across the
  // gutters; only single lines spread along the row read as one line. Lines are counted on the full road only.
  static bool HoldsSeveralLines(const DECOMPBLOCK& block) { return block.lineCount > 1; }

  DECOMPBLOCK* PartnerIn(int column) const {
    return FirstOf(rend_.columns[column], [&](const DECOMPBLOCK* block) { return IsPartner(*block); });
  }

  bool HasTable(const DECOMPBLOCK& second) const {
    return first_->type == BlockKind::kTable || second.type == BlockKind::kTable;
  }

  // Whether a column in between reaches into the row.
  bool IsCrossed(const DECOMPBLOCK& second, int end, int own) const {
    const RECT row = BoundingBox(first_->rect, second.rect);
    for (int g = 1; g < end; ++g) {
      const RendColumn& column = rend_.columns[g];
      if (g != own && !column.empty() &&
          (top_ ? column.front()->rect.top <= row.bottom : column.back()->rect.bottom >= row.top))
        return true;
    }
    return false;
  }

  bool EndsTwoColumns(int column, const DECOMPBLOCK* second) const {
    const auto above = [&](int g, const DECOMPBLOCK* block, int steps) {
      const auto index = std::ranges::find(rend_.columns[g], block) - rend_.columns[g].begin() - steps;
      return index >= 0 ? rend_.columns[g][index]->rect : kInvertedRect;
    };
    const RECT &a = first_->rect, &b = second->rect;
    return above(column, second, 1).left == b.left && above(column, second, 1).right == b.right &&
           above(0, first_, 1).left == a.left &&
           (above(0, first_, 1).right == a.right || above(0, first_, 2).right == a.right) && Height(a) > rend_.tol;
  }

  // Whether the two blocks are the first lines of text columns that go on below them: each continued in its column by
  // a block that starts where it does, on the left, or on the right as lines of Arabic or Hebrew do. Read as one row,
  // their lines would be read across the gutter. Blocks more than a line high are such columns. A single line is one
  // when its column goes on from it at line spacing, where a running head stands apart from the text, and where both
  // lines were found, before the columns were aligned, they line up with the lines under them on the same side: the
  // pieces of a line spread across the page by its word spaces end at the left margin and at the right one.
  bool BeginsTwoColumns(int column, const DECOMPBLOCK* second) const {
    const DECOMPBLOCK *under_first = Below(0, first_), *under_second = Below(column, second);
    if (!under_first || !under_second) return false;
    const auto continued = [](const DECOMPBLOCK* block, const DECOMPBLOCK* next) {
      return next->rect.left == block->rect.left || next->rect.right == block->rect.right;
    };
    if (!continued(first_, under_first) || !continued(second, under_second)) return false;
    if (Height(first_->rect) > rend_.tol) return true;
    const auto close_under = [](const DECOMPBLOCK* block, const DECOMPBLOCK* next) {
      return next->rect.top - block->rect.bottom <= Height(block->rect);
    };
    const auto aligned = [&](decltype(&RECT::left) edge) {
      return std::abs(first_->rect2.*edge - under_first->rect2.*edge) < rend_.tol &&
             std::abs(second->rect2.*edge - under_second->rect2.*edge) < rend_.tol;
    };
    return close_under(first_, under_first) && close_under(second, under_second) &&
           (aligned(&RECT::left) || aligned(&RECT::right));
  }

  // Whether the block heads the text of a facing page: it starts more than an inch right of the piece of the row before
  // it and of the text under the row's first block, and what stands right of that text, level with it, lies beyond a
  // gutter wider than the columns of one page leave. Read as one line with the first block, the two pages' heads would
  // come before both texts. The words of a line spread across the page stand closer, and a page number beside the
  // head of a page of two columns stands over the next column, which lies closer to the first. A leaf that holds a
  // plate under its title has the plate for its text.
  bool HeadsFacingPage(const RECT& before, const DECOMPBLOCK& block) const {
    const std::optional<RECT> under = BodyUnderFirst();
    const int left = block.rect2.left;
    if (!under || left - before.right <= rend_.Unit() || left - under->right <= rend_.Unit()) return false;
    const RECT& body = *under;
    int next = INT_MAX;
    const auto take = [&](const RECT& rect) {
      if (rect.left >= body.right && rect.top < body.bottom && rect.bottom > body.top) next = std::min(next, rect.left);
    };
    for (const DECOMPBLOCK& other : rend_.blocks) {
      if (other.level != kRendGone && !other.IsRuleOrFrame()) take(other.rect2);
    }
    for (const DECOMPBLOCK& graphic : rend_.graphics) take(graphic.rect);
    return next != INT_MAX && next - body.right > rend_.Unit() / 2;
  }

  // The text under the row's first block in its column, or else the first picture under it that it stands over.
  std::optional<RECT> BodyUnderFirst() const {
    if (const DECOMPBLOCK* text = Below(0, first_)) return text->rect2;
    const RECT& head = first_->rect2;
    std::optional<RECT> plate;
    for (const DECOMPBLOCK& graphic : rend_.graphics) {
      const RECT& rect = graphic.rect;
      const bool under = rect.top >= head.bottom && rect.left < head.right && rect.right > head.left;
      if (under && (!plate || rect.top < plate->top)) plate = rect;
    }
    return plate;
  }

  const DECOMPBLOCK* Below(int g, const DECOMPBLOCK* block) const {
    const RendColumn& entries = rend_.columns[g];
    const auto next = std::ranges::find(entries, block) + 1;
    return next < entries.end() ? *next : nullptr;
  }

  bool Join(DECOMPBLOCK* second, DECOMPBLOCK* last) const {
    const RECT joined = BoundingBox(first_->rect, BoundingBox(second->rect, last->rect));
    if (rend_.HitsAny(StripRightOf(rend_, last->rect)) || rend_.HitsAny(joined, {first_, second, last})) return false;
    first_->rect = joined;
    for (DECOMPBLOCK* block : {second, last}) {
      first_->rect2 = BoundingBox(first_->rect2, block->rect2);
      block->level = kRendGone;
      TakeOut(rend_, block);
    }
    return true;
  }

  RENDSTATE& rend_;
  const bool top_;
  DECOMPBLOCK* const first_;
  RECT row_{};
};

// The lowest block may have been returned to a column although it closes the whole page.
void WidenLastBlock(RENDSTATE& rend) {
  RendColumn& column = LowestColumn(rend);
  DECOMPBLOCK* last = column.back();
  if (last->level != kRendReturned ||
      !rend.Near(rend.minLeft + rend.maxRight, last->rect2.left + last->rect.right, 5) ||
      !rend.SidesAreFree(last->rect))
    return;
  last->rect.left = rend.minLeft;
  last->rect.right = rend.maxRight;
  last->level = kRendLive;
  column.pop_back();
  rend.columns[0].push_back(last);
  rend.DropEmptyColumns();
}

void RendRaiseBelowGraphic(RENDSTATE& rend, const RECT& graphic) {
  for (const RendColumn& column : rend.columns) {
    const auto within = std::ranges::find_if(column, [&](const DECOMPBLOCK* block) {
      return block->rect.left >= graphic.left && block->rect.right <= graphic.right;
    });
    if (within == column.end()) continue;
    DECOMPBLOCK* below = FirstOf(std::ranges::subrange(within, column.end()),
                                 [&](const DECOMPBLOCK* block) { return block->rect.top >= graphic.bottom; });
    if (!below) return;
    if (!rend.HitsBlock({below->rect.left, graphic.top, below->rect.right, below->rect.top}))
      below->rect.top = graphic.top;
  }
}

// Two wide columns above or below three narrow ones look like four.
bool RendFixFourColumns(RENDSTATE& rend) {
  std::vector<RendColumn>& columns = rend.columns;
  const RECT second = columns[1][0]->rect, third = columns[2][0]->rect, fourth = columns[3][0]->rect;
  const DECOMPBLOCK* middle =
      FirstOf(columns[1], [&](const DECOMPBLOCK* block) { return block->rect.right <= fourth.left; });
  if (!middle || !rend.Near(third.right, fourth.right)) return false;
  const DECOMPBLOCK* wide = FirstOf(
      columns[0], [&](const DECOMPBLOCK* block) { return rend.Near(block->rect.right, Center(middle->rect).x, 2); });
  const DECOMPBLOCK* narrow =
      FirstOf(columns[0], [&](const DECOMPBLOCK* block) { return block->rect.right <= second.left; });
  if (!wide || !narrow) return false;

  const auto has_edges = [](const DECOMPBLOCK* block, const RECT& edges) {
    return block->rect.left == edges.left && block->rect.right == edges.right;
  };
  const RECT wide_edges = wide->rect;
  for (DECOMPBLOCK* block : columns[0]) {
    if (has_edges(block, wide_edges)) block->rect.right = narrow->rect.right;
  }
  while (DECOMPBLOCK* block =
             FirstOf(columns[2], [&](const DECOMPBLOCK* candidate) { return has_edges(candidate, third); })) {
    std::erase(columns[2], block);
    block->rect.left = second.left;
    InsertByHeight(columns[1], block);
  }
  rend.DropEmptyColumns();
  return true;
}

void MarkHeader(RENDSTATE& rend) {
  const RendColumn& column = rend.columns[0];
  DECOMPBLOCK* first = FirstOf(std::span(column).first(std::min<size_t>(column.size(), 2)), IsNoTopLine);
  if (!first || first->IsRuleOrFrame()) return;
  const bool spans = first->rect.left == rend.minLeft && first->rect.right == rend.maxRight;
  if (spans ? Height(first->rect) <= 5 * rend.tol : !rend.HitsBlock(StripRightOf(rend, first->rect)))
    first->type = BlockKind::kHeader;
}

}  // namespace

void RendRepairColumns(RENDSTATE& rend) {
  RendReturnShiftedBlocks(rend, 1);
  RendReturnShiftedBlocks(rend, 2);
  RendSnapFrameLines(rend);
  RowJoin(rend, true).Run();
  rend.DropEmptyColumns();
  const bool has_bottom_row = RowJoin(rend, false).Run();
  rend.DropEmptyColumns();
  if (has_bottom_row) WidenLastBlock(rend);
  for (const DECOMPBLOCK& graphic : rend.graphics) RendRaiseBelowGraphic(rend, graphic.rect);
  rend.fourColumnFix = rend.ColumnCount() == 4 && RendFixFourColumns(rend);
}

void RendMarkHeaderFooter(RENDSTATE& rend) {
  MarkHeader(rend);
  RendColumn& column = rend.columns[0];
  DECOMPBLOCK* last = FirstOf(Upwards(column), [](const DECOMPBLOCK* block) {
    return block->type != BlockKind::kRule && !IsSide(*block, kSubBottom);
  });
  if (!last || last->IsRuleOrFrame() || last->rect.left != rend.minLeft) return;
  const RECT& rect = last->rect;
  const bool spans = rect.right == rend.maxRight;
  const RECT below = {rect.left, rect.bottom, rend.maxRight, rend.pageHeight};
  if (Height(rect) > (spans ? 4 : 2) * rend.tol ||
      (spans ? MeetsAny(rect, rend.graphics) : rend.HitsAny(StripRightOf(rend, rect))))
    return;
  if (rend.HitsText(below) || MeetsAny(below, rend.graphics)) return;

  last->type = BlockKind::kFooter;
  RendColumn footer(std::ranges::find(column, last), column.end());
  column.resize(column.size() - footer.size());
  rend.columns.push_back(std::move(footer));
  rend.DropEmptyColumns();
}

void RendMarkLastFooter(RENDSTATE& rend) {
  DECOMPBLOCK& last = *rend.columns.back().back();
  if (last.rect.bottom == LowestColumn(rend).back()->rect.bottom && !last.IsRuleOrFrame() &&
      Height(last.rect) <= 4 * rend.tol && !rend.HitsAny({0, last.rect.top, last.rect.left, last.rect.bottom})) {
    last.type = BlockKind::kFooter;
  }
}

}  // namespace velmora
