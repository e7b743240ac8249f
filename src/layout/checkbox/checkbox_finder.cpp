/*
 * Finds check boxes on a page's black-and-white image, adds each as an OCR zone and has the mark
 * module read them. Horizontal and then vertical lines of box size are gathered in the page's line
 * list and split into two sorted sets. The finder takes each horizontal line as a box top, pairs
 * it with sides and a bottom, and traces pixel rows where the lines alone don't settle the box;
 * vertical lines left over get a second try. All finds end in one insertion step that drops a box
 * overlapping an existing zone, so the earlier find wins. Init must succeed before any other
 * finder method runs.
 */
#include "layout/checkbox/checkbox_finder.h"

#include <velmora/engines.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "core/modules.h"
#include "core/settings/keys/engines.h"
#include "core/settings/keys/layout.h"
#include "core/tunables/array_tunable.h"
#include "geometry/rect.h"
#include "image/contour/object_at.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/lines/page_lines.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// When set, Init appends the page path and AddCheckboxZone one tab-indented line of left, top,
// right and bottom per inserted zone.
ARRAY_THRESHOLD findcheckbox_testfile("_findcheckbox_testfile", "", 1024,
                                      "a trace file for the page path and every check box found");
// Written at the very end of FindAndReadBoxes, so a run that fails earlier, for instance in the
// mark module, saves no zones.
ARRAY_THRESHOLD findcheckbox_zonefile("_findcheckbox_zonefile", "", 1024,
                                      "a zone file for the OCR zones after check boxes were found");

// At 300 dpi a setting of 120 becomes 120 * 300 / 1200 = 30 pixels.
constexpr int kSizeUnitsPerInch = 1200;   // the box-size settings are in 1/1200 inch
constexpr int kLineThicknessShare = 15;   // a rule line is at most a fifteenth of an inch thick
// The floor matters for thin lines: 3/2 of a 2-pixel line would leave only 3 pixels for two ends
// to meet.
constexpr int kMinLineTolerance = 8;      // pixels within which two line ends meet
// 2 pixels at 300 dpi; also the least slack within which a row's edge counts as lying on the box
// side.
constexpr int kGapToleranceShare = 150;   // a gap bridged by a traced outline, in 1/150 inch
constexpr int kGrowthShare = 100;         // a side that grows by 1/100 inch is not straight
constexpr int kSameRowShare = 300;        // rows of a straight box side, in 1/300 inch
constexpr int kOuterEdgeClimbHalves = 3;  // an outer edge lies within 3/2 of a line's width
// Later rows aren't recorded, so in a box taller than this only the first 128 rows decide whether
// its sides are straight.
constexpr int kEdgeProfileRows = 128;     // the rows of a traced box whose edges the straightness tests read

using LineList = std::vector<RLINE>;

int Tolerance(const RLINE& line) { return std::max(3 * line.width / 2, kMinLineTolerance); }
// Measures along y only, so it suits vertical lines; a level horizontal line would give 0.
int LengthOf(const RLINE& line) { return line.y2 - line.y1; }

// Which end of a line a search compares: the start (x1, y1) or the end (x2, y2).
enum class LineEnd { kStart, kEnd };

int KeyOf(const RLINE& line, LineEnd end) { return end == LineEnd::kStart ? line.y1 : line.y2; }
int XOf(const RLINE& line, LineEnd end) { return end == LineEnd::kStart ? line.x1 : line.x2; }

// Lines of one direction with an index ordered by each end's y, so that a search by either end is a binary search.
class SortedLines {
 public:
  // Sorts the lines first and builds both index lists afterwards, since the indices are positions
  // in the sorted list. Those positions are also what Match returns and what FindLineBoxes uses to
  // mark sides as used.
  explicit SortedLines(LineList lines) : lines_(std::move(lines)) {
    std::stable_sort(lines_.begin(), lines_.end(), [](const RLINE& a, const RLINE& b) { return a.y1 < b.y1; });
    for (LineEnd end : {LineEnd::kStart, LineEnd::kEnd}) {
      std::vector<int>& order = Order(end);
      order.resize(lines_.size());
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(),
                       [&](int a, int b) { return KeyOf(lines_[a], end) < KeyOf(lines_[b], end); });
    }
  }

  int Count() const { return static_cast<int>(lines_.size()); }
  const RLINE& operator[](int i) const { return lines_[i]; }

  // The first line, in the order of the end's y, whose end lies within tolerance of `point`; -1 for none. A wider
  // line widens the tolerance for itself.
  int Match(LineEnd end, POINT point, int tolerance) const {
    const std::vector<int>& order = Order(end);
    // The binary search needs the order that belongs to `end`. For y = 100 and tolerance 8 it
    // starts at the first line whose end has y >= 92; x isn't part of the order and is tested line
    // by line.
    auto candidate = std::lower_bound(order.begin(), order.end(), point.y - tolerance,
                                      [&](int i, int y) { return KeyOf(lines_[i], end) < y; });
    for (; candidate != order.end(); ++candidate) {
      const RLINE& line = lines_[*candidate];
      const int reach = std::max<int>(tolerance, line.width);
      const int key = KeyOf(line, end);
      if (std::abs(key - point.y) <= reach && std::abs(XOf(line, end) - point.x) <= reach) return *candidate;
      if (key > point.y + reach) break;
    }
    return -1;
  }

 private:
  std::vector<int>& Order(LineEnd end) { return end == LineEnd::kStart ? by_start_ : by_end_; }
  const std::vector<int>& Order(LineEnd end) const { return end == LineEnd::kStart ? by_start_ : by_end_; }

  // Must not be reordered after construction, or both index lists would point at the wrong lines.
  LineList lines_;
  std::vector<int> by_start_;
  std::vector<int> by_end_;
};

int BlackLength(std::span<const PixelRun> runs) {
  int length = 0;
  for (const PixelRun& run : runs) length += run.Length();
  return length;
}

// What the row tracer keeps of one candidate box while it walks its rows.
struct BoxTrace {
  // Rows whose left edge lies within the edge tolerance of the line's start; SidesFound compares
  // this with the rows walked so far.
  int count_left = 0;
  int count_right = 0;
  int count_full = 0;
  int min_left = 0;
  int max_right = 0;
  // A blank row leaves both edges as the last inked row set them, which is what lets
  // ContinuesEdges compare across a gap.
  int left_x = -1;
  // -1 when the row is a single run overshooting both sides, so that no right edge can be told.
  int right_x = -1;
  // More than 8/10 of the line's width is black, as in a top or bottom line. A blank row doesn't
  // change it.
  bool full = false;
  bool seen_full = false;  // for the whole scan
  int small_before = 0;    // one short run ending left of the middle, after a full row
  int small_after = 0;     // the same once a full row has followed such a row
  bool full_after_small_seen = false;
  int full_after_small = 0;
  int full_count = 1;  // consecutive full rows
  // Limits each box to one bridged blank row; Reset allows a new one for the next box.
  bool bridged = false;
  std::vector<int> left_edges;
  std::vector<int> right_edges;

  // Leaves the last edges, `full`, `seen_full` and `full_count` alone: after a box closes, the
  // walk goes on from the shared line and the next row is still compared with the one before. Each
  // tracer clears `seen_full` itself when it starts.
  void Reset(int x_left, int x_right) {
    count_left = count_right = count_full = 0;
    small_before = small_after = full_after_small = 0;
    full_after_small_seen = false;
    bridged = false;
    min_left = x_left;
    max_right = x_right;
    left_edges.clear();
    right_edges.clear();
  }

  void Record(int r) {
    if (r >= kEdgeProfileRows) return;
    // After a box closes, rows resume at `skip` + 1 with an empty profile. With `skip` = 2 the
    // first call is Record(3), and rows 0 to 2 take the same edge, so the missing rows don't look
    // like a step to IsEdgeDrifting.
    if (static_cast<int>(left_edges.size()) <= r) {
      left_edges.resize(r + 1, left_x);
      right_edges.resize(r + 1, right_x);
    }
    left_edges[r] = left_x;
    right_edges[r] = right_x;
  }

  // The tracers reject an outline when these letter-like rows reach half of its height.
  int SmallRows() const { return small_after + small_before + full_after_small; }
};

class CCheckboxFinder {
 public:
  explicit CCheckboxFinder(CPage& page) : page_(page) {}
  ~CCheckboxFinder() {
    if (trace_) std::fclose(trace_);
  }

  // Takes the image the page already has, so callers create it beforehand. An unwritable trace
  // file is no error: `trace_` stays null and nothing is traced.
  RECERR Init() {
    image_ = page_.GetImage(II_BW);
    if (!image_) return SetError(IMG_NOIMAGE_ERR);
    // Kept as a member so that the lock lasts as long as the finder, whose methods all read rows
    // straight from the image.
    lock_ = std::make_unique<ImageReadLock>(*image_);
    if (!*lock_) return GetImgErrorCode();
    width_ = image_->Width();
    height_ = image_->Height();
    dpi_ = image_->GetResolution();
    // The heights are converted with the horizontal resolution as well.
    min_x_ = sts_DecompFindCheckboxesMinSizeX * dpi_.cx / kSizeUnitsPerInch;
    max_x_ = sts_DecompFindCheckboxesMaxSizeX * dpi_.cx / kSizeUnitsPerInch;
    min_y_ = sts_DecompFindCheckboxesMinSizeY * dpi_.cx / kSizeUnitsPerInch;
    max_y_ = sts_DecompFindCheckboxesMaxSizeY * dpi_.cx / kSizeUnitsPerInch;
    // The means serve as the typical box size, against which line thickness and the distance
    // between sides are judged.
    mean_x_ = (min_x_ + max_x_) / 2;
    mean_y_ = (min_y_ + max_y_) / 2;
    if (!findcheckbox_testfile.empty()) {
      // Append mode lets the finds of several pages collect in one file, each group under its page
      // path.
      trace_ = std::fopen(findcheckbox_testfile.c_str(), "a");
      if (trace_) {
        const char* path = page_.GetPathName();
        std::fprintf(trace_, "%s\n", path ? path : "");
      }
    }
    return REC_OK;
  }

  // Tries the cheapest evidence first: four lines, then three lines with one side assumed, then a
  // trace of the pixel rows. Sides that took part in a closed or traced outline are marked so that
  // the second pass skips them.
  RECERR FindLineBoxes(const SortedLines& horizontal, const SortedLines& vertical) {
    std::vector<bool> used(vertical.Count(), false);
    for (int i = 0; i < horizontal.Count(); ++i) {
      const RLINE& h = horizontal[i];
      // A line this thick is no box border: with a mean height of 40 the limit is 42 / 4 = 10
      // pixels.
      if (h.width >= (mean_y_ + 2) / 4) continue;
      const Corners corners = FindCorners(h, horizontal, vertical);
      // Closed means that the feet of both sides lead to the same bottom line, one to its start
      // and the other to its end.
      const bool closed = corners.left >= 0 && corners.right >= 0 && corners.bottom_left >= 0 &&
                          corners.bottom_left == corners.bottom_right;
      // True also when the outline was judged and dropped, so such a line isn't traced again;
      // false sends it on to the row tracer.
      if (closed && TryClosedBox(h, corners, horizontal, vertical)) {
        used[corners.left] = used[corners.right] = true;
        continue;
      }
      // A very short side can have its foot within tolerance of the top line itself, so the bottom
      // must be a different line from `h`.
      if (!closed && corners.right >= 0 && corners.bottom_right >= 0 && corners.left < 0 && corners.bottom_right != i) {
        TryOpenOnTheLeft(h, vertical[corners.right], horizontal[corners.bottom_right], vertical);
      } else if (!closed && corners.left >= 0 && corners.bottom_left >= 0 && corners.right < 0 &&
                 corners.bottom_left != i) {
        TryOpenOnTheRight(h, vertical[corners.left], horizontal[corners.bottom_left], vertical);
      }
      // Runs even after an open box was added. Tracing the same box again does no harm, as its
      // zone would overlap the first and be dropped.
      if (TraceBoxesFromLine(h)) {
        if (corners.left >= 0) used[corners.left] = true;
        if (corners.right >= 0) used[corners.right] = true;
      }
    }
    for (int i = 0; i < vertical.Count(); ++i) {
      const RLINE& v = vertical[i];
      if (used[i] || v.width >= mean_x_ / 4) continue;
      RECT extent = {std::min(v.x1, v.x2), v.y1, std::max(v.x1, v.x2), v.y2};
      // A perfectly upright line has no width, and its empty rectangle would meet no zone; one
      // pixel makes the overlap test work.
      if (extent.left == extent.right) ++extent.right;
      if (MeetsOCRZone(extent)) continue;
      RLINE top;
      if (LineFromVerticalTop(v, top)) TraceBoxesFromLine(top);
    }
    return REC_OK;
  }

  // Entry for a single line supplied by the caller; Init must have succeeded.
  bool TraceBoxes(const RLINE& h) { return TraceBoxesFromLine(h); }

  // Reads the marks of the page's OCR zones with the mark module.
  RECERR RecognizeCheckboxMarks() {
    using InitEntry = RECERR();
    using QuitEntry = void();
    using RecognizeEntry = RECERR(CPage*, CLetterCont*, RMTRADEOFF);
    // Declared first so that it is destroyed last, after the letters and both scope guards that
    // follow.
    Module module;
    RETURN_IF_FAILED(module.LoadInternal("markrd"));
    InitEntry* init = nullptr;
    QuitEntry* quit = nullptr;
    RecognizeEntry* recognize = nullptr;
    if (!module.Find("OmrInit", init) || !module.Find("OmrQuit", quit) || !module.Find("OmrRecognize", recognize)) {
      return SetError(API_MODULEENTRY_ERR, "markrd");
    }
    // The module reads the page's OCR image, so a copy of the black-and-white one is attached for
    // the call and dropped on every return after that.
    ImagePtr copy = image_->Copy();
    if (!copy || !page_.Attach(II_OCR, std::move(copy))) return GetImgErrorCode();
    const ScopeExit drop_ocr_image([&] { page_.DropImage(II_OCR); });

    // The setting is shared state, so its former value is put back however the function ends.
    const bool zone_correction = sts_omrbZoneCorrection;
    sts_omrbZoneCorrection = false;
    const ScopeExit restore([&] { sts_omrbZoneCorrection = zone_correction; });
    init();
    CLetterCont letters;
    const RECERR result = recognize(&page_, &letters, TO_ACCURATE);
    // The mark module's quit has nothing to report, as every engine module's: a successful reading is the result.
    quit();
    if (Failed(result)) return result;
    // Copied only after a successful reading; on failure the page keeps the letters it had.
    page_.GetLetters().CopyFrom(letters);
    return REC_OK;
  }

 private:
  // Indices into the sorted line lists, -1 where no line was met. The sides index the vertical
  // list, the bottoms the horizontal one.
  struct Corners {
    int left = -1;  // vertical sides
    int right = -1;
    int bottom_left = -1;  // bottom lines met at each side's foot
    int bottom_right = -1;
  };

  // Walks round the box from its top line: a side must start at each end of the top, and from each
  // side's foot a bottom line is sought by its start on the left and by its end on the right. Each
  // step uses the tolerance of the line it starts from.
  Corners FindCorners(const RLINE& h, const SortedLines& horizontal, const SortedLines& vertical) const {
    const int tolerance = Tolerance(h);
    Corners corners;
    corners.left = vertical.Match(LineEnd::kStart, {h.x1, h.y1}, tolerance);
    corners.right = vertical.Match(LineEnd::kStart, {h.x2, h.y2}, tolerance);
    if (corners.left >= 0) {
      const RLINE& side = vertical[corners.left];
      corners.bottom_left = horizontal.Match(LineEnd::kStart, {side.x2, side.y2}, Tolerance(side));
    }
    if (corners.right >= 0) {
      const RLINE& side = vertical[corners.right];
      corners.bottom_right = horizontal.Match(LineEnd::kEnd, {side.x2, side.y2}, Tolerance(side));
    }
    return corners;
  }

  // A box closed by four lines. False when its lines are too thick for its size, so that the rows are traced.
  bool TryClosedBox(const RLINE& h, const Corners& corners, const SortedLines& horizontal,
                    const SortedLines& vertical) {
    const RLINE& left = vertical[corners.left];
    const RLINE& right = vertical[corners.right];
    const RLINE& bottom = horizontal[corners.bottom_left];
    const int height = left.y2 - left.y1;
    const int width = h.x2 - h.x1;
    // The inside must be at least 5/9 of the box each way. With a height of 45 the limit is 25:
    // two 10-pixel lines leave 25 and pass, while 11 and 10 leave 24 and fail.
    if (height - h.width - bottom.width < 5 * height / 9 || width - left.width - right.width < 5 * width / 9) {
      return false;
    }
    // Sides closer than half the mean box width, or an irregular right side, add no zone, yet the
    // line still counts as dealt with.
    if (right.x1 - left.x2 > mean_x_ / 2 && !IsIrregularBox(h, right, height)) AddLineBoxZone(h, left, right, bottom);
    return true;
  }

  // Whether the vertical line that starts at `corner` is about as long as `side`: then the box is a cell of a
  // column of boxes, not a box of its own.
  static bool IsCellOfColumn(int match, const SortedLines& vertical, const RLINE& side) {
    // For a side 60 long, a match from 41 to 79 long counts; a missing match (-1) doesn't.
    return match >= 0 && std::abs(LengthOf(vertical[match]) - LengthOf(side)) < LengthOf(side) / 3;
  }

  // The missing left side is assumed. First it looks for a vertical line going down from the
  // bottom's left end, which would make this a cell of a larger grid.
  void TryOpenOnTheLeft(const RLINE& h, const RLINE& right, const RLINE& bottom, const SortedLines& vertical) {
    const int below = vertical.Match(LineEnd::kStart, {bottom.x1, bottom.y1}, Tolerance(bottom));
    if (IsCellOfColumn(below, vertical, right)) return;
    const int height = right.y2 - right.y1;
    const int width = h.x2 - h.x1;
    // The missing side is taken to be as thick as the one found, hence twice the right side's
    // width.
    if (height - (bottom.width + h.width) > 5 * height / 9 && width - 2 * right.width > 5 * width / 9 &&
        !IsIrregularBox(h, right, height)) {
      // Copying the right side keeps its thickness for AddLineBoxZone; only the position changes,
      // to the start of the top line.
      RLINE left = right;
      left.x1 = left.x2 = h.x1;
      left.y1 = h.y1;
      left.y2 = right.y2;
      AddLineBoxZone(h, left, right, bottom);
    }
  }

  // Mirrors TryOpenOnTheLeft, but the neighbour that shows a column is a vertical line ending at
  // the top's right end, thus above the box.
  void TryOpenOnTheRight(const RLINE& h, const RLINE& left, const RLINE& bottom, const SortedLines& vertical) {
    const int above = vertical.Match(LineEnd::kEnd, {h.x2, h.y2}, Tolerance(h));
    if (IsCellOfColumn(above, vertical, left)) return;
    const int height = left.y2 - left.y1;
    const int width = h.x2 - h.x1;
    if (height - h.width - bottom.width > 5 * height / 9 && width - 2 * left.width > 5 * width / 9) {
      RLINE right = left;
      right.x1 = right.x2 = h.x2;
      right.y1 = h.y2;
      right.y2 = left.y2;
      if (!IsIrregularBox(h, right, height)) AddLineBoxZone(h, left, right, bottom);
    }
  }

  // The span doesn't own its runs; callers take what they need from one row before reading the
  // next with the same reader.
  std::span<const PixelRun> RunsOf(RunReader& reader, int y) const { return reader.Black(image_->Row(y)); }

  bool BlackBetween(int y, int from, int to) const {
    RunReader reader(std::max(0, from), std::min(width_, to));
    return !RunsOf(reader, y).empty();
  }

  // A box whose right side is not a straight line, for instance a letter or a drawing met by a line.
  bool IsIrregularBox(const RLINE& h, const RLINE& side, int height) const {
    // Works in two parts. It climbs through the thickness of the top line to learn its real
    // extent, then walks down half the height and watches how far the right end of the ink moves
    // and whether the ink widens. A line outside the image counts as regular.
    const int from = std::max(0, h.x1);
    const int to = std::min(width_, h.x2);
    if (to <= from || h.y1 < 0 || h.y1 >= height_) return false;
    const int half = (h.x2 - h.x1) / 2;
    RunReader reader(from, to);
    int extent_start = h.x1;
    int extent_end = h.x2;
    int climbed = h.y1;
    std::span<const PixelRun> runs = RunsOf(reader, h.y1);
    if (!runs.empty() && h.y1 > 0) {
      int span = runs.back().end - runs.front().start;
      // Climbs only while the ink spans more than half the line, so the extent kept is that of the
      // topmost row still belonging to the line.
      for (int y = h.y1, n = 0; n <= h.width && y >= 0 && span > half; ++n, --y) {
        // The climb ends above the last row it read, also when that row is blank.
        runs = RunsOf(reader, y);
        climbed = y - 1;
        if (runs.empty()) break;
        span = runs.back().end - runs.front().start;
        if (span > half) {
          extent_start = runs.front().start;
          extent_end = runs.back().end;
        }
      }
    }

    const int right_bound = std::min(width_, std::max(side.x1, h.x2) + h.width);
    RunReader wide(from, std::max(from, right_bound));
    int previous_start = extent_start;
    int previous_end = extent_end;
    // Start values lie on the wrong side of each other: if no row below has ink, the difference
    // stays negative and the box counts as regular.
    int min_end = h.x2 + 2 * h.width;
    int max_end = 0;
    int same = 0, right_grow = 0, left_grow = 0, beyond = 0, same_end = 0;
    if (height >= 2) {
      for (int i = 1; i <= height / 2; ++i) {
        // `climbed` is one above the last row read. If that was row 50, `climbed` is 49 and the
        // walk down starts at row 52.
        const int y = climbed + 2 + i;
        if (y < 0) continue;
        if (y >= height_) break;
        const std::span<const PixelRun> row = RunsOf(wide, y);
        if (row.empty()) continue;
        // Growth is measured only in rows of one run, where the ink is a single stroke or a filled
        // shape rather than two sides.
        if (row.size() == 1) {
          if (row[0].start == previous_start && row[0].end == previous_end) ++same;
          if (row[0].end > previous_end) right_grow += row[0].end - previous_end;
          if (previous_start > row[0].start) left_grow += previous_start - row[0].start;
        }
        const int last_end = row.back().end;
        if (last_end > previous_end) ++beyond;
        if (last_end == previous_end) ++same_end;
        // Ends the walk early for a clearly straight side: with a height of 40, six repeated ends
        // within the first eight rows are enough.
        if (same_end > static_cast<int>(static_cast<unsigned>(height) >> 3) && i - same_end < 3) break;
        max_end = std::max(max_end, last_end);
        min_end = std::min(min_end, last_end);
        previous_start = row.front().start;
        previous_end = last_end;
      }
    }
    const int width = h.x2 - h.x1;
    // An end that wanders by no more than an eighth of the width, 5 pixels in 40, is a straight
    // side.
    if (max_end - min_end <= width / 8) return false;
    if (beyond >= height / 12 && same_end + beyond > height / 4) return true;
    if (right_grow < dpi_.cx / kGrowthShare || left_grow < dpi_.cx / kGrowthShare) return false;
    if (same > dpi_.cy / kSameRowShare) return false;
    // What remains widens to both sides with hardly a repeated row. It is irregular once the total
    // growth reaches a quarter of the line's width, 10 pixels in 40.
    return left_grow + right_grow >= width / 4;
  }

  // The row beyond which a line's ink ends, walking outward from its first row; -1 for none.
  int FindLineOuterEdge(const RLINE& line, bool upward) const {
    // Steps outward from the line's own row until a row with ink is black for less than a third of
    // the line's length. For a 4-pixel line the walk tests offsets up to 6 and, finding none,
    // settles on 7; the result is clamped to the image.
    const int from = std::max(0, line.x1);
    const int to = std::min(width_, line.x2);
    if (to <= from || line.y1 < 0 || line.y1 >= height_) return -1;
    RunReader reader(from, to);
    const int step = upward ? -1 : 1;
    const int limit = kOuterEdgeClimbHalves * line.width / 2;
    int offset = 0;
    for (int k = 0;; ++k) {
      const std::span<const PixelRun> runs = RunsOf(reader, line.y1 + step * k);
      if (!runs.empty() && BlackLength(runs) < (line.x2 - line.x1) / 3) {
        offset = k;
        break;
      }
      const int next = line.y1 + step * (k + 1);
      if (k >= limit || next < 0 || next >= height_) {
        offset = k + 1;
        break;
      }
    }
    return std::clamp(line.y1 + step * offset, 0, height_ - 1);
  }

  void AddLineBoxZone(const RLINE& top, const RLINE& left, const RLINE& right, const RLINE& bottom) {
    // The window is the outline grown by its thickest line, so that the component search can't run
    // off into text touching the box. The outer edges then replace the top and bottom guesses
    // where they can be found.
    const int m = std::max({top.width, left.width, right.width, bottom.width});
    RECT window = {std::max(0, top.x1 - m), std::max(0, std::min(top.y1, top.y2) - m), std::min(width_, top.x2 + m),
                   std::min(height_, std::max(bottom.y1, bottom.y2) + m)};
    if (const int edge = FindLineOuterEdge(top, true); edge >= 0) window.top = edge;
    if (const int edge = FindLineOuterEdge(bottom, false); edge >= 0) window.bottom = edge;

    POINT seed;
    if (!FindSeed(top, m, seed)) return;
    RECT component;
    if (ImageSegment1l(image_, seed, &component, &window) < 0) return;
    // The union with the lines keeps the box from shrinking when a broken outline makes the
    // connected component cover only a part.
    const RECT box = {std::min({component.left, left.x1, left.x2}), std::min({component.top, top.y1, top.y2}),
                      std::max({component.right, right.x1, right.x2}),
                      std::max({component.bottom, bottom.y1, bottom.y2})};
    AddCheckboxZone(box);
  }

  // The component search needs a black starting pixel, but a line's start may fall on white. Then
  // the first ink in a square of 2 * `m` pixels to the right and below is taken; without any, the
  // box is dropped.
  bool FindSeed(const RLINE& top, int m, POINT& seed) const {
    if (top.x1 < 0 || top.x1 >= width_ || top.y1 < 0 || top.y1 >= height_) return false;
    if (IsBlackPixel(*image_, top.x1, top.y1)) {
      seed = {top.x1, top.y1};
      return true;
    }
    RunReader reader(top.x1, std::min(width_, top.x1 + 2 * m));
    for (int y = top.y1; y < std::min(height_, top.y1 + 2 * m); ++y) {
      const std::span<const PixelRun> runs = RunsOf(reader, y);
      if (!runs.empty()) {
        seed = {runs.front().start, y};
        return true;
      }
    }
    return false;
  }

  // Looks through all OCR zones of the page, those present before the search as well as check
  // boxes already added.
  bool MeetsOCRZone(const RECT& rect) const {
    for (int i = 0; i < page_.OCRZoneCount(); ++i) {
      if (!IsEmpty(Intersection(page_.OCRZone(i)->rect, rect))) return true;
    }
    return false;
  }

  // The only place that inserts zones. Callers aren't told whether a box was dropped, so a
  // tracer's "closed" result means an outline was seen, not that a zone exists.
  void AddCheckboxZone(const RECT& box) {
    if (IsEmpty(box) || MeetsOCRZone(box)) return;
    _ZONE zone = {};
    zone.rect = box;
    zone.type = ZT_FLOW;
    zone.fm = FM_OMR;
    zone.rm = RM_OMR;
    if (!page_.InsertOCRZone(page_.OCRZoneCount(), zone)) return;
    if (trace_) std::fprintf(trace_, "\t%d\t%d\t%d\t%d\n", box.left, box.top, box.right, box.bottom);
  }

  // ---- Tracing boxes row by row from a horizontal line

  struct TraceWindow {
    int x_left;
    int x_right;
    int w;
    int middle;
    int edge_tolerance;
  };

  // Updates the trace from one row: picks the runs that can be the left and right sides, counts
  // those lying on the line's ends, and tells whether the row is a full line. A blank row changes
  // nothing.
  void AnalyseBoxRow(std::span<const PixelRun> runs, const TraceWindow& span, BoxTrace& trace) const {
    if (runs.empty()) return;
    const int xl = span.x_left, xr = span.x_right, w = span.w;
    size_t first = 0, last = 0;
    bool has_right_edge = true;
    // A lone run passing both ends by the line's thickness is a longer rule, not a box border, so
    // it gives no right edge.
    if (runs.size() == 1 && runs[0].start <= xl - w && runs[0].end >= xr + w) {
      has_right_edge = false;
    } else {
      first = runs.size() - 1;
      for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].start >= xl - w) {
          first = i;
          break;
        }
      }
      bool found_last = false;
      for (size_t i = runs.size(); i-- > 0;) {
        // A run may end up to twice the thickness beyond the line if it starts at or before the
        // line's end, as a thick right side does.
        if (runs[i].end <= xr + w || (runs[i].end <= xr + 2 * w && runs[i].start <= xr)) {
          last = i;
          found_last = true;
          break;
        }
      }
      if (!found_last) first = last = 0;
    }
    trace.left_x = runs[first].start;
    if (std::abs(xl - trace.left_x) <= span.edge_tolerance) ++trace.count_left;
    trace.right_x = has_right_edge ? runs[last].end : -1;
    if (has_right_edge && std::abs(xr - trace.right_x) <= span.edge_tolerance) ++trace.count_right;
    const int black = first <= last ? BlackLength(runs.subspan(first, last - first + 1)) : 0;
    trace.full = black > (xr - xl) * 8 / 10;
    if (trace.full) ++trace.count_full;
    // Starting from the line's own ends, the box can only grow outward.
    trace.min_left = std::min(trace.min_left, trace.left_x);
    if (trace.right_x != -1) trace.max_right = std::max(trace.max_right, trace.right_x);

    // Short runs at the left after a full row are the strokes of a letter, not the sides of a box.
    if (trace.full) {
      trace.seen_full = true;
      if (trace.small_before > 0) {
        ++trace.full_after_small;
        trace.full_after_small_seen = true;
      }
    } else if (runs.size() == 1 && trace.seen_full && runs[0].end < span.middle) {
      ++(trace.full_after_small_seen ? trace.small_after : trace.small_before);
    }
  }

  bool EdgesStraight(const BoxTrace& trace, int r) const {
    const int last = std::min<int>(r, static_cast<int>(trace.left_edges.size()) - 1);
    return last < 0 || (!IsEdgeDrifting(trace.left_edges, last) && !IsEdgeDrifting(trace.right_edges, last));
  }

  // Leaves more than 5/8 after two lines: 40 rows with `w` = 7 leave 26 > 25 and pass, `w` = 8
  // leaves 24 and fails. The tracers use it for the width too.
  static bool TallEnough(int rows, int w) { return rows - 2 * w > 5 * rows / 8; }

  // One good side is enough, so a box with a broken side still closes. At `r` = 20 that side must
  // have matched in more than 16 rows.
  bool SidesFound(const BoxTrace& trace, int r) const {
    return (trace.count_left > 4 * r / 5 || trace.count_right > 4 * r / 5) && min_y_ <= r && r <= max_y_;
  }

  // Rows with ink between two columns, counted from `from` in steps of `step`, at most `limit` of them. The count
  // when an empty row ended them, else 0.
  int InkRowsUntilBlank(int from, int step, int limit, int left, int right) const {
    // Returning 0 at the limit or the image border matters: ink that runs on is something other
    // than the line's own thickness, and the trace then starts at the line's given row.
    int count = 0;
    for (int y = from; count < limit && y >= 0 && y < height_; y += step, ++count) {
      if (!BlackBetween(y, left, right)) return count;
    }
    return 0;
  }

  bool TraceBoxesFromLine(const RLINE& h) {
    if (h.x2 <= h.x1) return false;
    const int w = h.width;
    // At 300 dpi, with `w` = 6 and a mean width of 40, the edge tolerance is min(max(3, 2), 4) = 3
    // pixels.
    const TraceWindow span = {h.x1, h.x2, w, (h.x1 + h.x2) / 2,
                              std::min(std::max(w / 2, dpi_.cx / kGapToleranceShare), mean_x_ / 10)};
    RunReader reader(std::max(0, h.x1 - 3 * w), std::min(width_, h.x2 + 3 * w));
    const int climb = 3 * w / 2 + 1;
    BoxTrace trace;
    const int down = TraceDownward(h, span, reader, climb, trace);
    if (down < 0) return false;
    // TraceUpward stands first so that it runs even when the downward walk closed an outline.
    return TraceUpward(h, span, reader, climb, trace) || down > 0;
  }

  // The first and last run of a row lie within the gap tolerance of the edges traced so far.
  bool ContinuesEdges(std::span<const PixelRun> runs, const BoxTrace& trace) const {
    const int gap = dpi_.cx / kGapToleranceShare;
    return !runs.empty() && std::abs(runs.front().start - trace.left_x) <= gap &&
           std::abs(runs.back().end - trace.right_x) <= gap;
  }

  // -1 when the line's top is off the image, else whether an outline closed.
  int TraceDownward(const RLINE& h, const TraceWindow& span, RunReader& reader, int climb, BoxTrace& trace) {
    // Moves up to the line's first inked row, so that row 0 of the trace is the upper rim of the
    // box.
    int top = h.y1 - InkRowsUntilBlank(h.y1 - 1, -1, climb, h.x1, h.x2);
    if (top < 0 || top >= height_) return -1;
    trace.Reset(h.x1, h.x2);
    trace.seen_full = false;
    trace.full_count = 1;
    bool closed = false;
    for (int r = 0; top + r < height_; ++r) {
      const std::span<const PixelRun> runs = RunsOf(reader, top + r);
      const bool has_runs = !runs.empty();
      const bool previous_full = trace.full;
      AnalyseBoxRow(runs, span, trace);
      trace.Record(r);
      bool bridging = false;
      // A one-row gap in the outline is bridged only if the next row carries on at both edges;
      // otherwise the blank row ends the outline.
      if (!has_runs && !trace.bridged && top + r + 1 < height_ && ContinuesEdges(RunsOf(reader, top + r + 1), trace)) {
        trace.bridged = bridging = true;
      }
      // Counts the thickness of the line just crossed: three full rows give 1, 2, 3, and the first
      // row that isn't full keeps the 3 for computing `skip` below.
      trace.full_count = trace.full + (!has_runs || previous_full ? trace.full_count : 0);
      if (!bridging && SidesFound(trace, r) &&
          ((!has_runs && trace.full_count > 0) || (!trace.full && previous_full && trace.count_full > 0))) {
        int skip = 0;
        bool look_ended_blank = false;
        if (has_runs) {
          // Boxes stacked in a column share a line, so the box ends in the middle of it. If a
          // blank row follows within `w` + 1 rows, nothing is stacked below, and the box takes in
          // everything down to that row.
          skip = trace.full_count / 2;
          for (int n = 1; n <= span.w + 1 && top + r + n < height_; ++n) {
            if (RunsOf(reader, top + r + n).empty()) {
              r += n;
              skip = 0;
              look_ended_blank = true;
              break;
            }
          }
        }
        const int width = trace.max_right - trace.min_left;
        if (EdgesStraight(trace, r) && trace.SmallRows() < r / 2 && TallEnough(r - skip, span.w) &&
            TallEnough(width, span.w)) {
          AddCheckboxZone({trace.min_left, top, trace.max_right, top + r - skip});
        }
        closed = true;
        // The shared line becomes the top of the next box. With `top` 100, `r` 40 and `skip` 2 the
        // new top is 138, and `r` = 2 stands for row 140 again, so no row is read twice.
        top += r - skip;
        trace.Reset(h.x1, h.x2);
        if (look_ended_blank || !has_runs) break;
        r = skip;
        continue;
      }
      if (!has_runs && !bridging) break;
    }
    return closed ? 1 : 0;
  }

  bool TraceUpward(const RLINE& h, const TraceWindow& span, RunReader& reader, int climb, BoxTrace& trace) {
    // `base` is the row just below the line's ink; the walk begins one row above it, and the
    // zone's bottom is `base` itself.
    int base = h.y1 + InkRowsUntilBlank(h.y1, 1, climb, h.x1, h.x2);
    const int right_threshold = h.x2 - (h.x2 - h.x1) / 5;
    trace.Reset(h.x1, h.x2);
    trace.seen_full = false;
    bool closed = false;
    for (int r = 0;; ++r) {
      const int y = base > 0 ? base - 1 - r : -r;
      if (y < 0 || y >= height_) break;
      const std::span<const PixelRun> runs = RunsOf(reader, y);
      const bool has_runs = !runs.empty();
      const bool previous_full = trace.full;
      AnalyseBoxRow(runs, span, trace);
      trace.Record(r);
      // Unlike the downward walk, any ink in the row above is enough to bridge the gap.
      if (!has_runs && !trace.bridged && y > 0 && !RunsOf(reader, y - 1).empty()) {
        trace.bridged = true;
        continue;
      }
      trace.full_count = trace.full + (!trace.full || previous_full ? trace.full_count : 0);
      if (SidesFound(trace, r) && (!has_runs || (!trace.full && previous_full && trace.count_full > 0))) {
        int skip = 0;
        if (has_runs) {
          skip = trace.full_count / 2;
          for (int n = 0; n <= span.w && y - n >= 0; ++n) {
            if (RunsOf(reader, y - n).empty()) {
              // The look began on the row itself, so the blank row lies n rows up.
              r += n;
              skip = 0;
              break;
            }
          }
        }
        int right_edge_row = -1;
        // Finds the highest recorded row whose right edge reaches the last fifth of the line. It
        // must lie within two rows of the top, so a shape whose right side stops halfway, as in an
        // "h", is rejected.
        for (int k = std::min<int>(r, static_cast<int>(trace.right_edges.size()) - 1); k >= 0; --k) {
          if (trace.right_edges[k] >= right_threshold) {
            right_edge_row = k;
            break;
          }
        }
        const int width = trace.max_right - trace.min_left;
        if (EdgesStraight(trace, r) && trace.SmallRows() < r / 2 && r - right_edge_row <= 2 &&
            TallEnough(r + skip, span.w) && TallEnough(width, span.w)) {
          AddCheckboxZone({trace.min_left, base - r + skip, trace.max_right, base});
        }
        closed = true;
        // Row `r` = `skip` counted from the new base is the row just read: base 200, `r` 40 and
        // `skip` 2 give 162, and 162 - 1 - 2 = 159 = 200 - 1 - 40.
        base = base - r + skip;
        trace.Reset(h.x1, h.x2);
        // A blank row above a box's top line need not end a column of boxes: the trace goes on above it.
        if (!has_runs) break;
        r = skip;
        continue;
      }
      if (!has_runs) break;
    }
    return closed;
  }

  // A horizontal line across the top of a box whose left side is `v`, from the runs of its first rows.
  bool LineFromVerticalTop(const RLINE& v, RLINE& line) const {
    // Covers boxes whose top line was missed by the line search. Over the first 2 * `w` rows it
    // takes runs that touch the side and are of box width, and joins them into one line for the
    // tracer.
    const int w = v.width;
    if (w == 0) return false;
    const int x = v.x1;
    const int a_left = std::max(0, x - 2 * w);
    const int a_right = std::min(width_, a_left + max_x_ + 4 * w);
    const int b_left = std::max(0, a_left - 10 * w);
    const int b_right = std::min(width_, a_right + 3 * w);
    if (a_right <= a_left || b_right <= b_left) return false;
    RunReader inner(a_left, a_right);
    RunReader outer(b_left, b_right);
    int count = 0, left = x, right = x;
    for (int y = std::max(0, v.y1); y < std::min(height_, v.y1 + 2 * w); ++y) {
      const std::span<const PixelRun> wide = RunsOf(outer, y);
      // Black that runs on beyond the wide window is not the top of a box.
      if (!wide.empty() && (wide.front().start <= b_left || wide.back().end >= b_right)) break;
      for (const PixelRun& run : RunsOf(inner, y)) {
        if (run.start <= x + w && run.end >= x - w && run.Length() > min_x_ && run.Length() < max_x_) {
          ++count;
          left = std::min(left, run.start);
          right = std::max(right, run.end);
          break;
        }
      }
    }
    if (count < 1) return false;
    line = v;
    line.x1 = left;
    line.x2 = right;
    // Puts the line in the middle of the rows found: 6 rows from y 200 give 203.
    line.y1 = line.y2 = v.y1 + count / 2;
    line.width = static_cast<uint16_t>(w);
    return true;
  }

  CPage& page_;
  const CImage* image_ = nullptr;
  std::unique_ptr<ImageReadLock> lock_;
  int width_ = 0;
  int height_ = 0;
  SIZE dpi_ = {};
  int min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0, mean_x_ = 0, mean_y_ = 0;
  std::FILE* trace_ = nullptr;
};

constexpr int kAllLines = -1;

LineRequest BoxLineRequest(bool vertical, int min_length, int max_length, int thickness_dpi) {
  // Thickness is measured across the line, so callers pass the vertical resolution for horizontal
  // lines and the horizontal one for vertical lines; 300 dpi allows 20 pixels.
  return {.vertical = vertical,
          .min_length = min_length,
          .max_thickness = thickness_dpi / kLineThicknessShare,
          .max_length = max_length};
}

RECERR FindAndReadBoxes(CPage& page) {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  const SIZE dpi = image->GetResolution();
  // Must use the same conversion as Init, or the lines searched for would not fit the sizes the
  // finder accepts.
  const int min_x = sts_DecompFindCheckboxesMinSizeX * dpi.cx / kSizeUnitsPerInch;
  const int max_x = sts_DecompFindCheckboxesMaxSizeX * dpi.cx / kSizeUnitsPerInch;
  const int min_y = sts_DecompFindCheckboxesMinSizeY * dpi.cx / kSizeUnitsPerInch;
  const int max_y = sts_DecompFindCheckboxesMaxSizeY * dpi.cx / kSizeUnitsPerInch;

  // Start from an empty list: the count taken after the first search is the boundary between
  // horizontal and vertical lines, and leftovers would shift it.
  page.DeleteLine(kAllLines);
  RETURN_IF_FAILED(ImgSearchLine(page, nullptr, BoxLineRequest(false, min_x, max_x, dpi.cy)));
  const int horizontal_count = page.LineCount();
  const ScopeExit drop_lines([&] { page.DeleteLine(kAllLines); });
  RETURN_IF_FAILED(ImgSearchLine(page, nullptr, BoxLineRequest(true, min_y, max_y, dpi.cx)));

  const std::span<RLINE> lines = page.Lines();
  // The lines are copied, so the sorted lists don't depend on the page's own list later on.
  const SortedLines horizontal(LineList(lines.begin(), lines.begin() + horizontal_count));
  const SortedLines vertical(LineList(lines.begin() + horizontal_count, lines.end()));

  CCheckboxFinder finder(page);
  RETURN_IF_FAILED(finder.Init());
  RETURN_IF_FAILED(finder.FindLineBoxes(horizontal, vertical));
  // Comes after the search, because the module reads the zones the search has just inserted.
  RETURN_IF_FAILED(finder.RecognizeCheckboxMarks());
  if (!findcheckbox_zonefile.empty()) OCRZoneSaveZones(page, findcheckbox_zonefile.c_str());
  return REC_OK;
}

// Follows the profile from `from` while each step goes the way of `before` (e[k+1] < e[k] for a falling stretch),
// letting plateaus of one or two equal steps continue it. Returns where the plateau that ends it starts and how many
// equal steps it holds.
template <class Step>
std::pair<int, int> FollowStretch(std::span<const int> edges, int from, int last, Step goes_on) {
  // For 9, 8, 8, 7, 7, 7, 7 falling, the single repeat of 8 is passed because 7 follows, and the
  // result is {3, 3}: the final plateau starts at index 3 and holds three equal steps. A plain
  // change of direction gives a plateau of 0.
  int k = from;
  while (k < last) {
    if (goes_on(edges[k + 1], edges[k])) {
      ++k;
      continue;
    }
    int plateau = 0;
    while (k + plateau < last && edges[k + plateau + 1] == edges[k + plateau]) ++plateau;
    const int end = k + plateau;
    if (plateau >= 1 && plateau <= 2 && end < last && goes_on(edges[end + 1], edges[end])) {
      k = end;
      continue;
    }
    return {k, plateau};
  }
  return {k, 0};
}

}  // namespace

// Splits the profile into falling and rising stretches and reports drift when one covers more than
// an eighth of the rows; with `last` = 40 that is more than 5. A `last` outside the profile gives
// false.
bool IsEdgeDrifting(std::span<const int> edges, int last) {
  if (last <= 0 || last >= static_cast<int>(edges.size())) return false;
  const int q = last / 8;
  bool straight = false;
  for (int i = 0; i < last;) {
    const auto [falls_to, flat] = FollowStretch(edges, i, last, [](int next, int here) { return next < here; });
    // A long plateau beginning within the first three rows shows a straight side, and no later
    // stretch can then turn the result into drift.
    if (flat >= q && falls_to <= 2) straight = true;
    const int rise_from = falls_to + flat;
    const auto [rises_to, rise_flat] =
        FollowStretch(edges, rise_from, last, [](int next, int here) { return next > here; });
    if (!straight && (falls_to - i > q || rises_to - rise_from > q)) return true;
    // Moves on at least one row, so the loop ends even when neither stretch advances.
    i = std::max(i + 1, rises_to + rise_flat);
  }
  return false;
}

RECERR FindCheckboxes(CPage& page) { return FindAndReadBoxes(page); }

// Creates the image first, since Init only fetches it. False covers both an error and no outline;
// marks are not read here.
bool TraceCheckboxesFromLine(CPage& page, const RLINE& line) {
  if (!page.CreateImage(II_BW)) return false;
  CCheckboxFinder finder(page);
  return !Failed(finder.Init()) && finder.TraceBoxes(line);
}

}  // namespace velmora
