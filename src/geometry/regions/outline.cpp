/*
 * Turns rectangles into a circuit of corners and a circuit back into rectangles. One way lays a
 * grid through the lines of all sides, marks its crossings and walks along the marks, wiping them;
 * the marks left over then tell of holes and other parts, so the walk has to come first. The other
 * way reduces the circuit to its vertical edges and pairs upward with downward ones. The same
 * edges show which way round a circuit runs and whether a row crosses it twice. Up and down are
 * meant as on screen, with y growing downward.
 */
#include "geometry/regions/outline.h"

#include <map>
#include <optional>

namespace velmora {
namespace {

// A side of a rectangle, by its ends along the line that it lies on.
struct GridEdge {
  bool Covers(int position) const { return from <= position && position <= to; }
  bool EndsAt(int position) const { return from == position || to == position; }

  int from, to;
  int rect;
};

// All the sides that lie on one row or column, sorted by their starts.
struct GridLine {
  // One single edge has to cover both positions. For neighbouring crossings that is enough, as the
  // ends of the edges make grid lines themselves: sides that abut at 10 are passed in two steps,
  // and a gap between sides is covered by none.
  bool Spans(int a, int b) const {
    return std::ranges::any_of(edges, [&](const GridEdge& edge) { return edge.Covers(a) && edge.Covers(b); });
  }

  int position;
  std::vector<GridEdge> edges;
};

// The lines that the tops and bottoms lie on, or the lefts and rights.
std::vector<GridLine> GridLines(std::span<const RECT> rects, bool columns) {
  std::map<int, std::vector<GridEdge>> edges_at;
  for (int i = 0; i < std::ssize(rects); ++i) {
    // Transposed, the left and right sides become top and bottom, so `from` and `to` hold y values
    // for columns.
    const RECT r = columns ? Transposed(rects[i]) : rects[i];
    edges_at[r.top].push_back({r.left, r.right, i});
    edges_at[r.bottom].push_back({r.left, r.right, i});
  }
  std::vector<GridLine> lines;
  for (auto& [position, edges] : edges_at) {
    std::ranges::stable_sort(edges, {}, &GridEdge::from);
    lines.push_back({position, std::move(edges)});
  }
  return lines;
}

// The crossings of the lines that the rectangles' sides lie on. Tracing wipes the crossings that it passes, so the
// corners that remain belong to holes and to other parts.
class SideGrid {
 public:
  explicit SideGrid(std::span<const RECT> rects) : rows_(GridLines(rects, false)), columns_(GridLines(rects, true)) {
    marks_.reserve(rows_.size() * columns_.size());
    for (const GridLine& row : rows_) {
      for (const GridLine& column : columns_) marks_.push_back(Classify(row, column));
    }
  }

  Circuit Trace() {
    Circuit circuit;
    // The marks lie row by row, so this is the leftmost one of the top row, and setting off to the
    // right makes the walk clockwise.
    const auto first = std::ranges::find_if(marks_, [](Mark mark) { return mark != Mark::kNone; });
    if (first == marks_.end()) return circuit;
    const auto index = static_cast<size_t>(first - marks_.begin());
    const POINT start{static_cast<int>(index % columns_.size()), static_cast<int>(index / columns_.size())};

    POINT cell = start;
    std::optional<POINT> heading = POINT{1, 0};
    do {
      if (MarkAt(cell) == Mark::kCorner) circuit.push_back(NodeAt(cell));
      // The start keeps its mark until the end, because CanStep refuses unmarked crossings and the
      // circuit could not close.
      if (cell != start) MarkAt(cell) = Mark::kNone;
      heading = NextHeading(cell, *heading);
    } while (heading && (cell += *heading) != start);
    MarkAt(start) = Mark::kNone;
    return circuit;
  }

  OutlineLosses UntracedCorners(const std::set<int>& traced_part) {
    OutlineLosses losses;
    for (int y = 0; y < std::ssize(rows_); ++y) {
      const std::vector<GridEdge>& edges = rows_[y].edges;
      for (int x = 0; x < std::ssize(columns_); ++x) {
        if (MarkAt({x, y}) != Mark::kCorner) continue;
        const bool on_traced_part = std::ranges::any_of(edges, [&](const GridEdge& edge) {
          return edge.Covers(columns_[x].position) && traced_part.contains(edge.rect);
        });
        (on_traced_part ? losses.hole : losses.other_parts) = true;
      }
    }
    return losses;
  }

 private:
  enum class Mark : uint8_t { kNone, kSide, kCorner };

  // The outline turns where an odd number of rectangles have a corner.
  static Mark Classify(const GridLine& row, const GridLine& column) {
    // Each rectangle with a corner here adds one edge that ends here. For {0, 0, 10, 10} and {10,
    // 0, 20, 10} the count is 1 at (0, 0), a corner, and 2 at (10, 0), where the outline runs
    // straight on.
    const auto corners =
        std::ranges::count_if(row.edges, [&](const GridEdge& edge) { return edge.EndsAt(column.position); });
    if (corners == 1 || corners == 3) return Mark::kCorner;
    const bool on_side = row.Spans(column.position, column.position) || column.Spans(row.position, row.position);
    return on_side ? Mark::kSide : Mark::kNone;
  }

  Mark& MarkAt(POINT cell) { return marks_[cell.y * columns_.size() + cell.x]; }

  OutlineNode NodeAt(POINT cell) const {
    const GridLine& row = rows_[cell.y];
    const int x = columns_[cell.x].position;
    // A kCorner mark means that one or three edges end here, so the search does find one.
    return {x, row.position, std::ranges::find_if(row.edges, [&](const GridEdge& e) { return e.EndsAt(x); })->rect};
  }

  bool CanStep(POINT from, POINT to) {
    if (to.x < 0 || to.y < 0 || to.x >= std::ssize(columns_) || to.y >= std::ssize(rows_)) return false;
    if (MarkAt(to) == Mark::kNone) return false;
    return from.y == to.y ? rows_[from.y].Spans(columns_[from.x].position, columns_[to.x].position)
                          : columns_[from.x].Spans(rows_[from.y].position, rows_[to.y].position);
  }

  // Turning left whenever possible keeps the trace on the outside.
  std::optional<POINT> NextHeading(POINT cell, POINT heading) {
    // From (1, 0) a left turn is (0, -1), which is up. The way back is not tried, so a dead end
    // yields no heading and ends the trace.
    const POINT left_turn{heading.y, -heading.x};
    const POINT right_turn{-heading.y, heading.x};
    for (const POINT step : {left_turn, heading, right_turn}) {
      if (CanStep(cell, cell + step)) return step;
    }
    return std::nullopt;
  }

  std::vector<GridLine> rows_;
  std::vector<GridLine> columns_;
  std::vector<Mark> marks_;
};

// A candidate that meets `found` only at a corner counts, unless it lies above and to the left.
bool Touches(const RECT& found, const RECT& candidate) {
  // The row test is strict on one side only, so the order of the arguments matters: from {10, 10,
  // 20, 20}, {20, 20, 30, 30} is reached but {0, 0, 10, 10} is not.
  const auto beside = [](const RECT& r, const RECT& q) {
    return (q.right == r.left || q.left == r.right) && r.top < q.bottom && r.bottom >= q.top;
  };
  return beside(found, candidate) || beside(Transposed(found), Transposed(candidate));
}

struct VerticalEdge {
  bool SharesRowsWith(const VerticalEdge& other) const { return top < other.bottom && other.top < bottom; }

  int x, top, bottom;
  bool up;
};

std::vector<VerticalEdge> VerticalEdges(const Circuit& circuit) {
  std::vector<VerticalEdge> edges;
  for (size_t i = 0; i < circuit.size(); ++i) {
    const OutlineNode& from = circuit[i];
    const OutlineNode& to = circuit[(i + 1) % circuit.size()];
    if (from.y != to.y) edges.push_back({from.x, std::min(from.y, to.y), std::max(from.y, to.y), to.y < from.y});
  }
  return edges;
}

// Replaces an edge by what lies below and above the rows of `r`.
void CutRows(std::vector<VerticalEdge>& edges, size_t index, const RECT& r) {
  // A copy, since the erasure reuses the slot. The remainders return to the same place with the
  // same x, which keeps the list sorted.
  const VerticalEdge edge = edges[index];
  auto place = edges.erase(edges.begin() + index);
  if (edge.top < r.top) place = edges.insert(place, {edge.x, edge.top, r.top, edge.up});
  if (r.bottom < edge.bottom) edges.insert(place, {edge.x, r.bottom, edge.bottom, edge.up});
}

}  // namespace

Circuit ComputeNodeArray(std::span<const RECT> rects, OutlineLosses& losses) {
  losses = {};
  SideGrid grid(rects);
  Circuit circuit = grid.Trace();
  if (circuit.empty()) return circuit;
  const std::set<int> traced_part = GetOverlappedRects(rects, circuit);
  losses = grid.UntracedCorners(traced_part);
  if (!losses.hole && traced_part.size() < rects.size()) losses.other_parts = true;
  return circuit;
}

std::set<int> GetOverlappedRects(std::span<const RECT> rects, const Circuit& circuit) {
  std::set<int> found;
  for (const OutlineNode& node : circuit) {
    if (node.rect >= 0 && node.rect < std::ssize(rects)) found.insert(node.rect);
  }
  for (std::vector<int> frontier(found.begin(), found.end()); !frontier.empty();) {
    const RECT& r = rects[frontier.back()];
    frontier.pop_back();
    for (int i = 0; i < std::ssize(rects); ++i) {
      // Only a newly found rectangle joins the frontier, so the search ends.
      if (Touches(r, rects[i]) && found.insert(i).second) frontier.push_back(i);
    }
  }
  return found;
}

// Clockwise, the inside lies to the right of each upward edge, as far as the next downward one.
std::vector<RECT> ComputeRectArray(const Circuit& circuit) {
  std::vector<VerticalEdge> edges = VerticalEdges(circuit);
  std::ranges::stable_sort(edges, {}, &VerticalEdge::x);
  std::set<RECT> rects;
  while (!edges.empty()) {
    // The L of {0, 0, 10, 20} and {10, 10, 20, 20} comes back as {0, 0, 10, 10} and {0, 10, 20,
    // 20}: the edge at x = 0 first pairs with the one at x = 10, then its remainder with the one
    // at x = 20.
    const VerticalEdge left = edges.front();
    const auto right = std::ranges::find_if(
        edges, [&](const VerticalEdge& edge) { return edge.x > left.x && !edge.up && edge.SharesRowsWith(left); });
    if (!left.up || right == edges.end()) return {};
    const RECT r{left.x, std::max(left.top, right->top), right->x, std::min(left.bottom, right->bottom)};
    rects.insert(r);
    // The right edge goes first, because cutting the front one can shift the indexes behind it.
    CutRows(edges, right - edges.begin(), r);
    CutRows(edges, 0, r);
  }
  return {rects.begin(), rects.end()};
}

bool RunsAnticlockwise(const Circuit& circuit) {
  const std::vector<VerticalEdge> edges = VerticalEdges(circuit);
  if (edges.empty()) return false;
  const auto [leftmost, rightmost] = std::ranges::minmax(edges, {}, [](const VerticalEdge& edge) {
    // Among edges on one x, the lowest start counts as leftmost and the highest as rightmost. In
    // 64 bits the negation cannot overflow.
    const int64_t start = edge.up ? edge.bottom : edge.top;
    return std::pair(edge.x, -start);
  });
  return rightmost.up && !leftmost.up;
}

bool EnclosesOneRunPerRow(const Circuit& circuit) {
  const std::vector<VerticalEdge> edges = VerticalEdges(circuit);
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      // In a U, the upward edges of both arms share rows, so it fails. Edges that merely meet end
      // to end share none.
      if (edges[i].up == edges[j].up && edges[i].SharesRowsWith(edges[j])) return false;
    }
  }
  return true;
}

}  // namespace velmora
