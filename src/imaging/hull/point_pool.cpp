#include "imaging/hull/point_pool.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {
namespace {

// A point counts as on or outside an edge of the extremes' octagon up to this much of a cross product.
constexpr double kOnEdge = 1e-6;

// Each pass of the slow steps removes or moves at least one node, so a pass count beyond this means a cycle.
constexpr size_t kPassesPerNode = 4;

double Cross(const HullPoint& a, const HullPoint& b, const HullPoint& c) {
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// The cross product of b - a and e - a.
double Side(const HullPoint& a, const HullPoint& b, const HullPoint& e) {
  return (b.x - a.x) * (e.y - a.y) - (b.y - a.y) * (e.x - a.x);
}

// The cyclic list of a chain's nodes while it is reduced.
class Cycle {
 public:
  Cycle(PointPool& pool, std::vector<int> nodes) : pool_(pool), nodes_(std::move(nodes)) {}

  size_t Size() const { return nodes_.size(); }
  const HullPoint& At(size_t i) const { return pool_[nodes_[i % nodes_.size()]]; }
  int Node(size_t i) const { return nodes_[i % nodes_.size()]; }
  std::vector<int>& Nodes() { return nodes_; }

  // Frees the node at position i; the nodes after it move up.
  void Remove(size_t i) {
    pool_.Free(nodes_[i]);
    nodes_.erase(nodes_.begin() + static_cast<ptrdiff_t>(i));
  }

  // The eight nodes of least y, greatest x - y, greatest x, greatest x + y, greatest y, least x - y, least x and
  // least x + y; the first one met wins ties.
  std::array<size_t, 8> Extremes() const {
    const std::array<double (*)(const HullPoint&), 8> keys = {
        [](const HullPoint& p) { return -p.y; }, [](const HullPoint& p) { return p.x - p.y; },
        [](const HullPoint& p) { return p.x; },  [](const HullPoint& p) { return p.x + p.y; },
        [](const HullPoint& p) { return p.y; },  [](const HullPoint& p) { return p.y - p.x; },
        [](const HullPoint& p) { return -p.x; }, [](const HullPoint& p) { return -p.x - p.y; }};
    std::array<size_t, 8> extremes = {};
    for (size_t k = 0; k < keys.size(); ++k) {
      for (size_t i = 1; i < nodes_.size(); ++i) {
        if (keys[k](At(i)) > keys[k](At(extremes[k]))) extremes[k] = i;
      }
    }
    return extremes;
  }

  void Relink(int& head) const {
    for (size_t i = 0; i < nodes_.size(); ++i) pool_[nodes_[i]].next = i + 1 < nodes_.size() ? nodes_[i + 1] : -1;
    head = nodes_.empty() ? kNoChain : nodes_.front();
  }

 private:
  PointPool& pool_;
  std::vector<int> nodes_;
};

bool AllOnOneLine(const Cycle& cycle) {
  size_t far = 0;
  for (size_t i = 1; i < cycle.Size(); ++i) {
    if (cycle.At(i).x != cycle.At(0).x || cycle.At(i).y != cycle.At(0).y) far = i;
  }
  if (far == 0) return true;
  for (size_t i = 0; i < cycle.Size(); ++i) {
    if (Side(cycle.At(0), cycle.At(far), cycle.At(i)) != 0) return false;
  }
  return true;
}

// A flat outline keeps the two points farthest apart along its line.
void KeepEnds(Cycle& cycle) {
  const HullPoint origin = cycle.At(0);
  size_t far = 0;
  for (size_t i = 1; i < cycle.Size(); ++i) {
    if (cycle.At(i).x != origin.x || cycle.At(i).y != origin.y) far = i;
  }
  const double dx = cycle.At(far).x - origin.x, dy = cycle.At(far).y - origin.y;
  const auto along = [&](size_t i) { return (cycle.At(i).x - origin.x) * dx + (cycle.At(i).y - origin.y) * dy; };
  size_t least = 0, most = 0;
  for (size_t i = 1; i < cycle.Size(); ++i) {
    if (along(i) < along(least)) least = i;
    if (along(i) > along(most)) most = i;
  }
  const int first = cycle.Node(least), second = cycle.Node(most);
  for (size_t i = cycle.Size(); i-- > 0;) {
    if (cycle.Node(i) != first && (cycle.Node(i) != second || first == second)) cycle.Remove(i);
  }
}

// Drops the middle of every three cyclic neighbours on one line; the repeated end of a closed outline goes too.
void RemoveCollinear(Cycle& cycle) {
  for (size_t i = 0; i < cycle.Size() && cycle.Size() > 2;) {
    if (Cross(cycle.At(i), cycle.At(i + 1), cycle.At(i + 2)) != 0) {
      ++i;
      continue;
    }
    const size_t middle = (i + 1) % cycle.Size();
    cycle.Remove(middle);
    if (middle < i) --i;
  }
}

// Nodes strictly inside the octagon of the extremes cannot be hull corners.
void OctagonFilter(Cycle& cycle) {
  const std::array<size_t, 8> corners = cycle.Extremes();
  std::vector<HullPoint> octagon;
  for (size_t k = 0; k < corners.size(); ++k) octagon.push_back(cycle.At(corners[k]));
  std::vector<size_t> corner_nodes(corners.begin(), corners.end());
  const auto outside = [&](const HullPoint& n) {
    for (size_t k = 0; k < octagon.size(); ++k) {
      const size_t next = (k + 1) % octagon.size();
      if (corner_nodes[k] == corner_nodes[next]) continue;
      const HullPoint& p = octagon[k];
      const HullPoint& q = octagon[next];
      if ((p.y - n.y) * (p.x - q.x) - (p.x - n.x) * (p.y - q.y) <= kOnEdge) return true;
    }
    return false;
  };
  for (size_t i = cycle.Size(); i-- > 0;) {
    if (!outside(cycle.At(i))) cycle.Remove(i);
  }
}

// Moves nodes so that x grows from the leftmost to the rightmost node and falls on the way back. A swap of the last
// node with the first keeps the first one in front.
void MonotoneOrder(Cycle& cycle) {
  const std::array<size_t, 8> extremes = cycle.Extremes();
  const int rightmost = cycle.Node(extremes[2]), leftmost = cycle.Node(extremes[6]);
  std::vector<int>& nodes = cycle.Nodes();
  const size_t size = nodes.size();
  for (size_t pass = 0; pass < kPassesPerNode * size; ++pass) {
    bool swapped = false;
    bool rising = true;
    for (size_t i = 0; i < size; ++i) {
      const size_t next = (i + 1) % size;
      const bool was_rising = rising;
      if (nodes[next] == rightmost) rising = false;
      if (nodes[next] == leftmost) rising = true;
      if (rising != was_rising) continue;
      const double here = cycle.At(i).x, there = cycle.At(next).x;
      if (!(rising ? there < here : here < there)) continue;
      swapped = true;
      if (next == 0) {
        std::rotate(nodes.begin() + 1, nodes.end() - 1, nodes.end());
        break;
      }
      if (i == 0) {
        std::rotate(nodes.begin() + 1, nodes.begin() + 2, nodes.end());
      } else {
        std::swap(nodes[i], nodes[next]);
      }
    }
    if (!swapped) return;
  }
}

// From a node whose turn is not convex, the first node after it at which the outline turns convex again. Returns
// the position (counted from a) that a is to be joined to, or 1 when nothing is to go.
size_t ConvexStop(const Cycle& cycle, size_t a) {
  const HullPoint& start = cycle.At(a);
  const HullPoint& b = cycle.At(a + 1);
  size_t p = 1, e = 2;
  while (e < cycle.Size()) {
    const HullPoint& here = cycle.At(a + e);
    const HullPoint& after = cycle.At(a + e + 1);
    if (Cross(cycle.At(a + p), here, after) > 0) return e;
    if (Side(start, b, here) == 0 && (here.x - start.x) * (b.x - start.x) < 0) return e == 2 ? 1 : p;
    if (Side(start, b, after) > 0) return e;
    p = e++;
  }
  return e - 1;
}

// Cuts away every run of nodes at which the outline does not turn clockwise.
void RemoveConcave(Cycle& cycle) {
  for (size_t pass = 0; pass < kPassesPerNode * cycle.Size() + 1; ++pass) {
    bool removed = false;
    for (size_t a = 0; a < cycle.Size() && cycle.Size() > 3;) {
      if (Cross(cycle.At(a), cycle.At(a + 1), cycle.At(a + 2)) > 0) {
        ++a;
        continue;
      }
      const size_t stop = std::max<size_t>(ConvexStop(cycle, a), 2);
      size_t gone = std::min(stop - 1, cycle.Size() - 3);
      for (; gone > 0; --gone) {
        const size_t at = (a + 1) % cycle.Size();
        cycle.Remove(at);
        if (at < a) --a;
      }
      removed = true;
    }
    if (!removed) return;
  }
}

}  // namespace

int PointPool::Alloc(double x, double y) {
  if (free_ < 0 && !Grow()) return -1;
  const int node = free_;
  free_ = nodes_[static_cast<size_t>(node)].next;
  nodes_[static_cast<size_t>(node)] = {x, y, -1};
  return node;
}

bool PointPool::Grow() {
  const size_t old_size = nodes_.size();
  try {
    nodes_.resize(old_size + static_cast<size_t>(growth_));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = old_size; i < nodes_.size(); ++i)
    nodes_[i].next = i + 1 < nodes_.size() ? static_cast<int>(i + 1) : -1;
  free_ = static_cast<int>(old_size);
  return true;
}

void PointPool::Free(int node) {
  nodes_[static_cast<size_t>(node)].next = free_;
  free_ = node;
}

void PointPool::FreeChain(int head) {
  while (head >= 0) {
    const int next = nodes_[static_cast<size_t>(head)].next;
    Free(head);
    head = next;
  }
}

std::vector<int> PointPool::ChainNodes(int head) const {
  std::vector<int> nodes;
  for (int node = head; node >= 0; node = nodes_[static_cast<size_t>(node)].next) nodes.push_back(node);
  return nodes;
}

int PointPool::NewChain(std::span<const HullPoint> points) {
  int head = kNoChain, tail = kNoChain;
  for (const HullPoint& point : points) {
    const int node = Alloc(point.x, point.y);
    if (node < 0) {
      FreeChain(head);
      return -1;
    }
    (tail < 0 ? head : nodes_[static_cast<size_t>(tail)].next) = node;
    tail = node;
  }
  return head;
}

int BuildChain(PointPool& pool, const OutlineObject& object, std::span<const ChainCode> codes) {
  POINT corner = {object.x, object.y};
  const int head = pool.Alloc(corner.x, corner.y);
  int tail = head;
  for (int i = 0; tail >= 0 && i < object.code_count; ++i) {
    corner = Moved(corner, codes[static_cast<size_t>(object.code_offset + i)]);
    const int node = pool.Alloc(corner.x, corner.y);
    if (node < 0) break;
    pool[tail].next = node;
    tail = node;
  }
  if (tail >= 0 && pool.ChainNodes(head).size() == static_cast<size_t>(object.code_count) + 1) return head;
  if (head >= 0) pool.FreeChain(head);
  return -1;
}

void ChainHull(PointPool& pool, int& head) {
  Cycle cycle(pool, pool.ChainNodes(head));
  if (cycle.Size() > 2 && AllOnOneLine(cycle)) {
    KeepEnds(cycle);
  } else if (cycle.Size() > 2) {
    RemoveCollinear(cycle);
    OctagonFilter(cycle);
    MonotoneOrder(cycle);
    RemoveConcave(cycle);
  }
  cycle.Relink(head);
}

bool Img3dObjectModel(PointPool& pool, std::span<OutlineObject> objects, std::span<const ChainCode> codes) {
  for (OutlineObject& object : objects) {
    object.flags = 0;
    object.chain = BuildChain(pool, object, codes);
    if (object.chain < 0) {
      object.flags |= kNoOutline;
      if (pool.FreeHead() < 0) return false;
    } else {
      ChainHull(pool, object.chain);
    }
  }
  return true;
}

void ConvexHull(std::vector<HullPoint>& points) {
  if (points.empty()) return;
  PointPool pool;
  int head = pool.NewChain(points);
  if (head < 0) throw std::bad_alloc();
  Cycle all(pool, pool.ChainNodes(head));
  const std::array<size_t, 8> extremes = all.Extremes();
  OctagonFilter(all);

  // Sorted by the angle about the middle of the extremes, the points run clockwise on the screen.
  const HullPoint centre = {
      (points[extremes[0]].x + points[extremes[2]].x + points[extremes[4]].x + points[extremes[6]].x) / 4,
      (points[extremes[0]].y + points[extremes[2]].y + points[extremes[4]].y + points[extremes[6]].y) / 4};
  std::vector<HullPoint> kept;
  for (size_t i = 0; i < all.Size(); ++i) kept.push_back(all.At(i));
  const double x0 = kept.front().x - centre.x, y0 = kept.front().y - centre.y;
  const double length0 = std::hypot(x0, y0);
  const auto key = [&](const HullPoint& p) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double length = std::hypot(dx, dy) * length0;
    const double cosine = length > 0 ? (dx * x0 + dy * y0) / length : 1;
    return y0 * dx - x0 * dy >= 0 ? cosine + 1 : -(cosine + 1);
  };
  std::ranges::stable_sort(kept, {}, key);
  const auto top = std::ranges::min_element(
      kept, [](const HullPoint& a, const HullPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::rotate(kept.begin(), top, kept.end());

  PointPool ordered;
  head = ordered.NewChain(kept);
  if (head < 0) throw std::bad_alloc();
  ChainHull(ordered, head);
  points.clear();
  for (const int node : ordered.ChainNodes(head)) points.push_back({ordered[node].x, ordered[node].y, -1});
}

}  // namespace velmora
