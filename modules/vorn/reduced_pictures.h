// Pictures far larger than their place on the page, averaged down to that place before Splash draws them.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class GfxImageColorMap;
class GfxState;
class Stream;

namespace velmora::vorn {

// A picture of far more pixels than the page has room for, drawn by Poppler in one go, would hold the job for as long
// as its reading takes with no chance to stop. Such a picture is averaged down to its size on the page, one row at a
// time, with the time-out looked at as the rows go.
constexpr int64_t kLargePicturePixels = int64_t{1} << 26;
constexpr int64_t kLargePictureExcess = 16;  // source pixels for each pixel of its place on the page

// The picture's size on the page, in device pixels, at least one each way and never more than the longest side of
// the page: what lies beyond the page is cut away in any case.
std::pair<int, int> PlacedSize(const GfxState* state, int longest_side);

bool FarLargerThanItsPlace(const GfxState* state, int width, int height, int longest_side);

struct ReducedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Whether the job was told to stop, as Poppler's abort check asks it.
using StopCheck = bool (*)(void* data);

// The mean colour of a few source pixels read for each pixel of the picture reduced to its place; nothing when the
// job was told to stop while reading. The rows that the picture's data does not reach, as in a damaged file that
// declares more than it holds, are not read: they stay paper.
std::optional<ReducedPicture> Reduce(const GfxState* state, Stream* str, int width, int height,
                                     GfxImageColorMap* colours, int longest_side, StopCheck stop);

}  // namespace velmora::vorn
