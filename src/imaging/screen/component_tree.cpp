/*
 * Builds a tree of nested colour areas once, at construction, and then serves it to callers. Walk
 * hands out the nodes in pre-order, and Contour traces an outline when first asked and keeps it in
 * the node. Nodes point at each other and at the root inside the object.
 */
#include "imaging/screen/component_tree.h"

#include "image/contour/object_at.h"

namespace velmora::screen {
namespace {

constexpr size_t kLongestContour = 16384;

}  // namespace

ComponentTree::ComponentTree(ImagePtr image)
    : image_(std::move(image)), reading_(ImageReadLock(*image_)), chain_(kLongestContour) {
  root_.box = image_->Bounds();
  const auto add = [this](const ColorArea& area, void* parent, void*& child) {
    // A deque leaves earlier nodes in place as it grows, so these pointers stay valid.
    ScreenComponent& node = nodes_.emplace_back();
    static_cast<ColorArea&>(node) = area;
    node.total = node.IsHole() ? 0 : area.count;
    node.parent = static_cast<ScreenComponent*>(parent);
    node.parent->children.push_back(&node);
    child = &node;
    return true;
  };
  if (!ImageSegmentColor(image_.get(), nullptr, &root_, add, nullptr)) throw GetImgErrorCode();
  // Backwards, each total is complete before it goes to the parent: 4 pixels in the hole of a
  // 10-pixel area make 14.
  for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) node->parent->total += node->total;
}

void ComponentTree::Walk(ScreenComponent* top, FunctionRef<bool(ScreenComponent&)> visit) {
  const std::vector<ScreenComponent*>& first = top ? top->children : root_.children;
  std::vector<ScreenComponent*> pending(first.rbegin(), first.rend());
  while (!pending.empty()) {
    ScreenComponent& node = *pending.back();
    pending.pop_back();
    // The children are read after the visit, so a visitor may prune them.
    if (visit(node)) pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
  }
}

std::span<const ChainCode> ComponentTree::Contour(ScreenComponent& node) {
  if (node.contour.empty()) {
    const int value = node.IsHole() ? kValueOnTheLeft : node.value;
    const int length = ImageConturC(image_.get(), value, node.start, chain_, nullptr, nullptr);
    // A negative length gives an empty outline, which is traced again at the next call.
    node.contour.assign(chain_.begin(), chain_.begin() + std::max(length, 0));
  }
  return node.contour;
}

}  // namespace velmora::screen
