// Making the pixels of a standard-resolution fax square.
#include <cstring>
#include <vector>

#include "image/bitmap/turned_line_reader.h"
#include "image/convert/enlarge.h"

namespace velmora {
namespace {

constexpr SIZE kLowestFaxResolution = {180, 90};
constexpr SIZE kHighestFaxResolution = {240, 120};
constexpr int kFewestInterpolatedLines = 4;

// Eight pixels, and in the same bit positions the left and the right neighbour of each.
struct Pixels {
  Pixels(const std::vector<uint8_t>& line, size_t i)
      : here(line[i]), left(line[i - 1] << 7 | line[i] >> 1), right(line[i] << 1 | line[i + 1] >> 7) {}

  unsigned Any() const { return here | left | right; }
  unsigned All() const { return here & left & right; }
  unsigned Beside() const { return left | right; }

  unsigned here, left, right;
};

// The black pixels that stay in the second of their two lines. One without a neighbour beside it goes where it only
// bridges two bars or ends a vertical stroke.
unsigned Kept(const Pixels& above, const Pixels& own, const Pixels& below) {
  const unsigned dispensable = (above.All() & below.All()) | (below.here & ~above.Any()) | (above.here & ~below.Any());
  return own.here & (~dispensable | own.Beside());
}

// The black pixels of the line that is put between a line and the one above it.
unsigned Between(const Pixels& above, const Pixels& own, const Pixels& below) {
  const unsigned in_bar = own.left & own.right;
  const unsigned grown_up = (in_bar & ~above.Beside()) | above.here |
                            (above.right & (own.left | below.left | below.here)) |
                            (above.left & (above.right | below.here | own.right | below.right));
  const unsigned at_step = (above.right & ~below.right & ~above.left) | (above.left & ~below.left & ~above.right);
  const unsigned grown_down = (at_step & own.Beside()) | in_bar;
  return (own.here & grown_up) | (above.here & grown_down);
}

void Interpolate(TurnedLineReader& reader, CImage& result) {
  // Each line has a white byte at either end.
  const size_t bytes = reader.LineBytes();
  std::vector<uint8_t> above(bytes + 2), own(bytes + 2), below(bytes + 2);
  std::vector<uint8_t> moved_down(bytes + 2);
  reader.LineRead(&below[1]);
  for (int y = 0; y < reader.LineCount(); ++y) {
    above.swap(own);
    own.swap(below);
    if (y + 1 < reader.LineCount()) {
      reader.LineRead(&below[1]);
    } else {
      below.assign(below.size(), 0);
    }
    uint8_t* first = result.Row(2 * y);
    uint8_t* second = result.Row(2 * y + 1);
    for (size_t i = 1; i <= bytes; ++i) {
      const Pixels a(above, i), s(own, i), b(below, i);
      const unsigned kept = Kept(a, s, b);
      first[i - 1] = static_cast<uint8_t>(Between(a, s, b) | moved_down[i]);
      second[i - 1] = static_cast<uint8_t>(kept);
      moved_down[i] = static_cast<uint8_t>(s.here & b.here & ~kept);
    }
  }
}

void RepeatLines(TurnedLineReader& reader, CImage& result) {
  for (int y = 0; y < result.Height(); y += 2) {
    reader.LineRead(result.Row(y));
    std::memcpy(result.Row(y + 1), result.Row(y), result.RowBytes());
  }
}

}  // namespace

RECERR ImgStdFax(const CImage* source, ImagePtr* result, bool interpolate) {
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  auto reader = source->StartRead(nullptr, nullptr, ROT_NO);
  if (!reader) return GetImgErrorCode();
  // Not recorded: the loader offers every image, and most are no such fax.
  const SIZE dpi = source->GetResolution();
  if (dpi.cx < kLowestFaxResolution.cx || dpi.cx > kHighestFaxResolution.cx || dpi.cy < kLowestFaxResolution.cy ||
      dpi.cy > kHighestFaxResolution.cy) {
    return IMG_DPI_ERR;
  }
  if (source->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  if (source->Height() > INT32_MAX / 2) return SetImgErrorCode(MEM_NOMEMORY_ERR);

  auto image = std::make_unique<CImage>();
  if (!image->Create({source->Width(), 2 * source->Height()}, {dpi.cx, 2 * dpi.cy}, 1)) return GetImgErrorCode();
  {
    const ImageWriteLock writing(*image);
    (interpolate && source->Height() >= kFewestInterpolatedLines ? Interpolate : RepeatLines)(*reader, *image);
  }
  // `result` may own the source, which must not be replaced under its reader.
  reader.reset();
  *result = std::move(image);
  return REC_OK;
}

}  // namespace velmora
