/*
 * Cuts each row into runs of equal value and links them to the row above, which gives numbered
 * regions and the outlines that bound them. Regions or outlines that turn out to be one are united
 * in disjoint sets. Only the latest row's runs are kept for linking, so rows must come from top to
 * bottom. After the last row the regions become a tree of areas and holes, which is reported from
 * the outside in.
 */
#include "image/components/color_areas.h"

#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"

namespace velmora {
namespace {

constexpr int kNone = -1;

// Sets of numbers, each known by its smallest.
class DisjointSets {
 public:
  int Add() { return parents_.emplace_back(static_cast<int>(parents_.size())); }

  int Find(int member) {
    while (parents_[member] != member) member = parents_[member] = parents_[parents_[member]];
    return member;
  }

  // The larger root hangs under the smaller, so a set's root stays its smallest number. BuildTree
  // relies on this: the root of a region is the part with the earliest first pixel.
  void Unite(int a, int b) {
    const int first = Find(a);
    const int second = Find(b);
    parents_[std::max(first, second)] = std::min(first, second);
  }

 private:
  std::vector<int> parents_;
};

struct ValueRun : PixelRun {
  int value;
  int region = kNone;
  int left_outline = kNone;  // the outlines of its region that run along its two ends
  int right_outline = kNone;
};

struct TreeNode {
  ColorArea area;
  int parent = kNone;
  int first_child = kNone;
  int last_child = kNone;
  int next_sibling = kNone;
};

// Along with the regions, the scan tells their outlines apart. An area's place in the tree then follows from the
// outline just left of its first pixel: it lies beside that region if this is its outer outline, and else in that hole
// of it.
class AreaScanner {
 public:
  void AddRow(std::vector<ValueRun>& runs, int y) {
    // The whole row is linked before any region starts, since a later run can still change the
    // right outline of an earlier one, which a new region records.
    LinkToRowAbove(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
      ValueRun& run = runs[i];
      if (run.region == kNone) StartRegion(run, y, i > 0 ? runs[i - 1].right_outline : kNone);
      ColorArea& area = regions_[run.region].area;
      area.box = BoundingBox(area.box, {run.start, y, run.end, y});
      area.count += run.Length();
    }
    // The caller gets back the runs of an older row and has to clear them.
    above_.swap(runs);
  }

  // Node 0 is the root.
  std::vector<TreeNode> BuildTree(int bottom) {
    // An empty row below the rectangle closes the outlines of the runs that reach its bottom.
    std::vector<ValueRun> no_runs;
    AddRow(no_runs, bottom);
    MergeRegions();
    std::vector<TreeNode> tree(1);
    std::vector<int> hole_nodes(outline_regions_.size(), kNone);
    for (int i = 0; i < std::ssize(regions_); ++i) {
      if (region_sets_.Find(i) != i) continue;
      Region& region = regions_[i];
      if (region.area.box.bottom == bottom - 1) region.area.box.bottom = bottom;
      // The region to the left has an earlier first pixel and so a smaller number: its node exists
      // by now.
      const int parent = FindParent(region, tree, hole_nodes);
      tree[parent].area.box = BoundingBox(tree[parent].area.box, region.area.box);
      tree[parent].area.count += region.area.count;
      region.node = AddNode(tree, parent, region.area);
    }
    return tree;
  }

 private:
  struct Region {
    ColorArea area;
    int outer_outline;
    int outline_on_left;
    int node = kNone;
  };

  int NewOutline(int region) {
    outline_regions_.push_back(region);
    return outline_sets_.Add();
  }

  void StartRegion(ValueRun& run, int y, int outline_on_left) {
    run.region = region_sets_.Add();
    run.left_outline = run.right_outline = NewOutline(run.region);
    regions_.push_back({{{run.start, y, run.end, y}, {run.start, y}, run.value, 0}, run.left_outline, outline_on_left});
  }

  // Links runs of equal value that share a column; touching at a corner is not enough.
  // `first_below` stays on a run that reaches past `upper`, as the next upper run may touch it
  // too.
  void LinkToRowAbove(std::vector<ValueRun>& runs) {
    size_t first_below = 0;
    for (const ValueRun& upper : above_) {
      while (first_below < runs.size() && runs[first_below].end <= upper.start) ++first_below;
      ValueRun* previous = nullptr;
      for (size_t i = first_below; i < runs.size() && runs[i].start < upper.end; ++i) {
        if (runs[i].value == upper.value) Link(upper, runs[i], std::exchange(previous, &runs[i]));
      }
      // Nothing of this value continues below the run, so the outlines at its two ends meet under
      // it.
      if (!previous) outline_sets_.Unite(upper.left_outline, upper.right_outline);
    }
  }

  // `previous` is the run before `run` that also hangs from `upper`, if any.
  void Link(const ValueRun& upper, ValueRun& run, ValueRun* previous) {
    // The run already hangs from an earlier upper run, so the gap between the two closes here, and
    // the outlines on its two sides are one.
    if (run.region != kNone) {
      region_sets_.Unite(run.region, upper.region);
      outline_sets_.Unite(run.right_outline, upper.left_outline);
    } else {
      run.region = upper.region;
      run.left_outline = upper.left_outline;
      // The upper run forks, and the gap gets an outline of its own. In a ring of 3 by 3 pixels
      // the middle row gives it outline 1, beside the outer outline 0. If the branches never meet
      // again, the two are united when a branch ends.
      if (previous) run.left_outline = previous->right_outline = NewOutline(run.region);
    }
    run.right_outline = upper.right_outline;
  }

  void MergeRegions() {
    for (int i = 0; i < std::ssize(regions_); ++i) {
      const int first = region_sets_.Find(i);
      if (first == i) continue;
      ColorArea& whole = regions_[first].area;
      whole.box = BoundingBox(whole.box, regions_[i].area.box);
      whole.count += regions_[i].area.count;
    }
  }

  int FindParent(const Region& region, std::vector<TreeNode>& tree, std::vector<int>& hole_nodes) {
    // A region whose first pixel is at the left edge of the rectangle cannot lie in a hole.
    if (region.outline_on_left == kNone) return 0;
    const int outline = outline_sets_.Find(region.outline_on_left);
    const Region& neighbour = regions_[region_sets_.Find(outline_regions_[outline])];
    if (outline == outline_sets_.Find(neighbour.outer_outline)) return tree[neighbour.node].parent;
    int& hole = hole_nodes[outline];
    // Made for the first area found in the hole; the count starts at 0 because BuildTree then adds
    // that area's pixels.
    if (hole == kNone) hole = AddNode(tree, neighbour.node, {region.area.box, region.area.start, ColorArea::kHole, 0});
    return hole;
  }

  static int AddNode(std::vector<TreeNode>& tree, int parent, const ColorArea& area) {
    const int node = static_cast<int>(tree.size());
    tree.push_back({area, parent});
    const int elder = std::exchange(tree[parent].last_child, node);
    (elder == kNone ? tree[parent].first_child : tree[elder].next_sibling) = node;
    return node;
  }

  std::vector<ValueRun> above_;
  std::vector<Region> regions_;  // in the raster order of their first pixels
  DisjointSets region_sets_;
  std::vector<int> outline_regions_;
  DisjointSets outline_sets_;
};

void CutByValue(const uint8_t* row, int from, int to, std::vector<ValueRun>& runs) {
  for (int start = from, end = from; start < to; start = end) {
    while (end < to && row[end] == row[start]) ++end;
    runs.push_back({{start, end}, row[start]});
  }
}

std::vector<TreeNode> ScanAreas(const LockedArea& image, const std::optional<LockedArea>& mask) {
  const RECT& rect = image.rect;
  AreaScanner scanner;
  RunReader mask_reader(rect.left, rect.right);
  std::vector<ValueRun> runs;
  for (int y = rect.top; y < rect.bottom; ++y) {
    runs.clear();
    int x = rect.left;
    // With columns 0 to 10 and the mask set from 3 up to 5, this cuts 0 to 3 by value, adds 3 to 5
    // as masked, and leaves 5 to 10 to the call after the loop.
    for (const PixelRun masked : mask ? mask_reader.Black(mask->rows[y]) : std::span<const PixelRun>()) {
      CutByValue(image.rows[y], std::exchange(x, masked.end), masked.start, runs);
      runs.push_back({masked, ColorArea::kMasked});
    }
    CutByValue(image.rows[y], x, rect.right, runs);
    scanner.AddRow(runs, y);
  }
  return scanner.BuildTree(rect.bottom);
}

bool ReportTree(const std::vector<TreeNode>& tree, void* root, ColorAreaVisitor visitor) {
  std::vector<std::pair<int, void*>> pending = {{tree[0].first_child, root}};
  while (!pending.empty()) {
    const auto [node, parent] = pending.back();
    pending.pop_back();
    if (node == kNone) continue;
    void* child = nullptr;
    if (!visitor(tree[node].area, parent, child)) return false;
    // The sibling is pushed before the child, so all that lies inside an area is reported before
    // the next area beside it.
    pending.emplace_back(tree[node].next_sibling, parent);
    if (child) pending.emplace_back(tree[node].first_child, child);
  }
  return true;
}

}  // namespace

bool ImageSegmentColor(const CImage* image, const RECT* rect, void* root, ColorAreaVisitor visitor,
                       const CImage* mask) {
  const auto locked = LockArea(image, rect, {8});
  if (!locked) return false;
  const auto masked = mask ? LockArea(mask, &locked->rect, {1}) : std::nullopt;
  return (masked || !mask) && ReportTree(ScanAreas(*locked, masked), root, visitor);
}

bool ImageSegmentColor(const PIXELS* pixels, const RECT* rect, void* root, ColorAreaVisitor visitor,
                       const PIXELS* mask) {
  const CImage image(pixels);
  if (!mask) return ImageSegmentColor(&image, rect, root, visitor, nullptr);
  const CImage mask_image(mask);
  return ImageSegmentColor(&image, rect, root, visitor, &mask_image);
}

}  // namespace velmora
