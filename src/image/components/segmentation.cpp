#include "image/components/segmentation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>

#include "image/contour/tracers.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kSmallestSharedSide = 1000;
constexpr int kBandsPerThread = 4;  // so that a thread whose band is blank finds more to do

using RunSpan = std::span<const PixelRun>;

template <bool kBlack, bool kDiagonal>
RunSpan RunsOf(const BitRegion<kBlack, kDiagonal>& region, int y, RunReader& reader) {
  return kBlack ? reader.Black(region.bits[y]) : reader.White(region.bits[y]);
}

RunSpan RunsOf(const DarkRegion& region, int y, RunReader& reader) {
  return reader.Darker(region.pixels[y], region.threshold);
}

// Hands `visit` the runs that touch none of the row above, until it returns false.
template <class Visit>
bool SegmRowStep(RunSpan above, RunSpan runs, bool joins_diagonally, Visit visit) {
  const int reach = joins_diagonally ? 1 : 0;
  auto nearest = above.begin();
  for (const PixelRun run : runs) {
    while (nearest != above.end() && nearest->end + reach <= run.start) ++nearest;
    const bool attached = nearest != above.end() && nearest->start < run.end + reach;
    if (!attached && !visit(run)) return false;
  }
  return true;
}

// Calls `visit(run, y)` for every run of the rows [top, bottom) that may be the first of an object.
template <class Region, class Visit>
bool ForEachTopRun(const Region& region, int top, int bottom, Visit visit) {
  const RECT& clip = region.clip;
  RunReader readers[] = {{clip.left, clip.right}, {clip.left, clip.right}};
  RunSpan above = top > clip.top ? RunsOf(region, top - 1, readers[(top - 1) & 1]) : RunSpan();
  for (int y = top; y < bottom; ++y) {
    const RunSpan runs = RunsOf(region, y, readers[y & 1]);
    if (!SegmRowStep(above, runs, Region::kJoinsDiagonally, [&](PixelRun run) { return visit(run, y); })) return false;
    above = runs;
  }
  return true;
}

// `trace(x, y, box)` is one of the first-object tracers.
template <class Region, class Trace>
bool ScanRows(const Region& region, int top, int bottom, ObjectVisitor visitor, Trace trace) {
  return ForEachTopRun(region, top, bottom, [&](PixelRun run, int y) {
    RECT box;
    const int steps = trace(run.start, y, box);
    return steps <= 0 || visitor({box, {run.start, y}, steps});
  });
}

// The tops that earlier walks went past, in raster order, as the scan comes to them. A large object, such as a
// picture, or the ground around a comb of bars, has a run that touches nothing above at each of its tops, and the walk
// from each went round much of its outline before it met the object's first pixel; a top that a walk went past needs no
// walk of its own.
template <class Region>
class PassedTops {
 public:
  PassedTops(const Region& region, int max_size) : region_(region), max_size_(max_size) {}

  // Whether a walk went past (x, y), which the scan has reached: the tops before it are forgotten.
  bool Passed(int x, int y) {
    if (later_.empty()) return false;
    const uint64_t here = KeyOf({x, y});
    while (!later_.empty() && later_.top() < here) later_.pop();
    return !later_.empty() && later_.top() == here;
  }

  // Every top that a walk from (x, y) went past lies later in raster order. A letter has few, whose walks are short.
  int Trace(int x, int y, RECT& box) {
    constexpr size_t kFewTops = 4;
    met_.clear();
    const int length = TraceBoxNotingTops(region_, {x, y}, max_size_, box, met_);
    if (met_.size() > kFewTops) {
      for (const POINT top : met_) later_.push(KeyOf(top));
    }
    return length;
  }

 private:
  static uint64_t KeyOf(POINT pixel) {
    return uint64_t{static_cast<uint32_t>(pixel.y)} << 32 | static_cast<uint32_t>(pixel.x);
  }

  const Region& region_;
  int max_size_;
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> later_;
  std::vector<POINT> met_;
};

// The objects of the region whose first pixels lie in the rows [top, bottom), each no wider and no higher than
// `max_size`.
template <class Region>
bool ScanFirstPixels(const Region& region, int top, int bottom, int max_size, ObjectVisitor visitor) {
  PassedTops<Region> tops(region, max_size);
  return ScanRows(region, top, bottom, visitor,
                  [&](int x, int y, RECT& box) { return tops.Passed(x, y) ? 0 : tops.Trace(x, y, box); });
}

bool ScanBlackRows(ConstPixelRows bits, const RECT& area, int top, int bottom, ObjectVisitor visitor) {
  return ScanFirstPixels(BlackRegion{bits, area}, top, bottom, kNoTraceLimit, visitor);
}

// An object belongs to the band of its first pixel and is traced through the whole area, so the bands, one after
// another, give the order of a single scan.
bool ScanInBands(ConstPixelRows bits, const RECT& area, ObjectVisitor visitor) {
  const bool large = Width(area) >= kSmallestSharedSide && Height(area) >= kSmallestSharedSide;
  std::vector<std::vector<ImageObject>> bands;
  if (WorkerTeam team(large ? kUsualThreads : 1); team.Size() > 1) {
    const int count = team.Size() * kBandsPerThread;
    const auto band_top = [&](int band) { return area.top + static_cast<int>(int64_t{band} * Height(area) / count); };
    bands.resize(count);
    team.ForEach(count, [&](int band, int) {
      ScanBlackRows(bits, area, band_top(band), band_top(band + 1), [&](const ImageObject& object) {
        bands[band].push_back(object);
        return true;
      });
    });
  }
  if (bands.empty()) return SegmRowLoop(bits, area, visitor);
  return std::ranges::all_of(bands, [&](const auto& band) { return std::ranges::all_of(band, visitor); });
}

template <class Region, class Trace>
RECERR ScanWithChains(const CImage* image, const RECT* area, int max_size, int max_length, ObjDataVisitor visitor,
                      Trace trace) {
  if (image && area && !image->RectValidate(area)) return SetImgErrorCode(API_PARAMETER_ERR);
  const auto locked = LockArea(image, area, {1});
  if (!locked) return GetImgErrorCode();
  const RECT& clip = locked->rect;
  TracedObject object;
  const bool complete = ForEachTopRun(Region{locked->rows, clip}, clip.top, clip.bottom, [&](PixelRun run, int y) {
    if (run.Length() > max_size || trace(locked->rows, run.start, y, clip, max_size, max_length, object) <= 0)
      return true;
    return visitor({object.box, {run.start, y}, object.area, object.chain});
  });
  return complete ? REC_OK : API_INTERNAL_ERR;
}

// An outline of four times the page's dots per inch across and down, about eight inches: the longest one that a
// sampled object may have unless the caller says otherwise. Resolutions too high for the budget's width get the
// largest budget rather than one that has wrapped round.
unsigned DefaultStepBudget(SIZE resolution) {
  constexpr int64_t kStepsPerDot = 4;
  const int64_t steps = kStepsPerDot * (int64_t{resolution.cx} + int64_t{resolution.cy});
  return static_cast<unsigned>(std::clamp<int64_t>(steps, 0, std::numeric_limits<unsigned>::max()));
}

}  // namespace

bool SegmRowLoop(ConstPixelRows bits, const RECT& area, ObjectVisitor visitor) {
  return ScanBlackRows(bits, area, area.top, area.bottom, visitor);
}

bool ImageSegmentation(const CImage* image, const RECT* area, ObjectVisitor visitor) {
  const auto locked = LockArea(image, area, {1});
  return locked && ScanInBands(locked->rows, locked->rect, visitor);
}

bool SegmCollectBands(const CImage* image, const RECT* area, std::vector<ImageObject>& objects) {
  objects.clear();
  return ImageSegmentation(image, area, [&](const ImageObject& object) {
    objects.push_back(object);
    return true;
  });
}

bool ImageSegmentation(const CImage* image, const RECT* area, int max_size, ObjectVisitor visitor) {
  const auto locked = LockArea(image, area, {1});
  if (!locked) return false;
  const RECT& clip = locked->rect;
  return ScanFirstPixels(BlackRegion{locked->rows, clip}, clip.top, clip.bottom, max_size, visitor);
}

bool ImageSegmentationOnThisThread(const CImage* image, const RECT* area, ObjectVisitor visitor) {
  const auto locked = LockArea(image, area, {1});
  return locked && SegmRowLoop(locked->rows, locked->rect, visitor);
}

bool ImageSegmentation0(const CImage* image, const RECT* area, ObjectVisitor visitor) {
  const auto locked = LockArea(image, area, {1});
  return locked && SegmWhiteRowLoop(locked->rows, locked->rect, visitor);
}

bool SegmWhiteRowLoop(ConstPixelRows bits, const RECT& area, ObjectVisitor visitor) {
  return ScanFirstPixels(WhiteRegion{bits, area}, area.top, area.bottom, kNoTraceLimit, visitor);
}

bool ImageSegmentationGray(const CImage* image, const RECT* area, uint8_t threshold, ObjectVisitor visitor) {
  const auto locked = LockArea(image, area, {8});
  if (!locked) return false;
  const RECT& clip = locked->rect;
  return ScanFirstPixels(DarkRegion{locked->rows, clip, threshold}, clip.top, clip.bottom, kNoTraceLimit, visitor);
}

bool ImageSegmentationStep(const CImage* image, const RECT* area, int row_step, unsigned max_steps,
                           FunctionRef<bool(const SampledObject&)> visitor) {
  WorkerTeam alone;
  return ImageSegmentationStepMT(image, area, row_step, max_steps, alone,
                                 [&](const SampledObject& object, int) { return visitor(object); });
}

bool ImageSegmentationStepMT(const CImage* image, const RECT* area, int row_step, unsigned max_steps, WorkerTeam& team,
                             FunctionRef<bool(const SampledObject&, int member)> visitor) {
  if (row_step < 1) return SetImgErrorCodeB(API_PARAMETER_ERR);
  const auto locked = LockArea(image, area, {1});
  if (!locked) return false;
  const RECT& clip = locked->rect;
  if (max_steps == 0) max_steps = DefaultStepBudget(image->GetResolution());

  std::atomic<int64_t> next_row = clip.top;
  const RECERR result = team.Run([&](int member) -> RECERR {
    RunReader reader(clip.left, clip.right);
    for (int64_t row = next_row.fetch_add(row_step); row < clip.bottom; row = next_row.fetch_add(row_step)) {
      const int y = static_cast<int>(row);
      for (const PixelRun run : reader.Black(locked->rows[y])) {
        RECT box;
        const int pixels = TraceObjectBounds(locked->rows, run.start, y, clip, y - row_step, max_steps, box);
        if (pixels > 0 && !visitor({box, {run.start, y}, pixels}, member)) return API_INTERNAL_ERR;
      }
    }
    return REC_OK;
  });
  return result == REC_OK;
}

RECERR Segment4(const CImage* image, const RECT* area, int max_size, int max_length, ObjDataVisitor visitor) {
  return ScanWithChains<BlackRegion4>(image, area, max_size, max_length, visitor, Segment4TraceObject);
}

RECERR Segment04(const CImage* image, const RECT* area, int max_size, int max_length, ObjDataVisitor visitor) {
  return ScanWithChains<WhiteRegion>(image, area, max_size, max_length, visitor, Segment04TraceObject);
}

}  // namespace velmora
