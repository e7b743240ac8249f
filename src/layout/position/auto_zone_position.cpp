/*
 * Finds the one shift that lines up the user zones with the ink of the page's 1-bit image, and
 * moves their layouts by it. Zones and the columns and rows of tables become elements; each
 * element yields candidates, ranges of displacement where its edges miss the ink. A sweep over dy
 * turns the candidates into results by vote, and each promising result is then tested along x
 * against the edges of components. The steps run in a fixed order, as each reads the members that
 * the one before it filled. When too few elements agree, the zones stay where they are.
 */
#include "layout/position/auto_zone_position.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "layout/segment/segmentation.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kRowWindowRise = 30;         // a table row also looks this far up for the line above it
constexpr int kMinLineSegmentHeight = 15;  // smaller segments are specks or punctuation
constexpr int kNarrowGap = 6;              // gaps between components narrower than this are within a word
constexpr int kMinComponentSide = 3;       // components kept for the x test: 3 < width <= 200, 5 < height <= 100
constexpr int kMaxComponentWidth = 200;
constexpr int kMinComponentHeight = 5;
constexpr int kMaxComponentHeight = 100;
constexpr int kMaxComponentAspect = 5;

// Rectangles and columns are the plain elements: they are tried on white corridors and again along
// x. A row is tried by the text lines only, so it votes on dy and has no say on dx.
enum class ElementKind { kRect = 0, kRow = 1, kColumn = 2 };

struct Element {
  RECT rect;
  ElementKind kind;
};

// The element fits for every dx in [dx0, dx0 + dx_length] and dy in [dy0, dy0 + dy_length].
struct Candidate {
  int element;
  int dx0, dy0, dx_length, dy_length;
};

// A range of dx, both ends included, that keeps an element's left and right edges in gaps; the
// weight counts the component edges between those two gaps.
struct Placement {
  int element;
  int dx0, dx_length, weight;
};

// The vote over dy fills this with a first dx and its range. The test along x then adds placements
// and replaces dx, votes and weight, so votes means something else after ReVoteDisplacement than
// before it.
struct Result {
  int dy = 0;
  int dx = 0;
  int dx_start = 0;
  int dx_length = 0;
  int votes = 0;
  int weight = 0;
  std::vector<int> coverage;
  std::vector<Placement> placements;
};

struct EdgeEvent {
  int x, top, bottom, sign;  // +1 a component's left edge, -1 its right edge, 0 a window border
};

// A start or the end of a range, swept in order of position, starts first.
struct SweepEvent {
  int position;
  bool is_end;
  int index;
};

// With starts first, ranges that only touch still overlap: 3 to 7 and 7 to 9 are both open at 7. A
// range of length zero is also opened before it is closed, which the erase in both sweeps relies
// on.
void SortSweep(std::vector<SweepEvent>& events) {
  std::stable_sort(events.begin(), events.end(), [](const SweepEvent& a, const SweepEvent& b) {
    return a.position != b.position ? a.position < b.position : !a.is_end && b.is_end;
  });
}

// One object serves one Run, since its vectors are filled and not cleared.
class AutoZonePositioner {
 public:
  AutoZonePositioner(CPage& page, const CImage& image, int range)
      : page_(page), image_(image), range_(range), width_(image.Width()), height_(image.Height()) {}

  // Writes dx and dy only when a displacement wins; an early return with REC_OK leaves them as the
  // caller set them, so they must be initialised.
  RECERR Run(int zone, int& dx, int& dy) {
    RETURN_IF_FAILED(BuildElements(zone));
    if (elements_.empty()) return REC_OK;
    ComputeMargins();
    RETURN_IF_FAILED(CollectCandidates());
    if (candidates_.empty()) return REC_OK;
    VoteDisplacements();
    if (results_.empty()) return REC_OK;
    // ChooseDisplacement stops at the first result that can no longer win, which is right only
    // with the most votes in front. Among equal votes the smallest vertical move is tried first.
    std::stable_sort(results_.begin(), results_.end(), [](const Result& a, const Result& b) {
      return a.votes != b.votes ? a.votes > b.votes : std::abs(a.dy) < std::abs(b.dy);
    });
    RETURN_IF_FAILED(CollectZoneComponents());
    ChooseDisplacement(dx, dy);
    return REC_OK;
  }

 private:
  // ---- Elements

  RECERR BuildElements(int selected) {
    for (int i = 0; i < page_.UserZoneCount(); ++i) {
      if (selected != kAllZones && i != selected) continue;
      const CZone& zone = *page_.UserZone(i);
      CTable* table = page_.GetTableInfoFromUserZone(i);
      if (!table) {
        for (const RECT& rect : zone.Rects()) elements_.push_back({rect, ElementKind::kRect});
        continue;
      }
      RETURN_IF_FAILED(AddTableElements(zone.rect, *table));
    }
    // Everything but rows is counted as plain; the bars for the votes are built from this count.
    for (const Element& element : elements_) plain_count_ += element.kind != ElementKind::kRow;
    has_rows_ = plain_count_ != static_cast<int>(elements_.size());
    return REC_OK;
  }

  // Splitter positions are relative to the zone, and n of them make n + 1 strips: in a zone from x
  // = 100 to 400, splitters at 80 and 200 give columns 100-180, 180-300 and 300-400. The last
  // strip has no splitter of its own and is added after the loop.
  RECERR AddTableElements(const RECT& zone, CTable& table) {
    RETURN_IF_FAILED(table.StartNextVSplitter());
    int previous = 0;
    for (;;) {
      int x = 0, y1 = 0, y2 = 0;
      const RECERR result = table.GetNextVSplitter(x, y1, y2, true);
      if (result == IMG_NOMORE_WARN) break;
      RETURN_IF_FAILED(result);
      elements_.push_back({{zone.left + previous, zone.top + y1, zone.left + x, zone.top + y2}, ElementKind::kColumn});
      previous = x;
    }
    elements_.push_back({{zone.left + previous, zone.top, zone.right, zone.bottom}, ElementKind::kColumn});
    RETURN_IF_FAILED(table.StartNextHSplitter());
    previous = 0;
    for (;;) {
      int y = 0;
      const RECERR result = table.GetNextHSplitter(y);
      if (result == IMG_NOMORE_WARN) break;
      RETURN_IF_FAILED(result);
      elements_.push_back({{zone.left, zone.top + previous, zone.right, zone.top + y}, ElementKind::kRow});
      previous = y;
    }
    elements_.push_back({{zone.left, zone.top + previous, zone.right, zone.bottom}, ElementKind::kRow});
    return REC_OK;
  }

  // All elements move together, so the one nearest an edge of the image limits them all: with a
  // range of 40 and the leftmost element at x = 25, the margin to the left is 25.
  void ComputeMargins() {
    RECT extent = elements_.front().rect;
    for (const Element& element : elements_) extent = BoundingBox(extent, element.rect);
    margin_ = {std::min(range_, extent.left), std::min(range_, extent.top), std::min(range_, width_ - 1 - extent.right),
               std::min(range_, height_ - 1 - extent.bottom)};
  }

  RECT WindowOf(const Element& element) const {
    RECT window = {std::max(0, element.rect.left - margin_.left), std::max(0, element.rect.top - margin_.top),
                   std::min(width_ - 1, element.rect.right + margin_.right),
                   std::min(height_ - 1, element.rect.bottom + margin_.bottom)};
    if (element.kind == ElementKind::kRow) window.top = window.top > kRowWindowRise ? window.top - kRowWindowRise : 0;
    return window;
  }

  // ---- Candidates

  RECERR CollectCandidates() {
    for (int e = 0; e < static_cast<int>(elements_.size()); ++e) {
      if (elements_[e].kind == ElementKind::kRow) {
        RETURN_IF_FAILED(RowCandidates(e));
      } else {
        FindCorridors(e);
      }
    }
    return REC_OK;
  }

  // A table row fits where its top falls between two text lines.
  RECERR RowCandidates(int e) {
    const Element& element = elements_[e];
    const RECT window = WindowOf(element);
    Segmentation segmentation;
    RETURN_IF_FAILED(DecompSegment(image_, &window, {}, segmentation));
    const std::vector<DECOMPSEGM>& segments = segmentation.segments;
    if (segments.size() < 2) return REC_OK;
    CMean heights;
    for (const DECOMPSEGM& segment : segments) heights.Add(Height(segment.rect));
    const int h = heights.Get(50, 5, 10, 1);

    struct TextLine {
      int top, bottom, width, middle;
    };
    auto line_of = [](const RECT& rect) {
      return TextLine{rect.top, rect.bottom, Width(rect), (rect.top + rect.bottom) / 2};
    };
    TextLine line = line_of(segments.front().rect);
    RECT previous = segments.front().rect;
    // The row's top may lie anywhere in the gap: with its top at 210 and a gap from 200 to 216, dy
    // runs from -10 to 6. The range of dx is all that the window allows. An averaged line bottom
    // can fall below the next top, so the length is made absolute; a negative one would end before
    // it starts in the sweep.
    auto emit = [&](int gap_top, int next_top) {
      candidates_.push_back({e, window.left - element.rect.left, gap_top - element.rect.top,
                             Width(window) - Width(element.rect), std::abs(next_top - gap_top)});
    };
    for (size_t i = 1; i < segments.size(); ++i) {
      const RECT& s = segments[i].rect;
      if (Height(s) < kMinLineSegmentHeight) continue;
      const int s_middle = (s.top + s.bottom) / 2;
      // A segment that overlaps the previous one, or starts less than a usual height below it, may
      // still belong to the same line; the inner test decides that against the line's averaged
      // edges.
      if (s.top < previous.bottom || s.top - previous.top < h) {
        if (s.top - line.top < h || (s.top <= line.middle && s_middle < line.bottom)) {
          const int total = line.width + Width(s);
          if (total > 0) {
            // Averages weighted by width let long pieces settle the line: a top of 100 over 300
            // pixels joined by a top of 104 over 100 pixels gives 101. The middle and the edges
            // must be computed before the width is updated.
            line.middle = (line.middle * line.width + s_middle * Width(s)) / total;
            line.top = (line.top * line.width + s.top * Width(s)) / total;
            line.bottom = (line.bottom * line.width + s.bottom * Width(s)) / total;
          }
          line.width = total;
        } else {
          emit(line.bottom, s.top);
          line = line_of(s);
        }
        previous = s;
        // Below this point a row of this height would reach past the window.
        if (s.top > window.bottom - Height(element.rect)) break;
      } else {
        emit(previous.bottom, s.top);
        line = line_of(s);
        previous = s;
      }
    }
    return REC_OK;
  }

  // Tells a stroke from a lone speck within one byte: 0x18 has two black pixels side by side and
  // counts, 0x24 has two separate ones and does not.
  static bool HasAdjacentBlack(uint8_t byte) { return (byte & (byte >> 1)) != 0; }

  // A plain element fits where its top and bottom edges fall on white, over a stretch at least as wide as itself.
  void FindCorridors(int e) {
    const Element& element = elements_[e];
    const RECT window = WindowOf(element);
    const int eh = Height(element.rect);
    const int ew = Width(element.rect);
    const int wb = (ew + 7) / 8;
    const int rb = std::min((window.right + 7) / 8, image_.GetBytesPerLine());
    bool in_run = false;
    int run_y0 = 0, x0 = 0, x1 = 0, last_y = 0;
    auto end_run = [&] {
      if (in_run) {
        // An element at left 100 and 200 wide in a corridor from 80 to 319 gets dx0 = -20 and
        // length 39, so dx runs from -20 to 19, where its right edge meets the corridor's end.
        candidates_.push_back({e, x0 - element.rect.left, run_y0 - element.rect.top, (x1 - x0) - ew, last_y - run_y0});
      }
      in_run = false;
    };
    // Each y is a trial position for the element's top edge. The second row tested lies two rows
    // below where the bottom edge would fall, and the last condition keeps that row inside the
    // image.
    for (int y = window.top; y < window.top + margin_.top + margin_.bottom - 1 && y < height_ - eh - 2; y += 2) {
      const uint8_t* top_row = image_.Row(y);
      const uint8_t* bottom_row = image_.Row(y + eh + 2);
      int start = -1, end = -1;
      // A stretch must begin with a byte that is white in both rows, but may go on over isolated
      // black pixels. The search ends at the leftmost stretch of enough bytes; shorter ones are
      // skipped whole.
      for (int xb = window.left / 8; xb < rb - wb;) {
        if (top_row[xb] != 0 || bottom_row[xb] != 0) {
          ++xb;
          continue;
        }
        int stop = xb + 1;
        while (stop < rb && !HasAdjacentBlack(top_row[stop]) && !HasAdjacentBlack(bottom_row[stop])) ++stop;
        if (stop >= rb || stop - xb >= wb) {
          start = xb;
          end = stop;
          break;
        }
        xb = stop;
      }
      if (start < 0) {
        end_run();
        continue;
      }
      const int cx0 = 8 * start;
      const int cx1 = std::min(8 * end, window.right) - 1;
      if (in_run) {
        const int mx0 = std::max(x0, cx0), mx1 = std::min(x1, cx1);
        // Corridors of successive rows form one run while their common part stays wider than the
        // element and neither end jumps by half its width. For a width of 200, 80-319 followed by
        // 96-327 narrows the run to 96-319; the run thus holds only what is free in all its rows.
        if (mx1 - mx0 > ew && std::abs(cx0 - x0) < ew / 2 && std::abs(cx1 - x1) < ew / 2) {
          x0 = mx0;
          x1 = std::min(mx1, window.right - 1);
          last_y = y;
          continue;
        }
        end_run();
      }
      in_run = true;
      run_y0 = last_y = y;
      x0 = cx0;
      x1 = cx1;
    }
    end_run();
  }

  // ---- Voting over dy

  // The displacement that an event's position stands for: 0 near the origin, else the position, or its mean with the
  // next one when that one closes the range that was agreed on or belongs to the same element. The middle of the range
  // keeps a zone's ink inside it even where the range's ends only just clear the ink.
  template <class ElementOf>
  static int DisplacementAt(const std::vector<SweepEvent>& events, size_t i, ElementOf element_of) {
    const int position = events[i].position;
    const bool has_next = i + 1 < events.size();
    // A range from -6 to 2 gives 0, so zones that already fit are not moved. A range from 4 to 10
    // gives 7, while a start at 4 followed by another element's start at 6 gives 4.
    if (position < 1 && (!has_next || events[i + 1].position >= 0)) return 0;
    if (has_next && (events[i + 1].is_end || element_of(events[i + 1].index) == element_of(events[i].index))) {
      return (position + events[i + 1].position) / 2;
    }
    return position;
  }

  // Sweeps the candidates' dy ranges in order and, at each start, counts the distinct elements
  // that have a range open. An element with several open candidates counts once, which is why
  // open_count is kept beside the list.
  void VoteDisplacements() {
    std::vector<SweepEvent> events;
    for (int c = 0; c < static_cast<int>(candidates_.size()); ++c) {
      events.push_back({candidates_[c].dy0, false, c});
      events.push_back({candidates_[c].dy0 + candidates_[c].dy_length, true, c});
    }
    SortSweep(events);
    const int n = static_cast<int>(elements_.size());
    std::vector<int> open_count(n, 0);
    std::vector<int> open;
    int distinct = 0;
    // The test below is against threshold - 1, so more than half of the elements must agree: 3 of
    // 4, or the single one there is.
    int threshold = n / 2 + 2;
    bool settle_pending = false;
    auto element_of = [&](int c) { return candidates_[c].element; };
    for (size_t i = 0; i < events.size(); ++i) {
      const SweepEvent& event = events[i];
      const Candidate& candidate = candidates_[event.index];
      if (event.is_end) {
        open.erase(std::find(open.begin(), open.end(), event.index));
        if (--open_count[candidate.element] == 0) {
          --distinct;
          // The first element to drop out after a result ends the range that was agreed on. If the
          // result's dy is below 1 and no negative event follows, it is settled at 0, again
          // preferring not to move.
          if (settle_pending) {
            Result& last = results_.back();
            if (last.dy < 1 && (i + 1 >= events.size() || events[i + 1].position >= 0)) last.dy = 0;
            settle_pending = false;
          }
        }
        continue;
      }
      if (open_count[candidate.element]++ == 0) ++distinct;
      open.push_back(event.index);
      if (distinct < threshold - 1) continue;
      int lo = -range_, hi = range_, votes = distinct;
      // Without rows, the dx ranges of the open candidates are intersected, and an element whose
      // range misses the common part loses its vote. An element with several open candidates is
      // not tested, as any of them might fit. With rows, the whole range is left to the test along
      // x.
      if (!has_rows_) {
        lo = candidate.dx0;
        hi = candidate.dx0 + candidate.dx_length;
        for (int o : open) {
          const Candidate& other = candidates_[o];
          if (open_count[other.element] != 1) continue;
          const int low = std::max(lo, other.dx0), high = std::min(hi, other.dx0 + other.dx_length);
          if (low <= high) {
            lo = low;
            hi = high;
          } else {
            --votes;
          }
        }
      }
      if (hi <= lo || votes < threshold - 1) continue;
      const int dy = DisplacementAt(events, i, element_of);
      // Several elements may start at the same position. The later start then updates the same
      // result with its higher count instead of adding a second one.
      if (results_.empty() || results_.back().dx_start != lo || results_.back().dx_length != hi - lo ||
          results_.back().dy != event.position) {
        results_.emplace_back();
      }
      Result& result = results_.back();
      result.dy = dy;
      result.coverage = open_count;
      result.votes = votes;
      result.dx_start = lo;
      result.dx_length = hi - lo;
      result.dx = lo <= 0 && 0 <= hi ? 0 : lo + (hi - lo) / 2;
      settle_pending = dy != 0;
      // From here on a displacement is kept only if it has at most one vote fewer than the best so
      // far.
      threshold = std::max(threshold, votes);
    }
  }

  // ---- Testing along x

  RECERR CollectZoneComponents() {
    // Rows keep the empty slice {0, 0}. The slices are stored as indexes because events_ goes on
    // growing, and may move in memory, while later elements are added.
    ranges_.assign(elements_.size(), {0, 0});
    for (size_t e = 0; e < elements_.size(); ++e) {
      const Element& element = elements_[e];
      if (element.kind == ElementKind::kRow) continue;
      const RECT window = WindowOf(element);
      const size_t first = events_.size();
      events_.push_back({window.left, 0, height_, 0});
      events_.push_back({window.right, 0, height_, 0});
      std::vector<RECT> areas;
      // The edges move by at most the range, so for a large element it is enough to scan a strip
      // around its left edge and one around its right edge. A smaller element's strips would
      // overlap, so its whole window is scanned once.
      if (Width(element.rect) >= 2 * range_ && Height(element.rect) >= 2 * range_) {
        areas.push_back({window.left, window.top, element.rect.left + range_, window.bottom});
        areas.push_back({element.rect.right - range_, window.top, window.right, window.bottom});
      } else {
        areas.push_back(window);
      }
      for (const RECT& area : areas) {
        const bool scanned = ImageSegmentationStep(&image_, &area, 1, 0, [&](const SampledObject& object) {
          const int w = Width(object.box), h = Height(object.box);
          if (w > kMinComponentSide && w <= kMaxComponentWidth && h > kMinComponentHeight && h <= kMaxComponentHeight &&
              h <= kMaxComponentAspect * w && w <= kMaxComponentAspect * h) {
            events_.push_back({object.box.left, object.box.top, object.box.bottom, 1});
            events_.push_back({object.box.right, object.box.top, object.box.bottom, -1});
          }
          return true;
        });
        if (!scanned) return GetImgErrorCode();
      }
      // Only this element's events are sorted; the slices of earlier elements must stay where
      // ranges_ says they are.
      std::stable_sort(events_.begin() + first, events_.end(),
                       [](const EdgeEvent& a, const EdgeEvent& b) { return a.x < b.x; });
      ranges_[e] = {first, events_.size()};
    }
    return REC_OK;
  }

  struct BandRun {
    int start, end;
    bool gap;
    int edges;
  };

  // The stretches of the band between components and over them.
  std::vector<BandRun> CutBand(size_t e, const RECT& band, int eh) const {
    std::vector<BandRun> runs;
    int open = 0;
    BandRun current = {band.left, band.left, true, 0};
    for (size_t i = ranges_[e].first; i < ranges_[e].second; ++i) {
      const EdgeEvent& event = events_[i];
      if (event.sign != 0 && (event.bottom <= band.top || event.top >= band.top + eh)) continue;
      if (event.x > band.right) break;
      // Events up to the band's left border only settle whether the band begins over ink or in a
      // gap.
      if (event.x <= band.left) {
        open = std::max(0, open + event.sign);
        current.gap = open == 0;
        continue;
      }
      if (event.sign == 0) continue;
      const bool was_gap = open == 0;
      open = std::max(0, open + event.sign);
      // A component that lies wholly in the band adds two edges to its run, one that the band's
      // border cuts adds only one. The weight therefore favours placements that hold whole
      // components.
      if (!was_gap) ++current.edges;
      if (was_gap != (open == 0)) {
        current.end = event.x;
        runs.push_back(current);
        current = {event.x, event.x, open == 0, open == 0 ? 0 : 1};
      }
    }
    current.end = band.right;
    runs.push_back(current);

    // Narrow and empty gaps belong to the ink around them.
    std::vector<BandRun> merged;
    for (BandRun run : runs) {
      const int width = run.end - run.start;
      // In a layout without rows, ink at 100-120 and 124-140 becomes one run from 100 to 140 with
      // four edges, as the gap of 4 lies within a word. With rows, only gaps of no width are
      // closed.
      if (run.gap && (width == 0 || (!has_rows_ && width < kNarrowGap))) run.gap = false;
      if (!merged.empty() && !merged.back().gap && !run.gap) {
        merged.back().end = run.end;
        merged.back().edges += run.edges;
      } else {
        merged.push_back(run);
      }
    }
    return merged;
  }

  // Pairs each gap that could take the element's left edge with the gaps that could take its right
  // edge, and records the dx range of each pair that fits. The weight grows with the ink passed on
  // the way from the first gap to the second.
  void FindEdgeGaps(size_t e, const RECT& band, Result& result) const {
    const Element& element = elements_[e];
    const int ew = Width(element.rect);
    const std::vector<BandRun> runs = CutBand(e, band, Height(element.rect));
    for (size_t i = 0; i < runs.size(); ++i) {
      const BandRun& first = runs[i];
      if (!first.gap || first.start > band.right - ew) continue;
      size_t from = i;
      int weight = 0;
      // In a gap narrower than the element the right edge must fall in a later run, so the runs in
      // between are skipped and their edges added up. A gap at least as wide as the element can
      // hold both edges, and then pairs with itself at weight 0.
      if (first.end - first.start < ew) {
        while (from + 1 < runs.size() && runs[from + 1].start < first.start + ew) {
          ++from;
          if (!runs[from].gap) weight += runs[from].edges;
        }
      }
      for (size_t k = from; k < runs.size(); ++k) {
        const BandRun& second = runs[k];
        if (!second.gap) {
          // The run at `from` was already counted in the loop above.
          if (k > from) weight += second.edges;
          continue;
        }
        if (second.start >= first.end + ew) break;
        AddEdgePlacement(static_cast<int>(e), std::max(first.start, band.left), std::min(first.end, band.right),
                         std::max(second.start, band.left), std::min(second.end, band.right), weight, result);
      }
    }
  }

  // The element's left edge in the gap [a0, a1) and its right edge in [b0, b1).
  void AddEdgePlacement(int e, int a0, int a1, int b0, int b1, int weight, Result& result) const {
    const RECT& rect = elements_[e].rect;
    const int ew = Width(rect);
    if (a0 == a1 || b0 == b1 || a1 + ew <= b0 || b1 <= a0 + ew) return;
    // With left 100 and width 200, a left gap 90-110 and a right gap 295-320 give dx0 = 295 - 200
    // - 100 = -5 and a length of 15: dx from -5 to 10 keeps both edges in their gaps.
    const int dx0 = a0 + ew < b0 ? b0 - ew - rect.left : a0 - rect.left;
    const int dx_length = std::min(a1, b1 - ew) - rect.left - dx0;
    result.placements.push_back({e, dx0, dx_length, weight});
  }

  // Sweeps the placements over dx. The depth starts from the votes on dy and rises by one for each
  // open placement, so the new votes add up both tests. With no placements, the votes on dy stand
  // as they are.
  void ReVoteDisplacement(Result& result) const {
    if (result.placements.empty()) {
      result.weight = 0;
      return;
    }
    std::vector<SweepEvent> events;
    for (int p = 0; p < static_cast<int>(result.placements.size()); ++p) {
      const Placement& placement = result.placements[p];
      events.push_back({placement.dx0, false, p});
      events.push_back({placement.dx0 + placement.dx_length, true, p});
    }
    SortSweep(events);
    const int n = static_cast<int>(elements_.size());
    int depth = result.votes;
    int threshold = (n + plain_count_) / 2;
    int best_sum = 0;
    bool taken = false;
    std::vector<int> open;
    auto element_of = [&](int p) { return result.placements[p].element; };
    for (size_t i = 0; i < events.size(); ++i) {
      const SweepEvent& event = events[i];
      if (event.is_end) {
        open.erase(std::find(open.begin(), open.end(), event.index));
        --depth;
        continue;
      }
      // A deeper overlap is always taken. An equal one is taken only when it holds more ink, and
      // not once dx is 0, so that a tie does not move the zones away from their place.
      if (depth >= threshold || (depth + 1 == threshold && result.dx != 0)) {
        int sum = result.placements[event.index].weight;
        for (int o : open) sum += result.placements[o].weight;
        if (depth >= threshold || sum > best_sum) {
          threshold = depth + 1;
          best_sum = sum;
          result.dx = DisplacementAt(events, i, element_of);
          taken = true;
        }
      }
      ++depth;
      open.push_back(event.index);
    }
    result.votes = taken ? threshold : 0;
    result.weight = taken ? best_sum : 0;
  }

  // A plain element can vote on dy and on dx, a row on dy alone. With 3 columns and 4 rows there
  // are 10 votes, the bar is (7 + 3) / 2 = 5, and a winner needs 6.
  void ChooseDisplacement(int& dx, int& dy) {
    const int n = static_cast<int>(elements_.size());
    int best = (n + plain_count_) / 2;
    if (best >= plain_count_ + results_.front().votes) return;
    ++best;
    const Result* chosen = nullptr;
    for (Result& result : results_) {
      // A result can gain about one vote from each plain element. The results not yet visited
      // still have their sorted votes, so none after this one can reach the bar either.
      if (best > plain_count_ + result.votes) break;
      for (size_t e = 0; e < elements_.size(); ++e) {
        if (elements_[e].kind == ElementKind::kRow) continue;
        // An element with no corridor at this dy gets no vote along x. With rows, columns are
        // tried regardless.
        if (!has_rows_ && result.coverage[e] == 0) continue;
        const RECT& rect = elements_[e].rect;
        const RECT band = {rect.left + result.dx_start, rect.top + result.dy,
                           rect.right + result.dx_start + result.dx_length, rect.bottom + result.dy};
        FindEdgeGaps(e, band, result);
      }
      ReVoteDisplacement(result);
      const bool is_origin = result.dx == 0 && result.dy == 0;
      if (result.votes > best) {
        chosen = &result;
        best = result.votes;
      } else if (result.votes == best) {
        const bool keep = chosen && chosen->dx == 0 && chosen->dy == 0;
        // Among equal votes, staying in place beats any move; otherwise the heavier result wins,
        // and the earlier one on equal weight.
        if (!keep && (!chosen || result.weight > chosen->weight || is_origin)) chosen = &result;
      }
    }
    if (chosen) {
      dx = chosen->dx;
      dy = chosen->dy;
    }
  }

  CPage& page_;
  const CImage& image_;
  int range_;
  int width_, height_;
  std::vector<Element> elements_;
  int plain_count_ = 0;
  bool has_rows_ = false;
  RECT margin_ = {};
  std::vector<Candidate> candidates_;
  std::vector<Result> results_;
  std::vector<EdgeEvent> events_;
  std::vector<std::pair<size_t, size_t>> ranges_;
};

SIZE OcrImageSize(const CPage& page) {
  for (IMAGEINDEX ii : {II_OCR, II_BW, II_CURRENT}) {
    if (const CImage* image = page.GetImage(ii)) return {image->Width(), image->Height()};
  }
  return {0, 0};
}

// Starts are kept within 0 and limit - 2, ends within 1 and limit - 1, so a rectangle pushed
// wholly off the image keeps some extent: at a limit of 1000, 1005-1100 becomes 998-999.
RECT ClampInside(RECT rect, SIZE size) {
  auto clamp_start = [](int value, int limit) { return value < 0 ? 0 : value >= limit - 1 ? limit - 2 : value; };
  auto clamp_end = [](int value, int limit) { return value >= limit ? limit - 1 : value < 1 ? 1 : value; };
  rect.left = clamp_start(rect.left, size.cx);
  rect.top = clamp_start(rect.top, size.cy);
  rect.right = clamp_end(rect.right, size.cx);
  rect.bottom = clamp_end(rect.bottom, size.cy);
  return rect;
}

}  // namespace

// Moves one zone, or all for kAllZones, of the chosen kind; an index that matches no zone changes
// nothing and gives REC_OK. On failure, the zones already moved keep their new layouts.
RECERR ShiftZoneLayouts(CPage& page, int zone, int dx, int dy, bool ocr_zones) {
  const SIZE size = OcrImageSize(page);
  const int count = ocr_zones ? page.OCRZoneCount() : page.UserZoneCount();
  for (int i = 0; i < count; ++i) {
    if (zone != kAllZones && i != zone) continue;
    const CZone& moved = ocr_zones ? *page.OCRZone(i) : *page.UserZone(i);
    // The moved rectangles are gathered first, because setting the layout replaces the ones being
    // read.
    std::vector<RECT> rects;
    for (const RECT& rect : moved.Rects()) rects.push_back(ClampInside(Offset(rect, dx, dy), size));
    const bool set = ocr_zones ? page.SetOCRZoneLayout(i, rects, 1) : page.SetUserZoneLayout(i, rects, 1);
    if (!set) return SetError(MEM_NOMEMORY_ERR);
  }
  return REC_OK;
}

RECERR ImgAutoZonePosition(CPage& page, int zone, int range) {
  if (range == -1) range = kDefaultPositionRange;
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  if (image->GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR);
  // The positioner reads rows straight from the image, so the lock must be held until Run returns.
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  int dx = 0, dy = 0;
  RETURN_IF_FAILED(AutoZonePositioner(page, *image, range).Run(zone, dx, dy));
  // A displacement of zero also stands for "nothing agreed on"; either way the layouts are left
  // untouched.
  if (dx == 0 && dy == 0) return REC_OK;
  return ShiftZoneLayouts(page, zone, dx, dy, false);
}

}  // namespace velmora
