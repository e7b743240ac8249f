/*
 * Measures how regularly a page's components are laid out, in two independent ways. One folds box
 * edges into sorted positions and looks for a long run of evenly spaced ones. The other collects
 * component boxes into row or touch groups with AddEmbracedBox; ScoreEmbracedObjects then retraces
 * the largest group and rates how uniform its objects are. The groups live in the detector between
 * these calls, and scoring clears them once a group has been chosen.
 */
#include <algorithm>
#include <array>
#include <functional>

#include "geometry/rect.h"
#include "image/contour/contours.h"
#include "imaging/script/detector.h"
#include "imaging/script/layout_groups.h"

namespace velmora {
namespace {

// Edges of small components within this many pixels count as one position.
constexpr int kSamePosition = 20;
constexpr int kFrequentPosition = 15;
constexpr int kFewestPositions = 10;
constexpr int kLongestGap = 150;
// Components whose tops lie this close follow each other in a row.
constexpr int kSameRowTop = 9;
constexpr int kSameLeftEdge = 9;
constexpr int kFewestObjects = 9;
constexpr double kMostSizeVariance = 60.0;

// Not transitive: 100 equals 120 and 120 equals 140, but 100 and 140 differ. How edges fold
// therefore depends on the order in which they arrive.
int CompareKeys(int a, int b) { return std::abs(a - b) <= kSamePosition ? 0 : a - b; }

RECT Grown(const RECT& box, int by) {
  return {std::max<int>(0, box.left - by), std::max<int>(0, box.top - by), box.right + by, box.bottom + by};
}

// Both boxes grow by 2, so outlines less than four pixels apart share an object. The first match
// in the list takes the outline, and the stored box is the union of the ungrown ones.
void EmbraceComponent(const Contour& component, std::vector<EmbracedObject>& objects) {
  const RECT grown = Grown(component.rect, 2);
  auto taker = std::ranges::find_if(
      objects, [&](const EmbracedObject& object) { return IsOverlapRects(grown, Grown(object.box, 2)); });
  if (taker != objects.end()) {
    taker->box = Union(taker->box, component.rect);
    ++taker->members;
  } else {
    objects.push_back({component.rect, 1});
  }
  // The objects inside its holes are outer outlines too.
  for (const Contour* hole = component.holes; hole; hole = hole->next) {
    for (const Contour* inner = hole->holes; inner; inner = inner->next) EmbraceComponent(*inner, objects);
  }
}

// Small pieces join the nearest large object that they touch.
void MergeSmallObjects(std::vector<EmbracedObject>& objects, int size) {
  const auto large = [&](const EmbracedObject& object) {
    return object.box.right - object.box.left >= size && object.box.bottom - object.box.top >= size;
  };
  // A large object with fewer than 3 members is also offered to the others. The first large one in
  // list order that overlaps takes it; after an erase, i stays put because the next object has
  // moved into its place.
  for (size_t i = 0; i < objects.size();) {
    if (large(objects[i]) && objects[i].members >= 3) {
      ++i;
      continue;
    }
    const RECT grown = Grown(objects[i].box, 1);
    bool merged = false;
    for (size_t j = 0; j < objects.size() && !merged; ++j) {
      if (j == i || !large(objects[j]) || !IsOverlapRects(grown, Grown(objects[j].box, 1))) continue;
      objects[j].box = Union(objects[j].box, objects[i].box);
      objects[j].members += objects[i].members;
      merged = true;
    }
    if (merged) {
      objects.erase(objects.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace

// Keeps the list sorted with neighbours more than 20 apart, provided that it was built only here.
// An existing entry is returned unchanged, and count is used only for a new one. The reference is
// valid only until the next insertion.
EdgeCount& FindOrInsert(std::vector<EdgeCount>& edges, int coordinate, int count) {
  int low = 0, high = static_cast<int>(edges.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int compared = CompareKeys(coordinate, edges[middle].coordinate);
    if (compared == 0) return edges[middle];
    if (compared < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return *edges.insert(edges.begin() + low, {coordinate, count});
}

int MeasureGridRegularity(const CLangShapeDetector& detector, const std::vector<EdgeCount>& edges) {
  std::vector<EdgeCount> folded;
  int frequent = 0, sum = 0;
  for (const EdgeCount& edge : edges) {
    if (edge.count < kFrequentPosition) continue;
    ++frequent;
    sum += edge.count;
    // A new entry starts at one less than the edge's count and is then raised to it; an edge that
    // folds into an existing entry adds only 1.
    ++FindOrInsert(folded, edge.coordinate, edge.count - 1).count;
  }
  if (frequent < kFewestPositions || sum / frequent < kFrequentPosition) return 0;

  std::array<int, kLongestGap> gap_counts{};
  for (size_t i = 1; i < folded.size(); ++i) {
    const int gap = folded[i].coordinate - folded[i - 1].coordinate;
    if (gap >= 0 && gap < kLongestGap) ++gap_counts[gap];
  }
  std::vector<int> gaps;
  for (int gap = 1; gap < kLongestGap; ++gap) {
    for (int k = 0; k < gap_counts[gap] && std::ssize(gaps) < kLongestGap; ++k) gaps.push_back(gap);
  }
  // The gaps were pushed in ascending order, so the middle one is the median. Gaps of 40, 40, 42
  // and 80 give 42 and a tolerance of 10, so 32 to 52 passes, and so does 74 to 94, where one
  // position is missing.
  const int median = gaps.empty() ? 0 : gaps[gaps.size() / 2];
  const int tolerance = median / 4;
  const int m = static_cast<int>(folded.size());
  const auto regular = [&](int from, int to) {
    if (to >= m || from < 0) return false;
    const int gap = folded[to].coordinate - folded[from].coordinate;
    return std::abs(gap - median) <= tolerance || std::abs(gap - 2 * median) <= tolerance;
  };
  if (m < 2) return 0;
  int run = regular(0, 1) || regular(1, 2) ? folded[1].count : 0;
  int best = 0;
  for (int j = 2; j < m; ++j) {
    // The gap from j - 2 lets a run survive a stray position in between. Runs add up edge counts,
    // not positions, and out-of-range neighbours simply count as irregular.
    if (!regular(j - 1, j) && !regular(j, j + 1) && !regular(j - 2, j)) {
      best = std::max(best, run);
      run = 0;
    } else {
      run += folded[j].count;
    }
  }
  const int longest = std::max(best, run);
  return longest > detector.components / 4 ? longest : 0;
}

// In row mode a box joins the last group unless its top lies 9 or more pixels below the previous
// component's; a higher one joins too. The previous component is only read here, so the caller has
// to keep it current. Otherwise the first group that touches, or has nearly the same left edge,
// takes the box.
void AddEmbracedBox(CLangShapeDetector& detector, bool rows, const RECT& box) {
  const bool big = box.right - box.left > detector.px30x || box.bottom - box.top > detector.px30y;
  std::vector<ComponentGroup>& groups = detector.groups[rows ? 1 : 0];
  ComponentGroup* taker = nullptr;
  if (rows) {
    if (!groups.empty() && detector.has_previous_component && box.top - detector.previous_component.top < kSameRowTop) {
      taker = &groups.back();
    }
  } else {
    const RECT grown = Grown(box, 1);
    for (ComponentGroup& group : groups) {
      if (IsOverlapRects(grown, group.box) || std::abs(group.box.left - box.left) < kSameLeftEdge) {
        taker = &group;
        break;
      }
    }
  }
  if (taker) {
    taker->box = Union(taker->box, box);
    (big ? taker->big : taker->small) += 1;
  } else {
    groups.push_back({box, big ? 1 : 0, big ? 0 : 1});
  }
}

double ScoreEmbracedObjects(CLangShapeDetector& detector, bool rows, int* objects) {
  std::vector<ComponentGroup>& groups = detector.groups[rows ? 1 : 0];
  const auto size_of = [&](const ComponentGroup& group) {
    return rows ? group.box.right - group.box.left : group.box.bottom - group.box.top;
  };
  const ComponentGroup* chosen = nullptr;
  for (const ComponentGroup& group : groups) {
    if (size_of(group) > 0 && (!chosen || size_of(group) > size_of(*chosen))) chosen = &group;
  }
  *objects = 0;
  if (!chosen) return -1.0;

  std::vector<EmbracedObject> found;
  // Only a group with fewer small boxes than big ones, but more than a third as many, is traced:
  // with 10 big boxes, 4 to 9 small ones. Otherwise found stays empty and the result is -1.
  if (chosen->small < chosen->big && chosen->small > chosen->big / 3) {
    ImageSegmentContour(detector.image, &chosen->box, ContourMode::Tree, [&](const Contour& contour) {
      EmbraceComponent(contour, found);
      return 0;
    });
    MergeSmallObjects(found, detector.px30x);
  }
  // chosen points into this list, so it must not be read after this.
  groups.clear();
  const int n = static_cast<int>(found.size());
  *objects = n;
  if (n <= kFewestObjects) return -1.0;

  int tiny = 0, regular = 0;
  double mean = 0;
  for (const EmbracedObject& object : found) {
    const int w = object.box.right - object.box.left, h = object.box.bottom - object.box.top;
    if (w < 6 && h < 6 && object.members < 3) {
      ++tiny;
    } else if (h <= 4 * w && w <= 4 * h && object.members > 3 && object.members < 21) {
      ++regular;
    }
    mean += rows ? h : w;
  }
  mean /= n;
  double variance = 0;
  for (const EmbracedObject& object : found) {
    const double size = rows ? object.box.bottom - object.box.top : object.box.right - object.box.left;
    variance += (mean - size) * (mean - size);
  }
  variance /= n;
  // With 12 objects, at most 3 may be tiny and at least 7 must be regular. A lower result means
  // more even sizes, and 0 is a valid score, so only a negative value means failure.
  if (tiny >= n / 3) return -1.0;
  return regular > n / 2 && variance < kMostSizeVariance ? variance : -1.0;
}

}  // namespace velmora
