/*
 * Rearranges the page's columns so that text set in several columns under one shared heading reads
 * straight on from it: the blocks of the further columns move into the heading's own column, left
 * column first. ArticleFinder searches for headings from two to five columns wide and notes the
 * headings and the areas covered, then uses these notes to bring forward what stands above the
 * narrower ones. A separate pass moves blocks of later columns in front of a block that they hang
 * over. Both change the shared RENDSTATE in place, and column indices hold only until emptied
 * columns are dropped.
 */
#include "layout/decomp/rend/rend_state.h"

#include <algorithm>
#include <optional>

namespace velmora {
namespace {

// The blocks of one column that belong to an article: from `first` up to, but not including, `end`.
struct Stretch {
  RendColumn* column;
  // A new stretch holds one block, so Current() is valid from the start. CutAbove can empty the
  // range, after which Current() must not be called.
  size_t first, end = first + 1;

  const RECT& Current() const { return (*column)[end - 1]->rect; }
  bool HasNext() const { return end < column->size(); }
  const RECT& Next() const { return (*column)[end]->rect; }
  void TakeAll() { end = column->size(); }
  void TakeAbove(int y) {
    while (HasNext() && Next().bottom < y) ++end;
  }
  // The current block too must end above.
  void CutAbove(int y) {
    // Giving the current block back lets TakeAbove test it again: with its bottom at 300 and y at
    // 280 it stays out, and a stretch of one block becomes empty.
    --end;
    TakeAbove(y);
  }
  bool TakeNext() {
    if (!HasNext()) return false;
    ++end;
    return true;
  }
  void TakeColumnText() {
    while (HasNext() && (*column)[end]->type == BlockKind::kColumnText) ++end;
  }
};
using Article = std::vector<Stretch>;

// Moves a range of one column to a place in another.
void Move(RendColumn& from, size_t first, size_t end, RendColumn& to, size_t place) {
  const auto at = [](RendColumn& column, size_t index) { return column.begin() + static_cast<ptrdiff_t>(index); };
  // The two columns must be different vectors, since inserting may reallocate the one that the
  // source iterators point into.
  to.insert(at(to, place), at(from, first), at(from, end));
  from.erase(at(from, first), at(from, end));
}

// Counts the leading blocks only, stopping at the first that starts at or below y: tops of 10, 40,
// 90, 60 with y at 70 give 2.
size_t CountAbove(const RendColumn& column, int y) {
  return std::ranges::find_if(column, [&](const DECOMPBLOCK* block) { return block->rect.top >= y; }) - column.begin();
}

class ArticleFinder {
 public:
  explicit ArticleFinder(RENDSTATE& rend) : rend_(rend), tol_(rend.tol) {}

  void Run() {
    constexpr int kWidestArticle = 5;
    for (int width = 2; width <= kWidestArticle; ++width) {
      for (int g = 0; g + width <= rend_.ColumnCount(); ++g) {
        // The size is read anew each time because TryHead may add blocks further down this column,
        // which are then tried as heads too.
        for (size_t position = 0; position + 1 < rend_.columns[g].size(); ++position) TryHead(g, position, width);
      }
      rend_.DropEmptyColumns();
    }
    // This waits for the whole search, because PullAbove tests its moves against the areas of all
    // the articles found. Heads of four or five columns take no part.
    for (const int width : {2, 3}) {
      for (const Head& head : heads_) {
        if (head.width == width) PullAbove(head);
      }
      rend_.DropEmptyColumns();
    }
  }

 private:
  struct Head {
    // A pointer rather than a column and position, as both change when blocks move and emptied
    // columns are dropped.
    DECOMPBLOCK* block;
    int width;  // in columns
  };

  template <class Test>
  std::optional<Stretch> FirstIn(int g, Test test) const {
    RendColumn& column = rend_.columns[g];
    const auto found = std::ranges::find_if(column, [&](const DECOMPBLOCK* block) { return test(*block); });
    if (found == column.end()) return {};
    return Stretch{&column, static_cast<size_t>(found - column.begin())};
  }

  void TryHead(int g, size_t position, int width) {
    DECOMPBLOCK& head = *rend_.columns[g][position];
    const DECOMPBLOCK& body = *rend_.columns[g][position + 1];
    if (!rend_.Near(head.rect.left, body.rect.left)) return;
    // The last column must hold a block that starts about level with the body and ends at the
    // head's right edge.
    const std::optional<Stretch> far = FirstIn(g + width - 1, [&](const DECOMPBLOCK& block) {
      return block.rect.top > head.rect.bottom && rend_.Near(head.rect.right, block.rect.right) &&
             rend_.Near(body.rect.top, block.rect.top, 2) &&
             (width > 2 || std::abs(body.rect2.right - block.rect2.left) <= 20 * tol_);
    });
    if (!far) return;

    Article article = {{&rend_.columns[g], position + 1}, *far};
    if (width == 2 && !OpensTwoColumns(head.rect, body, far->Current())) return;
    if (width == 3 && !AddMiddleOfThree(g, head.rect, article)) return;
    if (width > 3 && !AddMiddles(g, width, head.rect, article)) return;
    // A rule or frame over two columns gathers no text; its rectangle is kept as an obstacle for
    // PullAbove.
    if (width == 2 && head.IsRuleOrFrame()) return regions_.push_back(head.rect);
    heads_.push_back({&head, width});
    if (!head.IsRuleOrFrame()) head.type = BlockKind::kArticleHead;
    while (Step(article, width)) {
    }

    regions_.push_back({head.rect.left, head.rect.top, head.rect.right, article[0].Current().bottom});
    // Going from right to left with a fixed insertion place keeps the reading order: after A,
    // inserting C and then B at the same place gives A, B, C.
    for (size_t i = article.size() - 1; i > 0; --i)
      Move(*article[i].column, article[i].first, article[i].end, *article[0].column, article[0].end);
  }

  bool OpensTwoColumns(const RECT& head, const DECOMPBLOCK& body, const RECT& far) const {
    return head.right - body.rect.right > tol_ && body.rect.top - head.bottom < 3 * tol_ &&
           body.type != BlockKind::kFrameSide && std::abs(Width(body.rect) - Width(far)) <= 5 * tol_;
  }

  bool AddMiddleOfThree(int g, const RECT& head, Article& article) const {
    const RECT left = article[0].Current(), right = article[1].Current();
    // When the next column also ends at the head's right edge, the head may span four columns,
    // which the later pass for that width tries.
    if (g + 3 < rend_.ColumnCount() && !rend_.columns[g + 3].empty() &&
        rend_.Near(rend_.columns[g + 3][0]->rect.right, head.right))
      return false;
    const std::optional<Stretch> middle = FirstIn(g + 1, [&](const DECOMPBLOCK& block) {
      return block.rect.top > head.bottom && rend_.Near(left.top, block.rect.top, 2) && left.right < block.rect.left &&
             block.rect.right < right.left;
    });
    const auto is_ruled = [&](const RECT& a, const RECT& b) {
      // The rectangle is the gutter between the two blocks; a vertical rule in it keeps the
      // columns from being joined.
      return MeetsAny({a.right, std::min(a.top, b.top), b.left, b.bottom}, rend_.vRules);
    };
    if (!middle || is_ruled(left, middle->Current()) || is_ruled(middle->Current(), right)) return false;
    article.insert(article.begin() + 1, *middle);
    return true;
  }

  bool AddMiddles(int g, int width, const RECT& head, Article& article) const {
    for (int column = g + 1; column + 1 < g + width; ++column) {
      // Earlier moves may have drained a column in this pass, so an article can have fewer
      // stretches than its width.
      if (rend_.columns[column].empty()) continue;
      const std::optional<Stretch> middle = FirstIn(column, [&](const DECOMPBLOCK& block) {
        return block.rect.top >= head.bottom &&
               !rend_.HitsBlock({block.rect.left, head.bottom, block.rect.right, block.rect.top});
      });
      if (!middle) return false;
      article.insert(article.end() - 1, *middle);
    }
    return true;
  }

  // Each step takes a further block into the article, and returns false at its end.
  bool Step(Article& article, int width) const {
    if (width == 2) return StepTwo(article[0], article[1]);
    return width == 3 ? StepThree(article[0], article[1], article[2]) : StepWide(article);
  }

  bool StepTwo(Stretch& left, Stretch& right) const {
    if (!left.HasNext()) {
      right.TakeAll();
      return false;
    }
    // The next block on the left reaches across the right column, so it ends the article, and the
    // right side keeps only what lies wholly above it.
    if (left.Next().right > right.Current().right - tol_) {
      right.CutAbove(left.Next().top);
      return false;
    }
    // Both sides start a new block at about the same height after a gap, which begins something
    // new. With tol at 12, tops of 500 and 505 are within 8, and the right one must lie more than
    // 4 below the left's current bottom.
    const bool starts_row = right.HasNext() && std::abs(left.Next().top - right.Next().top) < 2 * tol_ / 3 &&
                            std::max(Height(left.Current()), Height(right.Current())) > tol_ &&
                            right.Next().top > left.Current().bottom + tol_ / 3;
    // The side that lags takes the next block, so both advance down the page together; if it has
    // none left, the article ends.
    Stretch& higher = left.Current().bottom <= right.Current().bottom ? left : right;
    return !starts_row && higher.TakeNext();
  }

  bool StepThree(Stretch& left, Stretch& middle, Stretch& right) const {
    const int bottom = left.Current().bottom;
    // Three columns that end level close the article.
    if (rend_.Near(middle.Current().bottom, bottom) && rend_.Near(right.Current().bottom, bottom)) return false;
    if (left.HasNext()) {
      const RECT& next = left.Next();
      if (middle.HasNext() && right.HasNext() && rend_.Near(middle.Next().top, next.top) &&
          rend_.Near(right.Next().top, next.top))
        return false;
      if (next.right > right.Current().left) {
        middle.CutAbove(next.top);
        right.CutAbove(next.top);
        return false;
      }
      // The next block covers the left and middle columns only, so the right column may still run
      // on beside it.
      if (next.right > middle.Current().left) {
        right.TakeColumnText();
        return false;
      }
    }
    if (middle.HasNext() && middle.Next().right > right.Current().left) {
      left.TakeColumnText();
      return false;
    }
    // The middle and right columns catch up with the left, or run to their ends once the left has
    // no more.
    for (Stretch* other : {&middle, &right}) {
      if ((other->Current().bottom < bottom || !left.HasNext()) && other->TakeNext()) return true;
    }
    return left.TakeNext();
  }

  bool StepWide(Article& article) const {
    for (size_t x = 0; x < article.size(); ++x) {
      for (size_t y = x + 1; y < article.size() && article[x].HasNext(); ++y) {
        // A block that starts in one column and ends at the right edge of a later one is taken as
        // a new heading, which ends the article.
        if (!rend_.Near(article[x].Next().right, article[y].Current().right)) continue;
        const bool spans_all = x == 0 && y + 1 == article.size();
        for (size_t i = 1; spans_all && i < y; ++i) article[i].TakeAbove(article[0].Next().top);
        for (size_t i = y + 1; i < article.size(); ++i) article[i].TakeColumnText();
        return false;
      }
    }
    for (size_t i = 1; i < article.size(); ++i) {
      if (article[i].Current().bottom < article[0].Current().bottom && article[i].TakeNext()) return true;
    }
    if (article[0].TakeNext()) return true;
    for (Stretch& stretch : article) stretch.TakeAll();
    return false;
  }

  // What lies above a head in the columns that it spans is read before it.
  void PullAbove(const Head& head) {
    const auto own = std::ranges::find_if(
        rend_.columns, [&](const RendColumn& column) { return std::ranges::count(column, head.block); });
    const RECT& rect = head.block->rect;
    // A head of three columns looks at the next two columns; one of two goes on until a column
    // starts at or beyond its right edge.
    for (auto other = own + 1; other != rend_.columns.end() && (head.width == 2 || other - own < head.width); ++other) {
      if (other->empty()) continue;
      if (head.width == 2 && rect.right <= other->front()->rect.left + tol_) return;
      const auto is_blocked = [&](const RECT& block) {
        const RECT way = {block.left, block.bottom, rect.right, rect.top};
        const bool crosses_article =
            std::ranges::any_of(regions_, [&](const RECT& region) { return Meets(way, region); });
        return head.width > 2 ? crosses_article
                              : (crosses_article && !rend_.fourColumnFix) ||
                                    rend_.HitsBlock({block.left, block.bottom, block.right, rect.top});
      };
      const size_t end = CountAbove(*other, rect.top);
      // Walking up from the head's level takes an unbroken run, so a blocked block also holds back
      // those above it.
      size_t first = end;
      while (first > 0 && !is_blocked((*other)[first - 1]->rect)) --first;
      Move(*other, first, end, *own, std::ranges::find(*own, head.block) - own->begin());
      if (first > 0 && head.width == 2) return;
    }
  }

  RENDSTATE& rend_;
  const int tol_;
  std::vector<Head> heads_;
  std::vector<RECT> regions_;  // that articles cover
};

bool HangsAbove(const RENDSTATE& rend, const DECOMPBLOCK& upper, const DECOMPBLOCK& block) {
  if (block.rect.right <= upper.rect.left || upper.rect.bottom > block.rect.top || block.rect.right < upper.rect2.left)
    return false;
  if (block.type != BlockKind::kFooter && block.rect2.right < upper.rect.left) return false;
  // The space between the two blocks must be free of live blocks, or the upper one does not lead
  // directly to the lower.
  const RECT gap = {upper.rect.left, upper.rect.bottom, std::min(block.rect.right, upper.rect.right), block.rect.top};
  return std::ranges::none_of(
      rend.blocks, [&](const DECOMPBLOCK& other) { return other.level != kRendGone && Meets(gap, other.rect2); });
}

}  // namespace

void RendJoinArticles(RENDSTATE& rend) { ArticleFinder(rend).Run(); }

void RendPullHangingBlocks(RENDSTATE& rend) {
  // Going from right to left lets blocks pulled into one column move on with it into a column
  // further left.
  for (int g = rend.ColumnCount() - 2; g >= 0; --g) {
    RendColumn& column = rend.columns[g];
    for (size_t position = 0; position < column.size(); ++position) {
      const DECOMPBLOCK& block = *column[position];
      for (int later = g + 1; later < rend.ColumnCount(); ++later) {
        RendColumn& other = rend.columns[later];
        if (std::ranges::none_of(other, [&](const DECOMPBLOCK* upper) { return HangsAbove(rend, *upper, block); }))
          continue;
        // The hanging block may follow one that starts lower, making the count 0; at least one
        // block is moved even then.
        const size_t count = std::max<size_t>(CountAbove(other, block.rect.top), 1);
        Move(other, 0, count, column, position);
        // Steps back onto the same block, now pushed down: from position 2, three insertions put
        // it at 5.
        position += count;
      }
    }
  }
  // Dropping columns earlier would shift the indices that both loops use.
  rend.DropEmptyColumns();
}

}  // namespace velmora
