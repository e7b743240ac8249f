/*
 * Walks a digital straight line by integer error steps and reads the 1-bit pixels under it. The
 * path holds moves, not points, so the reader pairs it with the starting point.
 */
#include "imaging/lines/straight_path.h"

#include "geometry/rect.h"
#include "image/image_rows.h"

namespace velmora {

std::vector<PathStep> StraightPath(POINT from, POINT to) {
  const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  const auto [minor, major] = std::minmax(dx, dy);
  const auto sign = [](bool forward) -> int8_t { return forward ? 1 : -1; };
  const PathStep diagonal = {sign(to.x > from.x), sign(to.y > from.y)};
  std::vector<PathStep> steps(major, dx >= dy ? PathStep{diagonal.dx, 0} : PathStep{0, diagonal.dy});
  int error = 0;
  for (PathStep& step : steps) {
    // The error stays within half of the longer axis, so exactly `minor` steps turn diagonal and
    // the path ends on `to`. From (0,0) to (5,2) the second and fourth of five steps are diagonal.
    error += minor;
    if (error <= major / 2) continue;
    error -= major;
    step = diagonal;
  }
  return steps;
}

bool ImgReadLine(const CImage& image, POINT from, POINT to, std::vector<uint8_t>& values) {
  values.clear();
  if (!Contains(image.Bounds(), from) || !Contains(image.Bounds(), to) || image.GetBitsPerPixel() != 1 || from == to) {
    return SetImgErrorCodeB(API_PARAMETER_ERR);
  }
  const ImageReadLock reading(image);
  if (!reading) return false;
  const std::vector<PathStep> steps = StraightPath(from, to);
  // A path has one pixel more than it has steps.
  const int count = static_cast<int>(steps.size()) + 1;
  std::vector<uint8_t> bits(BytesForBits(count));
  ReadLineBits(image.Row(0), image.Stride(), from.x, from.y, steps, bits.data());
  for (int i = 0; i < count; ++i) values.push_back(IsBitSet(bits.data(), i) ? 255 : 0);
  return true;
}

}  // namespace velmora
