/*
 * Sorts component boxes, as they arrive one at a time, into text lines and into columns kept in
 * the detector. A box that touches an element is merged into it; otherwise it becomes a new
 * element, or starts a new line or column when it lies too far off. Element 0 of each line or
 * column is a summary whose box is the union of the rest. Order is kept through indices, so the
 * vectors may grow, but references into them may not survive an insertion.
 */
#include <algorithm>
#include <cstdlib>

#include "geometry/rect.h"
#include "imaging/script/detector.h"
#include "imaging/script/layout_groups.h"

namespace velmora {
namespace {

constexpr int kStripeShift = 7;
// Lines of this many boxes have a height to compare new boxes against.
constexpr int kMeasuredLine = 10;
// Neighbouring boxes this close are taken as parts of one glyph.
constexpr int kTouchGrowth = 5;

LineBuilder NewLine(const RECT& zone) {
  LineBuilder line;
  line.origin_x = zone.left;
  line.width = Width(zone);
  line.height = Height(zone);
  line.elements.push_back({});
  // Stripes are 128 pixels wide: a zone of 300 gives three, and a negative width still gives one.
  line.buckets.assign((std::max(line.width, 0) >> kStripeShift) + 1, -1);
  return line;
}

void NoteInBucket(std::vector<int>& buckets, int offset, int index) {
  if (buckets.empty()) return;
  int& bucket = buckets[std::clamp(offset >> kStripeShift, 0, static_cast<int>(buckets.size()) - 1)];
  // The stored value is an element index, yet it is compared with the offset: it keeps an early element.
  if (bucket == -1 || offset < bucket) bucket = index;
}

// Links a new element after `previous` (-1: at the head, or at the end of an empty line).
void AddElement(LineBuilder& line, int previous, const RECT& box, int value) {
  const int index = line.NextId();
  LineElement element{box, 0, -1, -1, Height(box), value};
  const bool empty = line.Boxes() == 0;
  if (empty) {
    line.head = line.last = index;
    line.elements[0].box = box;
  } else if (previous == -1) {
    element.next = line.head;
    line.elements[line.head].previous = index;
    line.head = index;
  } else {
    element.previous = previous;
    // The old successor must be copied before the previous element's next is overwritten below, or
    // the rest of the line would be cut off.
    element.next = line.elements[previous].next;
    if (element.next != -1) {
      line.elements[element.next].previous = index;
    } else {
      line.last = index;
    }
    line.elements[previous].next = index;
  }
  line.elements.push_back(element);
  line.elements[0].previous = line.last;
  line.heights.push_back(Height(box));
  line.widths.push_back(Width(box));
  line.height_sum += Height(box);
  line.width_sum += Width(box);
  line.value_sum += value;
  NoteInBucket(line.buckets, box.left - line.origin_x, index);
}

// Compares the last two lines. b wins when it overlaps the box by over a quarter of the box's
// height more than a does, provided that a overlaps it too: for a box 40 high, 25 against 10 picks
// b. Closer cases go by the shared area, then by the nearer left edge, with b taking a tie.
LineBuilder& ChooseLineForBox(CLangShapeDetector& detector, const RECT& box) {
  LineBuilder& a = detector.lines.back();
  if (detector.lines.size() < 2) return a;
  LineBuilder& b = detector.lines[detector.lines.size() - 2];
  const RECT &line_a = a.elements[0].box, &line_b = b.elements[0].box;
  const int overlap_a = OverlapHeight(box, line_a), overlap_b = OverlapHeight(box, line_b);
  const int q = Height(box) / 4;
  if (overlap_a >= 1 && overlap_b > overlap_a + q) return b;
  if (overlap_a > overlap_b + q) return a;
  const int64_t area_a = Area(Intersection(box, line_a)), area_b = Area(Intersection(box, line_b));
  if (area_a != area_b) return area_a > area_b ? a : b;
  return std::abs(box.left - line_a.left) < std::abs(box.left - line_b.left) ? a : b;
}

// The bucket is a hint for where to begin. From there the walk goes back to an element left of the
// box, then up to two further, since an earlier neighbour may touch it as well. 0 is the summary
// and -1 an empty bucket; both lead to the head.
int StartElement(const LineBuilder& line, const RECT& box) {
  const int stripe =
      std::clamp((box.left - line.origin_x) >> kStripeShift, 0, static_cast<int>(line.buckets.size()) - 1);
  int element = line.buckets.empty() ? -1 : line.buckets[stripe];
  if (element <= 0) return line.head;
  while (element != -1 && line.elements[element].box.left >= box.left) element = line.elements[element].previous;
  for (int back = 0; back < 2 && element != -1; ++back) element = line.elements[element].previous;
  return element == -1 ? line.head : element;
}

RECT GrownRightAndDown(const CLangShapeDetector& detector, const RECT& box) {
  return {std::max<int>(0, box.left), std::max<int>(0, box.top),
          std::min<int>(detector.page_width, box.right + kTouchGrowth),
          std::min<int>(detector.page_height, box.bottom + kTouchGrowth)};
}

}  // namespace

void AddToLineBuilder(CLangShapeDetector& detector, const RECT& box, int value) {
  if (detector.lines.empty()) {
    detector.lines.push_back(NewLine(detector.zone_box));
    AddElement(detector.lines.back(), -1, box, value);
    return;
  }
  LineBuilder* line = &ChooseLineForBox(detector, box);
  const double mean_height = line->NextId() >= kMeasuredLine ? line->height_sum / (line->NextId() - 1) : 0;
  const bool measured = line->Boxes() >= kMeasuredLine;
  RECT& line_box = line->elements[0].box;

  bool predecessor_set = false;
  int predecessor = -1;
  for (int e = StartElement(*line, box); e != -1;) {
    LineElement& element = line->elements[e];
    if (box.left >= element.box.left) {
      predecessor = e;
      predecessor_set = true;
    } else if (e == line->head) {
      predecessor = -1;
      predecessor_set = true;
    }
    // In a measured line, a box that touches an element is still refused if it reaches more than
    // half a mean height below the line: with the bottom at 100 and a mean of 20, 110 is the
    // limit. Otherwise the row below could be drawn into this line.
    if (IsOverlapRects(GrownRightAndDown(detector, element.box), box) &&
        (!measured || line_box.bottom + mean_height / 2 >= box.bottom)) {
      element.box = Union(element.box, box);
      ++element.parts;
      line_box = Union(line_box, box);
      return;
    }
    if (box.right < element.box.left || e == line->last) break;
    e = element.next;
  }
  if (!predecessor_set) return;

  const LineElement& reference = line->elements[predecessor == -1 ? line->head : predecessor];
  double reference_bottom = reference.box.bottom;
  // Between two elements the mean of their bottoms is the reference: 100 and 110 give 105, and
  // with a mean height of 20 a box whose top is below 110 opens a new line.
  if (predecessor != -1 && reference.next != -1) {
    reference_bottom = (reference.box.bottom + line->elements[reference.next].box.bottom) / 2.0;
  }
  if (box.top > reference_bottom + mean_height / 4 || (measured && box.bottom > line_box.bottom + mean_height / 2)) {
    const LineElement& head = line->elements[line->head];
    const LineElement& last = line->elements[line->last];
    // Stored before the push_back, which may move the lines and leave line, head and last
    // dangling.
    line->slope = static_cast<double>(last.box.top - head.box.top) / (last.box.right - head.box.left);
    detector.lines.push_back(NewLine(detector.zone_box));
    AddElement(detector.lines.back(), -1, box, value);
    return;
  }
  AddElement(*line, line->Boxes() == 0 ? -1 : predecessor, box, value);
  // line_box cannot be used here, as AddElement may have moved the elements.
  line->elements[0].box = Union(line->elements[0].box, box);
}

namespace {

// Node 0 closes the list of columns: its previous is the last column, whose next leads back to it.
constexpr int kSentinel = 0;

Column NewColumn(const RECT& box, int value) {
  const LineElement element{box, 0, -1, -1, Height(box), value};
  return {{element, element}};
}

// Links a new column before `before` (the sentinel: at the end).
int InsertColumn(CLangShapeDetector& detector, const RECT& box, int before, int value) {
  LineSet& set = detector.columns;
  if (set.nodes.empty()) {
    set.nodes.push_back({});
    set.head = kSentinel;
  }
  const int index = static_cast<int>(set.nodes.size());
  LineSet::Node node{NewColumn(box, value), -1, -1};
  const int previous = set.nodes[before].previous;
  node.previous = previous;
  node.next = before;
  set.nodes.push_back(std::move(node));
  set.nodes[before].previous = index;
  if (previous != -1) {
    set.nodes[previous].next = index;
  }
  if (before == set.head) set.head = index;
  set.height_sum += 2.0 * Height(box);
  NoteInBucket(set.buckets, box.left, index);
  return index;
}

const RECT& ColumnBox(const LineSet& set, int node) { return set.nodes[node].column.elements[0].box; }

}  // namespace

void ClearLineSet(CLangShapeDetector& detector) {
  detector.columns.nodes.clear();
  detector.columns.head = -1;
  detector.columns.height_sum = 0;
  // Unlike those of the lines, these stripes are counted from the left edge of the page.
  detector.columns.buckets.assign((std::max(detector.page_width, 0) >> kStripeShift) + 1, -1);
}

void AddToColumnBuilder(CLangShapeDetector& detector, const RECT& box, int value) {
  LineSet& set = detector.columns;
  const int tolerance = detector.px30x;
  if (set.nodes.empty()) {
    InsertColumn(detector, box, kSentinel, value);
    return;
  }
  const int stripe = std::clamp(box.left >> kStripeShift, 0, static_cast<int>(set.buckets.size()) - 1);
  int start = set.buckets.empty() ? -1 : set.buckets[stripe];
  if (start <= 0 || start >= std::ssize(set.nodes)) {
    start = set.head;
  } else {
    while (start != -1 && start != kSentinel && ColumnBox(set, start).left >= box.left) {
      start = start == set.head ? -1 : set.nodes[start].previous;
    }
    if (start == -1) start = set.head;
  }

  // Of the start column and the next two, the one sharing most width with the box is taken. If
  // none does, the search runs on to the first column whose right edge plus the tolerance passes
  // the box's left edge; failing that, the box opens a column at the end.
  int candidate = start, best = 0;
  if (start != kSentinel) {
    best = std::max(0, OverlapWidth(box, ColumnBox(set, start)));
    int next = set.nodes[start].next;
    for (int k = 0; k < 2 && next != -1 && next != kSentinel; ++k, next = set.nodes[next].next) {
      const int overlap = OverlapWidth(box, ColumnBox(set, next));
      if (overlap > best) {
        best = overlap;
        candidate = next;
      }
    }
  }
  if (best == 0) {
    candidate = start;
    while (candidate != kSentinel && candidate != -1 && !(box.left < ColumnBox(set, candidate).right + tolerance)) {
      candidate = set.nodes[candidate].next;
    }
    if (candidate == kSentinel || candidate == -1) {
      InsertColumn(detector, box, kSentinel, value);
      return;
    }
  }
  if (box.right + tolerance < ColumnBox(set, candidate).left) {
    InsertColumn(detector, box, candidate, value);
    return;
  }

  std::vector<LineElement>& members = set.nodes[candidate].column.elements;
  int widest = 0;
  for (size_t i = 1; i < members.size(); ++i) {
    LineElement& member = members[i];
    // Widened sideways but not in height, so parts side by side merge while a box further down
    // stays separate.
    const RECT widened = {std::max<int>(0, member.box.left - kTouchGrowth), member.box.top,
                          std::min<int>(detector.page_width, member.box.right + kTouchGrowth), member.box.bottom};
    if (IsOverlapRects(widened, box)) {
      member.box = Union(member.box, box);
      ++member.parts;
      member.height = Height(member.box);
      members[0].box = Union(members[0].box, box);
      return;
    }
    widest = std::max(widest, OverlapWidth(member.box, box));
  }
  // Sharing more than half of its width with one member makes the box a further member. Members
  // stand in order of arrival and are not linked.
  if (widest > Width(box) / 2) {
    members.push_back({box, 0, -1, -1, Height(box), value});
    members[0].box = Union(members[0].box, box);
    members[0].height += Height(box);
    return;
  }
  // The box gets a new column only if it lies fully to one side of this one; with a partial
  // overlap it is not added. InsertColumn may move the nodes, so column must not be read after the
  // call.
  const RECT& column = members[0].box;
  if (box.right < column.left) {
    InsertColumn(detector, box, candidate, value);
  } else if (box.left > column.right) {
    InsertColumn(detector, box, set.nodes[candidate].next == -1 ? kSentinel : set.nodes[candidate].next, value);
  }
}

}  // namespace velmora
