/*
 * Chooses, from the rule lines of an image, those that belong to grids or to sets of parallel
 * lines. GridSelector drops unused and decorated lines, splits the rest by direction, sorts them
 * and removes duplicates. Select then seeds a grid from uprights with crossing lines, grows it by
 * whatever touches it, and repeats until no seed is left; only lines still free are tried as
 * parallel sets. A line's mark carries this state from one step to the next, so the order of the
 * steps decides the result.
 */
#include "preprocess/lines/grid_selection.h"

#include <optional>

#include "geometry/rect.h"
#include "preprocess/lines/rule_line.h"

namespace velmora {
namespace {

RECLINE AsHorizontal(const RECLINE& line, bool vertical) { return vertical ? Transposed(line) : line; }
int LengthOf(const RECLINE& horizontal) { return horizontal.x2 - horizontal.x1; }

// Each line is compared with the next `reach` lines, which count as apart from 1 / `inch_part` of an inch on.
void RemoveDuplicates(std::vector<RECLINE>& lines, bool vertical, SIZE dpi, int inch_part, size_t reach) {
  // Vertical lines are compared after transposing, so the two resolutions change places with the
  // axes.
  if (vertical) std::swap(dpi.cx, dpi.cy);
  const int slack = dpi.cx / 10, min_overlap = vertical ? 0 : slack;
  // Gives the index of the line to remove, which may be `i` itself or the later line.
  const auto redundant_beside = [&](size_t i) -> std::optional<size_t> {
    const RECLINE a = AsHorizontal(lines[i], vertical);
    for (size_t j = i + 1; j < lines.size() && j - i <= reach; ++j) {
      const RECLINE b = AsHorizontal(lines[j], vertical);
      // Two lines are apart only if they are so at both ends of the first. At 300 dpi and a part
      // of 30 the limit is 10 pixels.
      if (std::min(YOnLine(b, a.x1) - a.y1, YOnLine(b, a.x2) - a.y2) >= dpi.cy / inch_part) continue;
      if (std::min(a.x2 - b.x1, b.x2 - a.x1) < min_overlap) continue;
      const int longer_by = LengthOf(a) - LengthOf(b);
      // Length decides only when it differs by more than the slack. At 300 dpi that is 30 pixels:
      // of lengths 500 and 400 the longer stays, while for 500 and 480 the wider one does, and at
      // equal width the later one.
      return (std::abs(longer_by) > slack ? longer_by > 0 : a.width > b.width) ? j : i;
    }
    return std::nullopt;
  };
  for (size_t i = 0; i < lines.size();) {
    if (const std::optional<size_t> redundant = redundant_beside(i)) {
      lines.erase(lines.begin() + *redundant);
      // The removal brings a new line within reach of the one before, so that one is checked
      // again.
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
}

// A line's `link` is its index on the page, and its `mark` is set once it has been dealt with.
class GridSelector {
 public:
  GridSelector(std::span<const RLINE> lines, SIZE image_size, SIZE dpi) : size_(image_size), dpi_(dpi.cx) {
    for (int i = 0; i < std::ssize(lines); ++i) {
      if ((lines[i].flags & RL_UNUSED) || !IsPlainStyle(lines[i].style)) continue;
      (IsHorizontal(lines[i]) ? horizontal_ : vertical_).emplace_back(ToRecLine(lines[i])).link = i;
    }
    SortRecLinesByY(horizontal_);
    SortRecLinesByX(vertical_);
    // The lines must be sorted first, since the distance is measured from the earlier line to the
    // later. The reach covers the whole list here.
    RemoveDuplicates(horizontal_, false, dpi, 30, lines.size());
    RemoveDuplicates(vertical_, true, dpi, 30, lines.size());
  }

  std::vector<int> Select() && {
    bool found = false;
    // The loop ends because a successful seed takes at least one free line, and no line becomes
    // free again.
    for (; SeedGrid(); found = true) GrowGrid();
    found |= FindParallelLines(horizontal_, false);
    found |= FindParallelLines(vertical_, true);
    return found ? std::move(selection_) : std::vector<int>();
  }

 private:
  static bool IsFree(const RECLINE& line) { return line.mark == 0; }

  void Take(RECLINE& line) {
    line.mark = 1;
    selection_.push_back(line.link);
  }

  // The grid's extent grows by the exact box, but the outer box is queued in `grid_boxes_` for the
  // search for touching lines.
  void AddToGrid(RECLINE& line, bool vertical) {
    Take(line);
    grid_boxes_.push_back(LineBoxOuter(line, vertical));
    grid_ = Union(grid_, LineBoxExact(line, vertical));
  }

  // A margin of a twentieth of an inch, 15 pixels at 300 dpi, cut off at the image's border.
  RECT Region() const { return Intersection(Inflate(grid_, dpi_ / 20, dpi_ / 20), RectOfSize(size_)); }

  // The free horizontal lines that cross a vertical one not far from its ends.
  std::vector<RECLINE*> CrossingsOf(const RECLINE& upright) {
    std::vector<RECLINE*> crossings;
    std::optional<int> previous;
    for (RECLINE& line : horizontal_) {
      if (!IsFree(line) || LengthOf(line) <= size_.cx / 15) continue;
      const int y = (line.y1 + line.y2) / 2;
      const int from_end = std::min(y - upright.y1, upright.y2 - y);
      // For an image 2400 pixels wide, a crossing must lie 24 to 400 pixels from the nearer end of
      // the upright.
      if (from_end < size_.cx / 100 || from_end > size_.cx / 6) continue;
      // Measured from the last accepted crossing, so a wide gap ends the run.
      if (previous && std::abs(y - *previous) > size_.cx / 6) continue;
      if (!IsOverlapRects(LineBoxInner(line, false), LineBoxInner(upright, true))) continue;
      crossings.push_back(&line);
      previous = y;
    }
    return crossings;
  }

  bool SeedGrid() {
    grid_ = {};
    grid_boxes_.clear();
    for (RECLINE& upright : vertical_) {
      if (!IsFree(upright) || upright.y2 - upright.y1 < size_.cy / 25) continue;
      // Once the grid has an extent, a further upright must reach into its region to join.
      if (!IsEmpty(grid_) && !IsOverlapRects(LineBoxInner(upright, true), Region())) continue;
      const std::vector<RECLINE*> crossings = CrossingsOf(upright);
      if (crossings.empty()) {
        grid_ = {};
        continue;
      }
      AddToGrid(upright, true);
      // The pointers stay good because nothing is added to or removed from `horizontal_` after the
      // constructor.
      for (RECLINE* line : crossings) AddToGrid(*line, false);
    }
    return !grid_boxes_.empty();
  }

  // Takes in all that touches the grid; the other lines within it are its content, and out of the game.
  void GrowGrid() {
    for (const RECT& box : grid_boxes_) grid_ = Union(grid_, box);
    for (int pass = 0; pass < 2; ++pass) {  // the region that decides which lines are too short grows meanwhile
      // AddTouching appends to this list, and the index lets the loop visit the new boxes too.
      // Iterators would not survive the growth.
      for (size_t i = 0; i < grid_boxes_.size(); ++i) AddTouching(grid_boxes_[i]);
    }
    for (const bool vertical : {false, true}) {
      for (RECLINE& line : vertical ? vertical_ : horizontal_) {
        // Marked without being selected, so that neither a later seed nor a parallel set can pick
        // up lines from inside this grid.
        if (IsOverlapRects(LineBoxInner(line, vertical), grid_)) line.mark = 1;
      }
    }
  }

  // The box is taken by value, as adding a line may move the array that it came from.
  void AddTouching(RECT box) {
    for (RECLINE& line : vertical_) {
      if (IsFree(line) && IsOverlapRects(LineBoxExact(line, true), box)) AddToGrid(line, true);
    }
    for (RECLINE& line : horizontal_) {
      // Worked out anew for each line, because the region may have grown: at a width of 1500 the
      // least length is 100.
      const bool long_enough = LengthOf(line) >= Width(Region()) / 15;
      if (IsFree(line) && long_enough && IsOverlapRects(LineBoxExact(line, false), box)) AddToGrid(line, false);
    }
  }

  // Tells whether the last line that could start a set did start one.
  bool FindParallelLines(std::vector<RECLINE>& lines, bool vertical) {
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const RECLINE first = AsHorizontal(lines[i], vertical);
      if (!IsFree(first) || LengthOf(first) < size_.cx / 5) continue;
      const size_t selected_before = selection_.size();
      selection_.push_back(first.link);
      int partners = 0;
      for (RECLINE& candidate : std::span(lines).subspan(i + 1)) {
        const RECLINE line = AsHorizontal(candidate, vertical);
        const int distance = line.y1 - first.y1;
        // The upper limit widens with each partner found. At 300 dpi the first must lie more than
        // 20 and less than 100 pixels from the first line, the second less than 200.
        if (!IsFree(line) || distance <= dpi_ / 15 || distance >= (partners + 1) * dpi_ / 3) continue;
        // Both ends must match those of the first line to within a twentieth of its length.
        if (std::max(std::abs(line.x1 - first.x1), std::abs(line.x2 - first.x2)) >= LengthOf(first) / 20) continue;
        Take(candidate);
        ++partners;
      }
      found = partners >= 2;
      if (!found) selection_.resize(selected_before + partners);
    }
    return found;
  }

  SIZE size_;
  int dpi_;
  std::vector<RECLINE> horizontal_, vertical_;
  std::vector<int> selection_;
  // The grid that is being gathered.
  RECT grid_ = {};
  std::vector<RECT> grid_boxes_;
};

}  // namespace

std::vector<int> SelectGridLines(std::span<const RLINE> lines, SIZE image_size, SIZE dpi) {
  return GridSelector(lines, image_size, dpi).Select();
}

// The array must already be sorted, as only direct neighbours are compared. They count as apart
// from a twentieth of an inch on, 15 pixels at 300 dpi.
void RemoveNeighbourDuplicates(std::vector<RECLINE>& lines, bool vertical, SIZE dpi) {
  RemoveDuplicates(lines, vertical, dpi, 20, 1);
}

}  // namespace velmora
