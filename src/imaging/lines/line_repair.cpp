/*
 * Redraws rule lines in place along the straight path between two points. Both kinds of call check
 * the points and depth first and then hold a write lock while they touch rows. A 1-bit line is
 * simply written, while a gray or colour line is read into a buffer, darkened there by a sliding
 * window and written back along the same steps.
 */
#include "imaging/lines/line_repair.h"

#include <algorithm>
#include <array>
#include <deque>
#include <numeric>
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "imaging/lines/straight_path.h"

namespace velmora {
namespace {

INT_THRESHOLD img_improveline_wsize_l1("img_improveline_wsize_l1", 7);
INT_THRESHOLD img_improveline_wsize_l2("img_improveline_wsize_l2", 70);
DOUBLE_THRESHOLD img_improveline_minOccLimitPercentMult("img_improveline_minOccLimitPercentMult", 0.015);

bool CheckPath(const CImage& image, POINT from, POINT to, int depth) {
  const bool fits = Contains(image.Bounds(), from) && Contains(image.Bounds(), to) && image.GetBitsPerPixel() == depth;
  return (fits && from != to) || SetImgErrorCodeB(API_PARAMETER_ERR);
}

// Each pixel becomes as dark as the darkest near it, but no darker than a shade that is common on the line.
template <size_t kChannels>
void ImproveLineValues(std::span<std::array<uint8_t, kChannels>> pixels, int window) {
  using Pixel = std::array<uint8_t, kChannels>;
  const auto shade = [](const Pixel& pixel) { return std::accumulate(pixel.begin(), pixel.end(), 0); };
  const int count = static_cast<int>(pixels.size());
  // A shade is the sum of the channels, so it runs from 0 to 255, or to 765 for three channels,
  // and needs one bin more than that.
  std::array<int, 255 * kChannels + 1> histogram{};
  for (const Pixel& pixel : pixels) ++histogram[shade(pixel)];
  // Rounds down: 210 pixels give 3, but fewer than 67 give 0 at the usual setting, so that level
  // becomes 0 and nothing is limited.
  const int common = static_cast<int>(count * img_improveline_minOccLimitPercentMult);
  const auto level = std::ranges::find_if(histogram, [&](int n) { return n >= common; }) - histogram.begin();
  // No shade is frequent enough to serve as the limit, so the line stays as it was.
  if (level == std::ssize(histogram)) return;

  std::vector<Pixel> limited(pixels.begin(), pixels.end());
  if (const auto darkest = std::ranges::find(pixels, level, shade); darkest != pixels.end()) {
    std::ranges::replace_if(
        limited, [&](const Pixel& pixel) { return shade(pixel) < level; }, *darkest);
  }
  // Indexes into `limited` whose shades rise from front to back, so the front is the darkest in
  // the window.
  std::deque<int> rising;
  // Runs half a window past the end so that the last pixels get their turn as centre.
  for (int i = 0; i < count + window / 2; ++i) {
    while (!rising.empty() && i - rising.front() >= window) rising.pop_front();
    while (i < count && !rising.empty() && shade(limited[rising.back()]) >= shade(limited[i])) rising.pop_back();
    if (i < count) rising.push_back(i);
    const int centre = i - window / 2;
    // Reading from the copy keeps a darkened pixel from spreading further, and the comparison
    // keeps any pixel from turning lighter.
    if (centre >= 0 && shade(limited[rising.front()]) < shade(pixels[centre])) pixels[centre] = limited[rising.front()];
  }
}

template <size_t kChannels, auto kRead, auto kWrite>
bool ImproveLine(CImage& image, POINT from, POINT to, bool centre_line) {
  constexpr int kUsualWindow = 7;
  if (!CheckPath(image, from, to, 8 * kChannels)) return false;
  const ImageWriteLock lock(image);
  if (!lock) return false;
  const std::vector<PathStep> steps = StraightPath(from, to);
  // One pixel for the start point and one for each step.
  std::vector<std::array<uint8_t, kChannels>> pixels(steps.size() + 1);
  auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  kRead(image.Row(0), image.Stride(), from.x, from.y, steps, bytes);
  const int window = centre_line ? img_improveline_wsize_l2 : img_improveline_wsize_l1;
  // A window of zero or less would break the sliding search, so the usual one replaces it.
  ImproveLineValues<kChannels>(pixels, window > 0 ? window : kUsualWindow);
  kWrite(image.Row(0), image.Stride(), from.x, from.y, steps, bytes);
  return true;
}

}  // namespace

bool ImgWriteLine(CImage& image, POINT from, POINT to) {
  if (!CheckPath(image, from, to, 1)) return false;
  const ImageWriteLock lock(image);
  if (lock) WriteLineBits(image.Row(0), image.Stride(), from.x, from.y, StraightPath(from, to));
  return static_cast<bool>(lock);
}

bool ImgImproveLine8(CImage& image, POINT from, POINT to, bool centre_line) {
  return ImproveLine<1, ReadLine8, WriteLine8>(image, from, to, centre_line);
}

bool ImgImproveLine24(CImage& image, POINT from, POINT to, bool centre_line) {
  return ImproveLine<3, ReadLine24, WriteLine24>(image, from, to, centre_line);
}

}  // namespace velmora
