/*
 * Builds all outlines in one sweep down the rows, pairing the run edges of each row with those of
 * the row above and growing open chains of moves until their two ends meet. RunEdges puts the
 * edges in order; ContourBuilder looks up by column the chain an edge belongs to, then extends,
 * merges or closes it. A closed outline goes to the visitor at once or, in tree mode, waits until
 * no open chain arches over it. BuildContours passes the rows from top to bottom and ends with an
 * empty one, which closes whatever is still open.
 */
#include "image/contour/contours.h"

#include <deque>

#include "geometry/rect.h"
#include "image/contour/open_chain.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"

namespace velmora {
namespace {

// The starts and ends of a row's runs in turn, each as 2 * column + (1 for an end). So ordered, a start comes before an
// end in the same column of the next row, which is what joins diagonal neighbours.
class RunEdges {
 public:
  // Greater than the code of a real edge, so a row that has run out loses the comparison and the
  // other one is drained.
  static constexpr int64_t kNone = INT64_MAX;

  explicit RunEdges(std::span<const PixelRun> runs) : runs_(runs) { Advance(); }

  int64_t Next() const { return next_; }
  void Advance() {
    const size_t i = taken_++;
    if (i / 2 >= runs_.size()) {
      next_ = kNone;
    } else {
      // The runs [2, 5) above and [5, 8) below give 4, 11 and 10, 17. Taken as 4, 10, 11, 17 they
      // form two pairs with one edge from each row, so both sides continue and the runs join at
      // the corner.
      next_ = i % 2 ? int64_t{runs_[i / 2].end} * 2 + 1 : int64_t{runs_[i / 2].start} * 2;
    }
  }

 private:
  std::span<const PixelRun> runs_;
  size_t taken_ = 0;
  int64_t next_ = kNone;
};

class ContourBuilder {
 public:
  // One entry more than there are columns, because a run that reaches the area's right side ends
  // at column `right`.
  ContourBuilder(int right, ContourMode mode, ContourVisitor visitor)
      : mode_(mode), visitor_(visitor), head_at_(right + 1), tail_at_(right + 1) {}

  bool Stopped() const { return stopped_; }
  int ClosedCount() const { return closed_count_; }

  // Between two rows the outlines run wherever the rows differ. Taken from left to right, the edges of both rows pair
  // up as the two ends of these stretches.
  void LinkRows(std::span<const PixelRun> runs_above, std::span<const PixelRun> runs, int y) {
    RunEdges above(runs_above);
    RunEdges below(runs);
    const auto take = [&] {
      const bool is_above = above.Next() < below.Next();
      RunEdges& row = is_above ? above : below;
      const Edge edge = {static_cast<int>(row.Next() >> 1), (row.Next() & 1) == 0, is_above};
      row.Advance();
      return edge;
    };
    // Each run brings two edges, so the total is even and the second take() never meets kNone.
    // Equal edges of the two rows pair with each other and give a straight side.
    while (!stopped_ && std::min(above.Next(), below.Next()) != RunEdges::kNone) {
      const Edge left = take();
      const Edge right = take();
      if (left.is_above != right.is_above) {
        Extend(left.is_above ? left : right, left.is_above ? right.x : left.x);
      } else if (left.is_above) {
        Join(left, right, y);
      } else {
        Open(left, right, y);
      }
    }
  }

 private:
  struct Edge {
    int x;
    bool is_start;
    bool is_above;
  };

  // The way from one column to another.
  static std::pair<ChainCode, size_t> Across(int from, int to) {
    return {from < to ? ChainCode::Right : ChainCode::Left, std::abs(to - from)};
  }

  // Up subtracts its column and Down adds its own: a row with the run [2, 5) contributes 5 - 2 = 3
  // pixels. Round a hole the signs swap, hence the absolute value in Close.
  void HangHead(OpenChain& chain, int x) {
    chain.moves.Prepend(ChainCode::Up);
    chain.signed_area -= x;
    chain.head_x = x;
    head_at_[x] = &chain;
  }

  void HangTail(OpenChain& chain, int x) {
    chain.moves.Append(ChainCode::Down);
    chain.signed_area += x;
    chain.tail_x = x;
    tail_at_[x] = &chain;
  }

  // The top of a run, or of a gap between two.
  void Open(Edge left, Edge right, int y) {
    // The object is on the right of an upward move, so a head hangs at the start of a run and a
    // tail at an end. Above a gap the chain therefore runs from right to left.
    const int head_x = left.is_start ? left.x : right.x;
    const int tail_x = left.is_start ? right.x : left.x;
    OpenChain& chain = NewChain();
    // The bottom is provisional; Close sets it.
    chain.rect = {left.x, y, right.x, y};
    const auto [code, count] = Across(head_x, tail_x);
    chain.moves.Append(code, count);
    HangHead(chain, head_x);
    HangTail(chain, tail_x);
  }

  void Extend(Edge end, int x) {
    OpenChain& chain = ChainAt(end);
    if (end.is_start) {
      const auto [code, count] = Across(x, end.x);
      if (count > 0) chain.moves.Prepend(code, count);
      HangHead(chain, x);
    } else {
      const auto [code, count] = Across(end.x, x);
      if (count > 0) chain.moves.Append(code, count);
      HangTail(chain, x);
    }
    chain.rect.left = std::min(chain.rect.left, x);
    chain.rect.right = std::max(chain.rect.right, x);
    // The first end of a chain met in a row puts it on `arches_`, the second takes it off again.
    if (!LeaveArch(chain)) arches_.push_back(&chain);
  }

  // The bottom of a run, or of a gap between two.
  void Join(Edge left, Edge right, int y) {
    const bool under_run = left.is_start;
    // The closing stretch leads from the tail of `earlier` to the head of `later`: leftwards under
    // a run, rightwards under a gap.
    OpenChain& earlier = ChainAt(under_run ? right : left);
    OpenChain& later = ChainAt(under_run ? left : right);
    const auto [code, count] = Across(earlier.tail_x, later.head_x);
    later.moves.Prepend(code, count);
    if (&earlier == &later) return Close(earlier, under_run, y);

    // The left chain is tested first: if both began further left, its arch is the inner one and
    // covers the other on the stack. The merged chain remains an arch only if exactly one of its
    // remaining ends has been passed.
    const bool left_ends_here = LeaveArch(ChainAt(left));
    const bool right_ends_here = LeaveArch(ChainAt(right));
    if (left_ends_here != right_ends_here) arches_.push_back(&earlier);

    earlier.moves.Absorb(later.moves);
    earlier.rect = BoundingBox(earlier.rect, later.rect);
    earlier.signed_area += later.signed_area;
    earlier.closed_holes.Splice(later.closed_holes);
    earlier.closed_objects.Splice(later.closed_objects);
    earlier.tail_x = later.tail_x;
    // The head's entry already names `earlier`; the tail's still names the chain about to be
    // recycled.
    tail_at_[earlier.tail_x] = &earlier;
    spare_.push_back(&later);
  }

  void Close(OpenChain& chain, bool is_outer, int y) {
    ++closed_count_;
    chain.x = chain.tail_x;
    chain.rect.bottom = y;
    chain.area = static_cast<int>(std::abs(chain.signed_area));
    // These point into the chain's own moves, so it must not be reused before the contour has been
    // reported.
    chain.first = &chain.moves.Moves().front();
    chain.last = &chain.moves.Moves().back();
    if (mode_ == ContourMode::Separate) return Report(chain);

    // What closed on its inner side is its content; what closed on its outer side lies beside it.
    chain.holes = (is_outer ? chain.closed_holes : chain.closed_objects).first;
    ContourList siblings = is_outer ? chain.closed_objects : chain.closed_holes;
    siblings.Splice({&chain, &chain});
    if (!arches_.empty()) {
      (is_outer ? arches_.back()->closed_objects : arches_.back()->closed_holes).Splice(siblings);
      return;
    }
    // With no arch left nothing encloses these. `next` is read first, since Report clears it.
    for (const Contour* object = siblings.first; object && !stopped_;) {
      Report(Owned(std::exchange(object, object->next)));
    }
  }

  void Report(OpenChain& chain) {
    chain.next = nullptr;
    stopped_ = visitor_(chain) != 0;
    spare_.push_back(&chain);
    // `spare_` serves as its own work list: the loop starts at the chain just added and appends
    // the contours inside it, then those inside them, until the whole tree is free for reuse.
    for (size_t i = spare_.size() - 1; i < spare_.size(); ++i) {
      for (const Contour* inner = spare_[i]->holes; inner; inner = inner->next) spare_.push_back(&Owned(inner));
    }
  }

  // Whether the sweep had met the chain's other end already, and so now comes out from under it.
  bool LeaveArch(const OpenChain& chain) {
    if (arches_.empty() || arches_.back() != &chain) return false;
    arches_.pop_back();
    return true;
  }

  OpenChain& ChainAt(Edge edge) const { return *(edge.is_start ? head_at_ : tail_at_)[edge.x]; }
  static OpenChain& Owned(const Contour* contour) { return static_cast<OpenChain&>(const_cast<Contour&>(*contour)); }

  OpenChain& NewChain() {
    if (spare_.empty()) return chains_.emplace_back();
    OpenChain& chain = *spare_.back();
    spare_.pop_back();
    chain.moves.Clear();
    chain.signed_area = 0;
    chain.holes = chain.next = nullptr;
    chain.closed_holes = chain.closed_objects = {};
    return chain;
  }

  ContourMode mode_;
  ContourVisitor visitor_;
  // Entries are valid only for edges of the rows being linked; others may name recycled chains.
  std::vector<OpenChain*> head_at_;  // by column
  std::vector<OpenChain*> tail_at_;
  std::vector<OpenChain*> arches_;  // the chains that span the sweep's position, the innermost last
  // A deque, because growing it at the end leaves the pointers to its elements valid.
  std::deque<OpenChain> chains_;
  std::vector<OpenChain*> spare_;
  int closed_count_ = 0;
  bool stopped_ = false;
};

int BuildContours(ConstPixelRows bits, bool black, const RECT& area, ContourMode mode, ContourVisitor visitor) {
  ContourBuilder builder(area.right, mode, visitor);
  // Used in turn, so that reading a row leaves the runs of the row above intact.
  RunReader readers[] = {{area.left, area.right}, {area.left, area.right}};
  std::span<const PixelRun> above;
  for (int y = area.top; y < area.bottom && !builder.Stopped(); ++y) {
    RunReader& reader = readers[y & 1];
    const std::span<const PixelRun> runs = black ? reader.Black(bits[y]) : reader.White(bits[y]);
    builder.LinkRows(std::exchange(above, runs), runs, y);
  }
  builder.LinkRows(above, {}, area.bottom);
  return builder.ClosedCount();
}

}  // namespace

int ImageSegmentContour(const CImage* image, const RECT* area, ContourMode mode, ContourVisitor visitor) {
  const auto locked = LockArea(image, area, {1});
  return locked ? BuildContours(locked->rows, true, locked->rect, mode, visitor) : 0;
}

int ImageSegmentContour(const tagIMAGE* image, bool black, const RECT* area, ContourMode mode, ContourVisitor visitor) {
  const RECT bounds = RectOfSize(image->size);
  const RECT rect = area ? *area : bounds;
  if (IsEmpty(rect) || !Contains(bounds, rect)) {
    SetImgErrorCode(IMG_RECT_ERR);
    return 0;
  }
  return BuildContours({image->pixels, image->bytes_per_line}, black, rect, mode, visitor);
}

}  // namespace velmora
