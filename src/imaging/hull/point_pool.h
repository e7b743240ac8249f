// Outlines of components as chains of points in one pool, reduced to their convex hulls. Chains are linked by index,
// so the pool may grow while they are live.
#pragma once

#include <span>
#include <vector>

#include "image/contour/chain_code.h"

namespace velmora {

struct HullPoint {
  double x = 0, y = 0;
  int next = -1;  // the next node of the same chain or of the free list; -1 ends either
};

inline constexpr int kNoChain = -1;

class PointPool {
 public:
  static constexpr int kModelGrowth = 4096;  // nodes added at once while outlines are built
  static constexpr int kMergeGrowth = 256;   // nodes added at once while hulls are merged

  explicit PointPool(int growth = kModelGrowth) : growth_(growth) {}

  // A node at (x, y) that ends a chain, or -1 when the pool cannot grow.
  int Alloc(double x, double y);
  void Free(int node);
  void FreeChain(int head);

  HullPoint& operator[](int node) { return nodes_[static_cast<size_t>(node)]; }
  const HullPoint& operator[](int node) const { return nodes_[static_cast<size_t>(node)]; }
  int Capacity() const { return static_cast<int>(nodes_.size()); }
  int FreeHead() const { return free_; }
  void SetGrowth(int growth) { growth_ = growth; }

  // The nodes of a chain from its head, and a chain made anew of points.
  std::vector<int> ChainNodes(int head) const;
  int NewChain(std::span<const HullPoint> points);

 private:
  bool Grow();

  std::vector<HullPoint> nodes_;
  int free_ = -1;
  int growth_;
};

// An object whose outline becomes a chain: its start corner and its moves in a shared code buffer.
struct OutlineObject {
  int x = 0, y = 0;
  int code_offset = 0;
  int code_count = 0;
  int chain = kNoChain;
  int flags = 0;
};

// Both band fits of an object fail when it has no outline chain.
enum OutlineFlag : int {
  kTopFitFailed = 0x80,
  kBottomFitFailed = 0x100,
  kNoOutline = kTopFitFailed | kBottomFitFailed
};

// The chain of corners that the moves visit, the start repeated at the end of a closed outline; -1 when the pool
// runs out.
int BuildChain(PointPool& pool, const OutlineObject& object, std::span<const ChainCode> codes);

// Reduces a chain that runs clockwise on the screen to its convex hull, in place; `head` may change. A chain whose
// points all lie on one line keeps its two ends.
void ChainHull(PointPool& pool, int& head);

// Every object gets the hull of its outline as its chain, or kNoOutline. False when the pool runs out.
bool Img3dObjectModel(PointPool& pool, std::span<OutlineObject> objects, std::span<const ChainCode> codes);

// Replaces points by their convex hull, clockwise on the screen from the topmost point.
void ConvexHull(std::vector<HullPoint>& points);

}  // namespace velmora
