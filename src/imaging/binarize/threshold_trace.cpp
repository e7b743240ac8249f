/*
 * Records the thresholds of a conversion for diagnosis and saves gray pictures as PGM files in the
 * temporary folder. A ThresholdTrace gets AddLine for each line in order and Finish at the end;
 * with both switches at 0 it keeps nothing and Finish leaves the result alone.
 */
#include "imaging/binarize/threshold_trace.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "support/file.h"
#include "support/paths.h"

namespace velmora {
namespace {

INT_THRESHOLD img_bin_cutt("img_bin_cutt", 0);
INT_THRESHOLD img_bin_thrmap("img_bin_thrmap", 0);

void SavePgm(const std::vector<uint8_t>& pixels, int width, const char* name) {
  // The height follows from the number of pixels, so `pixels` must hold whole rows and `width`
  // must not be 0.
  std::string pgm = "P5 " + std::to_string(width) + " " + std::to_string(pixels.size() / width) + " 255\n";
  pgm.append(pixels.begin(), pixels.end());
  const SavedError not_the_callers_concern;
  static_cast<void>(ReplaceFile(JoinPath(RmGetProcessTemp(), name), BytesOf(pgm)));
}

}  // namespace

void SaveTracePicture(const CImage& gray, const char* name) {
  const ImageReadLock reading(gray);
  if (!reading) return;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < gray.Height(); ++y) pixels.insert(pixels.end(), gray.Row(y), gray.Row(y) + gray.Width());
  SavePgm(pixels, gray.Width(), name);
}

ThresholdTrace::ThresholdTrace(int width)
    : width_(width), keeps_capped_(img_bin_cutt != 0), keeps_thresholds_(img_bin_thrmap != 0) {}

void ThresholdTrace::AddLine(const uint8_t* line, const uint8_t* thresholds) {
  if (!keeps_capped_ && !keeps_thresholds_) return;
  for (int x = 0; x < width_; ++x) {
    // One threshold serves 8 pixels, so pixel 17 reads the third. Under a threshold of 120, a
    // pixel of 200 is kept as 120 and one of 90 stays 90.
    if (keeps_capped_) capped_.push_back(std::min(line[x], thresholds[x / 8]));
    if (keeps_thresholds_) thresholds_.push_back(thresholds[x / 8]);
  }
}

bool ThresholdTrace::Finish(CImage& result) const {
  if (!thresholds_.empty()) SavePgm(thresholds_, width_, "thrmap.pgm");
  if (capped_.empty()) return true;
  // The result keeps its size but becomes the 8-bit capped picture, so it must be `width_` wide
  // and have no more rows than lines were added.
  if (!result.Create(result.GetSize(), result.GetResolution(), 8)) return false;
  const ImageWriteLock writing(result);
  if (!writing) return false;
  for (int y = 0; y < result.Height(); ++y)
    std::copy_n(&capped_[static_cast<size_t>(y) * width_], width_, result.Row(y));
  return true;
}

}  // namespace velmora
