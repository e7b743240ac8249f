/*
 * Finds the ink that one edge of a zone runs through and sorts it into what belongs to the zone,
 * what does not and what stays open. CrossingComponents traces the black runs on the edge to the
 * boxes of their connected components, and a filter drops frames, rules and what mainly crosses a
 * neighbouring edge. EdgeSorter judges the rest by overlap and, at the top and bottom, by the
 * neighbour on the left. It also averages the components it has decided, so the open ones are
 * settled in a second pass, when the averages are complete.
 */
#include "layout/fit/edge_components.h"

#include <algorithm>
#include <optional>

#include "core/tunables/tunable.h"
#include "image/contour/kontur.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"

namespace velmora {
namespace {

// The share of a component that must lie outside a zone for it not to count as mostly inside.
DOUBLE_THRESHOLD thr_hangdown("_thr_hangdown", 0.5);

enum class Belonging { kUnknown, kInside, kOutside };

// Both callers pass a pixel they have just found black, which is where the tracing of the contour
// starts.
RECT ComponentAt(const CImage& image, POINT pixel) {
  RECT box{};
  Kontur1l(RowsOf(image), pixel.x, pixel.y, image.Bounds(), box);
  return box;
}

// The components of the runs along the edge, each once; none when the line before the edge is white.
std::vector<RECT> CrossingComponents(const CImage& image, const RECT& zone, const FitSide& side) {
  const RECT area = Intersection(zone, image.Bounds());
  const int edge = zone.*side.edge;
  std::vector<RECT> boxes;
  // The edge line and the one before it are both read below. In an image 100 rows high, a top or
  // bottom edge from 1 to 98 passes.
  if (IsEmpty(area) || edge < 1 || edge + 1 >= side.Across(image.Bounds())) return boxes;

  std::vector<PixelRun> runs = AllocRuns(std::max(Width(area), Height(area)));
  const auto read = [&](int line) {
    return side.horizontal ? GetRuns(image.Row(line), runs.data(), static_cast<int>(runs.size()), area.left, area.right)
                           : GetColumnRuns(image.Row(0), line, image.Stride(), runs.data(), area.top, area.bottom);
  };
  // Both reads share one buffer. Of the first read just the count matters, so the second may
  // overwrite its runs.
  if (read(edge - 1) == 0) return boxes;
  for (const PixelRun& run : std::span(runs.data(), read(edge))) {
    const RECT box = ComponentAt(image, side.horizontal ? POINT{run.start, edge} : POINT{edge, run.start});
    // A letter that crosses the edge in two runs is traced twice and gives the same box, so an
    // equal left and top corner counts as the same component.
    const auto is_same = [&](const RECT& known) { return known.left == box.left && known.top == box.top; };
    if (std::ranges::none_of(boxes, is_same)) boxes.push_back(box);
  }
  return boxes;
}

// Searches the rows of the box from the top, each leftwards from the box to the zone's left edge.
// The seed is thus the nearest ink in the first row that has some, which need not be the nearest
// of all the rows.
std::optional<POINT> FindLeftNeighbourSeed(const CImage& image, const RECT& box, const RECT& zone) {
  if (box.left < 2 || box.left - 1 <= zone.left) return std::nullopt;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left - 1; x >= std::max(zone.left, 0); --x) {
      if (IsBitSet(image.Row(y), x)) return POINT{x, y};
    }
  }
  return std::nullopt;
}

// Allows 1.2 black runs per row on average: a box 10 rows high passes with 12 runs and fails with
// 13. Ink of other components within the box counts too.
bool IsSingleStroke(const CImage& image, const RECT& box) {
  RunReader reader(box.left, box.right);
  size_t runs = 0;
  for (int y = box.top; y < box.bottom; ++y) runs += reader.Black(image.Row(y)).size();
  return static_cast<double>(runs) <= 1.2 * Height(box);
}

// A small stroke beside a larger neighbour, such as a comma, goes where that neighbour goes.
Belonging ClassifyHangingComponent(const CImage& image, const RECT& box, const RECT& zone) {
  const std::optional<POINT> seed = FindLeftNeighbourSeed(image, box, zone);
  if (!seed) return Belonging::kUnknown;
  const RECT neighbour = ComponentAt(image, *seed);
  // For a neighbour 20 wide and 30 high, the gap must be under 30 pixels and the box at most 20
  // high, with a third of its height level with the neighbour.
  const bool hangs = Width(neighbour) * 1.5 > box.left - neighbour.right &&
                     OverlapHeight(box, neighbour) >= Height(box) / 3 && Height(box) <= 2 * Height(neighbour) / 3;
  if (!hangs || !IsSingleStroke(image, box)) return Belonging::kUnknown;
  // A neighbour smaller than the zone both ways is judged by its height inside: one 30 high needs
  // 20 rows in the zone to count as inside.
  if (Height(neighbour) < Height(zone) && Width(neighbour) < Width(zone)) {
    return OverlapHeight(zone, neighbour) < 2 * Height(neighbour) / 3 ? Belonging::kOutside : Belonging::kInside;
  }
  // The neighbour is a rule, or text that touches one.
  const int small = image.GetResolution().cx / 15;
  const bool is_comma = Height(box) < small && Width(box) < small && box.bottom > zone.bottom;
  return is_comma ? Belonging::kInside : Belonging::kUnknown;
}

// Something that mainly crosses one of the edges beside this one.
bool BelongsToOtherEdge(RECT box, RECT zone, const FitSide& side) {
  // Swapping the axes lets the test below, written for a top or bottom edge, serve the left and
  // right edges too.
  if (!side.horizontal) {
    box = Transposed(box);
    zone = Transposed(zone);
  }
  return (box.left < zone.left || box.right > zone.right) && OverlapWidth(box, zone) < OverlapHeight(box, zone);
}

// A piece of a rule, or a speck, that only grazes the left or right edge.
bool GrazesSide(const RECT& box, const RECT& zone) {
  // Boxes that reach 10 pixels or more into the zone from both sides are let through. The others
  // are dropped if they are thin and upright, tiny, or taller than a third of the zone.
  constexpr int kBorder = 10, kSpeck = 6;
  if (box.right >= zone.left + kBorder && box.left <= zone.right - kBorder) return false;
  return Height(box) > 5 * Width(box) || std::max(Width(box), Height(box)) < kSpeck || Height(box) > Height(zone) / 3;
}

bool IsFrameOrRule(const RECT& box, const RECT& zone) {
  return static_cast<double>(Area(box)) >= Width(zone) * (Height(zone) * 0.8) || GrazesSide(box, zone) ||
         GrazesSide(Transposed(box), Transposed(zone));
}

// The mean top and bottom of the components of one text line.
class LineBand {
 public:
  void Add(const RECT& box) { ++count_, tops_ += box.top, bottoms_ += box.bottom; }
  // Whether both edges agree within that part of the line's height.
  bool Matches(const RECT& box, int parts) const {
    // An empty band matches nothing, which also keeps the division below from a zero count.
    if (count_ == 0) return false;
    const int64_t top = tops_ / count_, bottom = bottoms_ / count_;
    // With a mean top of 100 and bottom of 140, 4 parts allow either edge to be off by 10 pixels,
    // and 2 parts by 20.
    return std::max(std::abs(box.top - top), std::abs(box.bottom - bottom)) <= (bottom - top) / parts;
  }

 private:
  int64_t count_ = 0, tops_ = 0, bottoms_ = 0;
};

// Serves a single edge, since its bands build up with each call of Classify; Settle has to wait
// until the last of these. It holds references, so the image, zone and side must outlive it.
class EdgeSorter {
 public:
  EdgeSorter(const CImage& image, const RECT& zone, const FitSide& side) : image_(image), zone_(zone), side_(side) {}

  Belonging Classify(const RECT& box) {
    const double area = static_cast<double>(Area(box)), overlap = static_cast<double>(Area(Intersection(box, zone_)));
    const bool elongated = Width(box) > 6 * Height(box) || Height(box) > 6 * Width(box);
    const bool tall_rule = elongated && Height(box) > Height(zone_) * 1.1;
    const bool flat_rule = elongated && Height(box) < Width(box) && side_.Across(box) < Height(zone_) / 5;
    const Belonging hanging = side_.horizontal ? ClassifyHangingComponent(image_, box, zone_) : Belonging::kUnknown;

    // At a threshold of 0.5 only a component exactly half inside passes both tests undecided. At
    // 0.3, shares from 0.3 to 0.7 would.
    if (overlap > (1 - thr_hangdown) * area) {
      if (tall_rule || flat_rule || hanging == Belonging::kOutside) return Belonging::kOutside;
      inner_line_.Add(box);
      return Belonging::kInside;
    }
    if (overlap < area * thr_hangdown) {
      // A component that follows its neighbour inside returns before it reaches the outer band,
      // whose mean it would distort. Tall rules are kept out of the band for the same reason.
      if (hanging == Belonging::kInside) return hanging;
      if (!tall_rule) outer_line_.Add(box);
      return Belonging::kOutside;
    }
    return elongated ? Belonging::kOutside : hanging;
  }

  // An undecided component goes with the text line that it is level with.
  Belonging Settle(const RECT& box) const {
    // Components along a left or right edge come from different text lines, so a mean top and
    // bottom says nothing about them and they stay pending.
    if (!side_.horizontal) return Belonging::kUnknown;
    // The inner line is tried first, so a component level with both lines goes inside.
    if (inner_line_.Matches(box, 4)) return Belonging::kInside;
    return outer_line_.Matches(box, 2) ? Belonging::kOutside : Belonging::kUnknown;
  }

 private:
  const CImage& image_;
  const RECT& zone_;
  const FitSide& side_;
  LineBand inner_line_, outer_line_;
};

}  // namespace

EdgeComponents CollectEdgeComponents(const CImage& image, const RECT& zone, const FitSide& side, bool check_marks) {
  EdgeComponents found;
  const auto file = [&](const FitComponent& component, Belonging belonging) {
    FitList& decided = belonging == Belonging::kInside ? found.in : found.out;
    (belonging == Belonging::kUnknown ? found.pending : decided).push_back(component);
  };
  EdgeSorter sorter(image, zone, side);
  for (const RECT& box : CrossingComponents(image, zone, side)) {
    // For a top edge at 100 and a box whose bottom is at 112, this gives -1 * (100 - 112) = 12.
    // For a right edge at 500 and a box that starts at 490, it gives 10.
    const FitComponent component{box, side.outward * (zone.*side.edge - box.*side.opposite)};
    if (check_marks) {
      // What lies half or less inside is put in no list, so for check marks `out` and `pending`
      // stay empty.
      if (Area(Intersection(box, zone)) > Area(box) / 2) found.in.push_back(component);
    } else if (!BelongsToOtherEdge(box, zone, side) && !IsFrameOrRule(box, zone)) {
      file(component, sorter.Classify(box));
    }
  }
  // The list is emptied before the loop because `file` may push a component that is still
  // undecided back into it.
  for (const FitComponent& component : std::exchange(found.pending, {})) file(component, sorter.Settle(component.box));
  return found;
}

}  // namespace velmora
