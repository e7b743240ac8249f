// One threshold for a whole image or rectangle.
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/row_arithmetic.h"
#include "image/kernels/threshold.h"
#include "image/worker_pool.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"

namespace velmora {
namespace {

constexpr int kLevels = 256;
constexpr int kWhite = 255;
constexpr int kHighestFullyCounted = 128;  // rows; a higher rectangle is sampled
constexpr int kSampleRowStep = 4;

// A page that is all but blank has nothing to separate, so its threshold keeps away from the paper.
constexpr double kBlankShare = 0.999;
constexpr int kBlankPageThreshold = 240;
constexpr int kNearWhiteThreshold = 250;
constexpr double kMinRefinedQuality = 0.1;

int FindGlobalThreshold(const HistogramSource& source, const RECT& area, GlobalCut cut) {
  // A large rectangle is sampled by rows: every pixel of every fourth row, for the histogram and for the runs alike.
  // A run of ink or paper is only found whole along its row, and samples taken four columns apart would see one phase
  // of an ordered dither or a fine screen, whose period is often four or eight pixels, and not its tones.
  const int row_step = Height(area) > kHighestFullyCounted ? kSampleRowStep : 1;
  GrayHistogram counts;
  const std::span histogram = std::span(counts).first(source.Bins());
  AreaHistogramMt(counts.data(), source, area, row_step);
  double quality = 0;
  const int estimate = OtsuThreshold(histogram, &quality);
  if (cut == GlobalCut::kRunsAtWhite) {
    if (estimate != kWhite) return estimate;
    if (quality < kMinRefinedQuality) return kNearWhiteThreshold;
  }
  RunExtremaHistogram(estimate, counts.data(), source, area, row_step);
  return OtsuThreshold(histogram);
}

bool CutInto(CImage& target, POINT offset, const CImage& source, const RECT& area, int threshold, GrayWeights weights) {
  const RECT place = RectOfSize(SizeOf(area), offset);
  if (!RequireDepth(target, {1}) || !target.RectValidate(&place)) return false;
  const ImageWriteLock writing(target);
  if (!writing) return false;
  ParallelBands(Height(area), ThreadsForArea(Width(area), Height(area)), [&](int begin, int end) {
    ThresholdArea(target.Row(0), target.Stride(), source.Row(0), source.Stride(), threshold, area.left,
                  area.top + begin, Width(area), end - begin, source.GetBitsPerPixel(), offset.x, offset.y + begin,
                  WeightsInByteOrder(source, weights), source.GetPaletteAddress());
  });
  return true;
}

bool CutAnew(CImage& target, const CImage& source, const RECT& area, int threshold, GrayWeights weights) {
  return target.Create(SizeOf(area), source.GetResolution(), 1) && target.SetPalette(nullptr) &&
         CutInto(target, {0, 0}, source, area, threshold, weights);
}

}  // namespace

int OtsuThreshold(std::span<const uint32_t> histogram, double* quality) {
  const int bins = static_cast<int>(histogram.size());
  double total = 0;
  double total_sum = 0;
  for (int i = 0; i < bins; ++i) {
    total += histogram[i];
    total_sum += static_cast<double>(i) * histogram[i];
  }

  int split = 0;
  double best = 0;
  double dark = 0;
  double dark_sum = 0;
  for (int i = 0; i < bins; ++i) {
    dark += histogram[i];
    dark_sum += static_cast<double>(i) * histogram[i];
    if (dark == 0 || dark == total) continue;
    const double distance = dark_sum / dark - (total_sum - dark_sum) / (total - dark);
    const double share = dark / total;
    if (const double variance = (1 - share) * share * distance * distance; variance > best) {
      best = variance;
      split = i + 1;
    }
  }
  if (quality) *quality = best;
  if (split == 0) return kMiddleThreshold;

  int first_light = split;
  while (histogram[first_light] == 0) ++first_light;
  const int middle = (split + first_light) / 2;
  if (middle == kWhite && static_cast<double>(histogram[kWhite - 1]) + histogram[kWhite] > kBlankShare * total) {
    return kBlankPageThreshold;
  }
  return middle * kLevels / bins;
}

int ImageCutGlobalCore(CImage* target, const CImage* source, const RECT* rect, POINT offset, GrayWeights weights,
                       GlobalCut cut) {
  const auto locked = LockArea(source, rect, {4, 8, 24});
  if (!locked) return 0;
  const int threshold = FindGlobalThreshold(HistogramSourceOf(*source, weights), locked->rect, cut);
  return !target || CutInto(*target, offset, *source, locked->rect, threshold, weights) ? threshold : 0;
}

bool ImageCutGlobal(CImage* target, const CImage* source, int* threshold, const RECT* rect, GrayWeights weights,
                    GlobalCut cut) {
  const auto locked = LockArea(source, rect, {4, 8, 24});
  if (!locked) return false;
  *threshold = FindGlobalThreshold(HistogramSourceOf(*source, weights), locked->rect, cut);
  return !target || CutAnew(*target, *source, locked->rect, *threshold, weights);
}

bool ImageCutThreshold(CImage* target, const CImage* source, int threshold, const RECT* rect) {
  if (source->GetBitsPerPixel() == 1) return target->GetImageArea(source, rect);
  const auto locked = LockArea(source, rect, {4, 8, 24, 32});
  return locked && CutAnew(*target, *source, locked->rect, threshold, GetRGB());
}

}  // namespace velmora
