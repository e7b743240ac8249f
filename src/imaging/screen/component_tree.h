// The areas of equal value in an 8-bit image, as a tree of what encloses what.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/components/color_areas.h"
#include "image/contour/chain_code.h"
#include "image/image.h"

namespace velmora::screen {

struct ScreenComponent : ColorArea {
  bool IsHole() const { return value == kHole; }
  // Whether it fills its box, together with all that it encloses.
  bool FillsBox() const { return static_cast<double>(total) > 0.95 * static_cast<double>(Area(box)); }

  int64_t total = 0;  // the pixels of the subtree
  ScreenComponent* parent = nullptr;
  std::vector<ScreenComponent*> children;
  std::vector<ChainCode> contour;
};

class ComponentTree {
 public:
  // Throws a RECERR.
  explicit ComponentTree(ImagePtr image);

  const CImage& Image() const { return *image_; }
  // All nodes below the root, each after its parent.
  std::deque<ScreenComponent>& Nodes() { return nodes_; }

  // Visits the nodes below `top` (null: the root) in pre-order; `visit` answers whether to go on to a node's children.
  void Walk(ScreenComponent* top, FunctionRef<bool(ScreenComponent&)> visit);

  // From the node's first pixel; empty for an outline that is too long to be of interest.
  std::span<const ChainCode> Contour(ScreenComponent& node);

  // The node's box with its last row, which the segmentation leaves out.
  RECT FullBox(const ScreenComponent& node) const {
    return {node.box.left, node.box.top, node.box.right, std::min(node.box.bottom + 1, image_->Height())};
  }

 private:
  ImagePtr image_;
  ImageLock reading_;
  ScreenComponent root_ = {};
  std::deque<ScreenComponent> nodes_;
  std::vector<ChainCode> chain_;
};

}  // namespace velmora::screen
