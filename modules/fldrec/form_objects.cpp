/*
 * Turns the black pixels of a form area into classified rectangles. FindFormObjects collects rule
 * lines and connected components, takes check boxes straight from the components, then joins the
 * lines into frames. ClassifyFrames sorts those frames by nesting and shape, FindUnderlines takes
 * the level lines that no frame uses, and GroupTextLines chains the remaining glyph-sized
 * components into text lines. The steps share one FoundForm and depend on their order, since later
 * ones look at the check boxes and frames found before them.
 */
#include "form_objects.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "imaging/lines/frames.h"
#include "imaging/lines/line_search.h"

namespace velmora {
namespace {

// Sizes in inches.
constexpr double kSmallestCheckBox = 0.08;
constexpr double kLargestCheckBox = 0.4;
constexpr double kSquareness = 1.5;  // the longer side of a check box is at most this many times the shorter
constexpr double kWidestCombCell = 0.5;
constexpr double kLowestFillBox = 0.12;
constexpr double kNarrowestFillBox = 0.3;
constexpr double kShortestUnderline = 0.4;
constexpr double kWritingHeight = 0.3;  // the room above an underline that a hand fills
constexpr double kTallestGlyph = 0.8;
constexpr double kWidestGlyph = 1.2;
constexpr double kShortestFrameSide = 0.05;
constexpr int kEdgeSlack = 4;              // pixels: a line this near a frame's edge is that edge
constexpr double kTickShare = 0.3;         // a comb's tick spans at least this share of its height
constexpr double kWordGapInHeights = 1.5;  // letters of one line stand at most this many line heights apart
constexpr double kRingInk = 0.7;           // share of ink on the outline of a check box
constexpr double kHollowInk = 0.2;         // most ink inside an empty check box's outline, as a share
constexpr int kRingWidth = 2;              // pixels of a check box's outline that are tested
constexpr double kEvenSpacing = 1.5;       // a comb's widest cell is at most this many times its narrowest

// Rounds down, so 0.08 inch at 300 dpi gives 24 pixels and 0.05 inch at 72 dpi gives 3.
int Pixels(double inches, int dpi) { return static_cast<int>(inches * dpi); }

// Dots per inch, kept for each axis because a scan may be finer across than down.
struct Resolution {
  int x, y;
};

bool IsNear(int a, int b) { return std::abs(a - b) <= kEdgeSlack; }

// The two pixels of slack let an inner frame share a side with the outer one, or stick out
// slightly. Equal rectangles are ruled out, so a frame never encloses itself.
bool Encloses(const RECT& outer, const RECT& inner) { return !(outer == inner) && Inside(Inflate(outer, 2, 2), inner); }

std::vector<RECT> Frames(const CImage& image, std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical,
                         Resolution dpi) {
  std::vector<tagRECRECT> found;
  // A failed search counts as finding no frames, so underlines and text lines are still looked
  // for.
  if (Failed(ImgSearchRect(image, horizontal, vertical, found, Pixels(kShortestFrameSide, dpi.x),
                           Pixels(kShortestFrameSide, dpi.y))))
    return {};
  std::vector<RECT> frames;
  // Equal rectangles do not enclose each other, so a repeated frame would otherwise be reported as
  // two separate fields.
  for (const tagRECRECT& frame : found)
    if (std::ranges::find(frames, frame.rect) == frames.end()) frames.push_back(frame.rect);
  return frames;
}

// The frames directly inside `outer`.
std::vector<size_t> ChildrenOf(const std::vector<RECT>& frames, size_t outer) {
  std::vector<size_t> children;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!Encloses(frames[outer], frames[i])) continue;
    // With A around B around C, B stands between the other two, so C is a child of B and not of A.
    // The outer frame and the candidate are in the list too, but neither can count as lying
    // between, as no frame encloses itself.
    const bool direct = std::ranges::none_of(
        frames, [&](const RECT& between) { return Encloses(frames[outer], between) && Encloses(between, frames[i]); });
    if (direct) children.push_back(i);
  }
  return children;
}

// Narrow frames side by side, each as tall as the one around them: the cells of a comb.
bool AreCombCells(const std::vector<RECT>& frames, const RECT& outer, std::span<const size_t> cells, Resolution dpi) {
  // One inner frame as tall as its outer one divides nothing, so it makes a box and not a comb.
  if (cells.size() < 2) return false;
  return std::ranges::all_of(cells, [&](size_t i) {
    const RECT& cell = frames[i];
    return IsNear(cell.top, outer.top) && IsNear(cell.bottom, outer.bottom) &&
           Width(cell) <= Pixels(kWidestCombCell, dpi.x);
  });
}

// Counts pixel by pixel without clipping, so the rectangle must lie within the image. An empty one
// gives 0.
int BlackIn(const CImage& image, const RECT& rect) {
  int black = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) black += IsBlackPixel(image, x, y);
  return black;
}

// How far ink runs from row `from` in steps of `step`, in column x.
int RunFrom(const CImage& image, int x, int from, int step, int limit) {
  // The limit is tested before the pixel is read, which keeps the walk inside the frame that the
  // caller measured.
  int length = 0;
  while (length < limit && IsBlackPixel(image, x, from + step * length)) ++length;
  return length;
}

// Ticks that rise from the bottom of a frame, or hang from its top, evenly, divide it into cells.
std::optional<FoundComb> CombOfTicks(const CImage& image, const RECT& frame) {
  // The slack skips the frame's own top and bottom rules, which would otherwise count as ink of a
  // tick in each column. A frame from row 0 to 60 is tested between rows 4 and 55, a height of 51,
  // so a tick needs a run of at least 16 pixels.
  const int inner_top = frame.top + kEdgeSlack, inner_bottom = frame.bottom - kEdgeSlack - 1;
  const int height = inner_bottom - inner_top;
  if (height <= 0) return std::nullopt;
  std::vector<int> ticks;
  int run_start = -1;
  // Goes one column past the tested range. That column is never a tick, so a run that reaches the
  // right end is still closed and recorded.
  for (int x = frame.left + kEdgeSlack; x <= frame.right - kEdgeSlack; ++x) {
    const bool tick =
        x < frame.right - kEdgeSlack && (RunFrom(image, x, inner_bottom, -1, height) >= kTickShare * height ||
                                         RunFrom(image, x, inner_top, 1, height) >= kTickShare * height);
    if (tick && run_start < 0) run_start = x;
    if (!tick && run_start >= 0) {
      // A tick several pixels thick becomes one division at its middle: columns 40 to 42 give 41.
      ticks.push_back((run_start + x - 1) / 2);
      run_start = -1;
    }
  }
  if (ticks.size() < 2) return std::nullopt;
  FoundComb comb{frame, {}};
  int left = frame.left;
  for (int x : ticks) {
    comb.cells.push_back({left, frame.top, x, frame.bottom});
    left = x;
  }
  // The last cell runs to the frame's right side, so two ticks make three cells.
  comb.cells.push_back({left, frame.top, frame.right, frame.bottom});
  const auto [narrowest, widest] = std::ranges::minmax(comb.cells | std::views::transform(Width));
  // Uneven divisions are more likely writing or print in the frame than a comb. Cells of 30, 32
  // and 44 pixels pass, as 44 is at most 45, while a widest cell of 46 fails.
  if (widest > kEvenSpacing * narrowest) return std::nullopt;
  return comb;
}

// Measures in inches, so unequal resolutions do not distort the shape: 60 by 30 pixels at 200 by
// 100 dpi is a square of 0.3 inch.
bool IsCheckBox(const RECT& frame, Resolution dpi) {
  const double width = static_cast<double>(Width(frame)) / dpi.x, height = static_cast<double>(Height(frame)) / dpi.y;
  const bool sized = width >= kSmallestCheckBox && width <= kLargestCheckBox && height >= kSmallestCheckBox &&
                     height <= kLargestCheckBox;
  return sized && std::max(width, height) <= kSquareness * std::min(width, height);
}

// A square outline of ink with little inside it.
bool IsHollowSquare(const CImage& image, const RECT& box, Resolution dpi) {
  if (!IsCheckBox(box, dpi)) return false;
  const RECT inner = Inflate(box, -kRingWidth, -kRingWidth);
  const int64_t ring_area = Area(box) - Area(inner);
  const int ring_ink = BlackIn(image, box) - BlackIn(image, inner);
  // Only the middle half of each side is tested for emptiness, so a thick outline does not count
  // as content. For a 40 by 40 box the ring covers 304 pixels and needs 213 black ones, and the
  // middle 20 by 20 may hold at most 80.
  const RECT middle = Inflate(box, -Width(box) / 4, -Height(box) / 4);
  return ring_ink >= kRingInk * ring_area && BlackIn(image, middle) <= kHollowInk * Area(middle);
}

bool IsFillBox(const RECT& frame, Resolution dpi) {
  return Height(frame) >= Pixels(kLowestFillBox, dpi.y) && Width(frame) >= Pixels(kNarrowestFillBox, dpi.x);
}

// Works in two passes. The first handles frames with children, as combs or plain boxes, and marks
// a comb's cells as taken so that they are not reported again as fill boxes. The second handles
// the childless rest, trying check box, ticked comb and fill box in that order, because a small
// square could also pass as a fill box. It needs the check boxes found from components to be in
// `found` already.
void ClassifyFrames(const CImage& image, const std::vector<RECT>& frames, Resolution dpi, FoundForm& found) {
  std::vector<bool> taken(frames.size(), false);
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::vector<size_t> children = ChildrenOf(frames, i);
    if (children.empty()) continue;
    if (AreCombCells(frames, frames[i], children, dpi)) {
      FoundComb comb{frames[i], {}};
      for (size_t child : children) {
        comb.cells.push_back(frames[child]);
        taken[child] = true;
      }
      // AddComb links the cells as siblings in this order, so they must run from left to right.
      std::ranges::sort(comb.cells, {}, [](const RECT& cell) { return cell.left; });
      found.combs.push_back(std::move(comb));
    } else {
      found.boxes.push_back(frames[i]);
    }
    taken[i] = true;
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    if (taken[i]) continue;
    // A check box found as a component may also have been closed as a frame from its rule lines.
    // The slack absorbs the small difference between the two rectangles, and the second one is
    // dropped.
    const bool known_box = std::ranges::any_of(
        found.checkBoxes, [&](const RECT& box) { return Inside(Inflate(box, kEdgeSlack, kEdgeSlack), frames[i]); });
    if (known_box) continue;
    if (IsCheckBox(frames[i], dpi)) {
      found.checkBoxes.push_back(frames[i]);
    } else if (std::optional<FoundComb> comb = CombOfTicks(image, frames[i])) {
      found.combs.push_back(std::move(*comb));
    } else if (IsFillBox(frames[i], dpi)) {
      found.fillBoxes.push_back(frames[i]);
    } else {
      found.boxes.push_back(frames[i]);
    }
  }
}

// A level line that is no edge of a frame, and long enough to write on.
void FindUnderlines(std::span<const RECLINE> horizontal, const std::vector<RECT>& frames, const RECT& area,
                    Resolution dpi, FoundForm& found) {
  for (const RECLINE& line : horizontal) {
    const int left = std::min(line.x1, line.x2), right = std::max(line.x1, line.x2);
    const int y = (line.y1 + line.y2) / 2;
    if (right - left < Pixels(kShortestUnderline, dpi.x)) continue;
    const bool edge = std::ranges::any_of(frames, [&](const RECT& frame) {
      const int shared = std::min(right, frame.right) - std::max(left, frame.left);
      // Half the line's length is enough: a line from 100 to 500 along the top of a frame from 100
      // to 300 shares 200 pixels and counts as its edge.
      return shared * 2 >= right - left && (IsNear(y, frame.top) || IsNear(y, frame.bottom));
    });
    if (edge) continue;
    const int top = std::max(area.top, y - Pixels(kWritingHeight, dpi.y));
    const int bottom = y - (line.width + 1) / 2;
    if (bottom > top) found.underlines.push_back({{left, top, right, bottom}});
  }
}

// Drops single-pixel specks, components too large for a letter, those that contain a whole rule
// line, such as a frame or underline, and ink inside a check box, such as its tick.
bool IsGlyph(const RECT& box, std::span<const RECT> line_boxes, std::span<const RECT> marks, Resolution dpi) {
  if (Width(box) <= 1 && Height(box) <= 1) return false;
  if (Height(box) > Pixels(kTallestGlyph, dpi.y) || Width(box) > Pixels(kWidestGlyph, dpi.x)) return false;
  if (std::ranges::any_of(line_boxes, [&](const RECT& line) { return Inside(Inflate(box, 1, 1), line); })) return false;
  return std::ranges::none_of(marks, [&](const RECT& mark) { return Inside(mark, box); });
}

// The innermost frame around a point, as an index; -1 for none.
int ContainerOf(const std::vector<RECT>& frames, POINT point) {
  int best = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!Contains(frames[i], point)) continue;
    // A later frame replaces the best one only when it lies inside it, so nested frames narrow
    // down to the smallest whatever their order.
    if (best < 0 || Inside(frames[best], frames[i])) best = static_cast<int>(i);
  }
  return best;
}

int VerticalOverlap(const RECT& a, const RECT& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top); }

// Grows lines greedily from left to right. The sort by left side matters, because the gap is
// measured only from a line's right end to the next glyph. A glyph joins the first line in the
// same frame that is close enough and overlaps it by half the lower height. For heights of 40 the
// gap may be 60 pixels. The shared frame keeps the texts of neighbouring cells apart. The
// character count is a count of components, so a letter in two parts can add two.
void GroupTextLines(std::vector<RECT> glyphs, const std::vector<RECT>& frames, FoundForm& found) {
  std::ranges::sort(glyphs, {}, [](const RECT& glyph) { return glyph.left; });
  struct Line {
    FoundTextLine line;
    int container;
  };
  std::vector<Line> lines;
  for (const RECT& glyph : glyphs) {
    const int container = ContainerOf(frames, {(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2});
    Line* joined = nullptr;
    for (Line& line : lines) {
      const RECT& box = line.line.rect;
      const int height = std::max(Height(box), Height(glyph));
      const bool beside = glyph.left - box.right <= kWordGapInHeights * height;
      if (line.container == container && beside &&
          VerticalOverlap(box, glyph) * 2 >= std::min(Height(box), Height(glyph))) {
        joined = &line;
        break;
      }
    }
    if (joined) {
      joined->line.rect = BoundingBox(joined->line.rect, glyph);
      ++joined->line.characters;
    } else {
      lines.push_back({{glyph, 1}, container});
    }
  }
  for (const Line& line : lines) found.textLines.push_back(line.line);
  // Sorts by the exact top row, and the left side only breaks ties.
  std::ranges::sort(found.textLines, [](const FoundTextLine& a, const FoundTextLine& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
  });
}

}  // namespace

// The caller holds a read lock on the image and clips the area to its bounds, as QTMRecognize
// does. On failure `found` may be partly filled.
bool FindFormObjects(const CImage& image, const RECT& area, FoundForm& found) {
  // At least 1, because IsCheckBox divides by the resolution and an image may state none.
  const Resolution dpi = {std::max(1, image.GetResolution().cx), std::max(1, image.GetResolution().cy)};
  std::vector<RECLINE> horizontal, vertical;
  if (Failed(DecompSearchLinesHV(image, false, &area, horizontal, vertical))) return false;
  std::vector<RECT> components;
  const bool scanned = ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    components.push_back(object.box);
    return true;
  });
  if (!scanned) return false;
  for (const RECT& box : components)
    if (IsHollowSquare(image, box, dpi)) found.checkBoxes.push_back(box);

  // Has to follow the search for hollow squares, whose results ClassifyFrames uses to leave out
  // repeated boxes.
  const std::vector<RECT> frames = Frames(image, horizontal, vertical, dpi);
  ClassifyFrames(image, frames, dpi, found);
  FindUnderlines(horizontal, frames, area, dpi, found);

  std::vector<RECT> line_boxes;
  for (const RECLINE& line : horizontal) line_boxes.push_back(LineBoxOuter(line, false));
  for (const RECLINE& line : vertical) line_boxes.push_back(LineBoxOuter(line, true));
  std::vector<RECT> glyphs;
  for (const RECT& box : components) {
    const bool is_box = std::ranges::find(found.checkBoxes, box) != found.checkBoxes.end();
    if (!is_box && IsGlyph(box, line_boxes, found.checkBoxes, dpi)) glyphs.push_back(box);
  }
  GroupTextLines(std::move(glyphs), frames, found);
  return true;
}

}  // namespace velmora
