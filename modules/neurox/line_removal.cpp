// A line is taken out slice by slice. A slice that is thicker than most holds a stroke, and stays.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "neurox/neurox.h"

namespace velmora::neurox {
namespace {

// The ink across the line at one place along it.
struct Slice {
  int Thickness() const { return end - begin; }

  int along;
  int begin;
  int end;
};

}  // namespace

RECERR RemoveLine(CImage& image, POINT start, POINT end) {
  constexpr int kMisses[] = {0, -1, 1, -2, 2, -3, 3};  // how far the line may lie from where it is said to be
  if (!RequireDepth(image, {1})) return GetImgErrorCode();
  const RECT reach = {0, 0, image.Width() + 1, image.Height() + 1};
  if (!Contains(reach, start) || !Contains(reach, end)) return SetImgErrorCode(IMG_RECT_ERR);
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();

  const bool steep = std::abs(end.y - start.y) > std::abs(end.x - start.x);
  const auto turned = [steep](POINT p) { return steep ? POINT{p.y, p.x} : p; };
  const auto is_ink = [&](int along, int across) {
    return steep ? IsInk(image, across, along) : IsInk(image, along, across);
  };
  POINT from = turned(start), to = turned(end);
  if (from.x > to.x) std::swap(from, to);
  const double slope = static_cast<double>(to.y - from.y) / std::max(to.x - from.x, 1);

  std::vector<Slice> slices;
  for (int along = from.x; along <= to.x; ++along) {
    const int middle = from.y + static_cast<int>(std::lround(slope * (along - from.x)));
    const int* miss = std::ranges::find_if(kMisses, [&](int offset) { return is_ink(along, middle + offset); });
    if (miss == std::end(kMisses)) continue;
    Slice& slice = slices.emplace_back(Slice{along, middle + *miss, middle + *miss});
    while (is_ink(along, slice.begin - 1)) --slice.begin;
    while (is_ink(along, slice.end)) ++slice.end;
  }
  if (slices.empty()) return REC_OK;

  const auto median = slices.begin() + std::ssize(slices) / 2;
  std::ranges::nth_element(slices, median, {}, &Slice::Thickness);
  const int thickest = median->Thickness() + 1 + median->Thickness() / 4;
  for (const Slice& slice : slices) {
    for (int across = slice.begin; slice.Thickness() <= thickest && across < slice.end; ++across) {
      const auto [x, y] = turned({slice.along, across});
      image.Row(y)[x / 8] &= static_cast<uint8_t>(~(0x80 >> x % 8));
    }
  }
  return REC_OK;
}

}  // namespace velmora::neurox
