// A false-colour picture of an object map: each object number gets a colour far from its neighbours' colours, so
// that the objects that a renderer told apart can be seen apart.
#include "imagefile/pdf/pdf_file.h"

namespace velmora {
namespace {

constexpr SIZE kObjectMapResolution = {300, 300};
// The first range's colours are shifted off the second's; its green stays between 48 and 111, never black.
constexpr uint32_t kFirstRangeShift = 48;
constexpr uint32_t kLowBitsMask = 0xFFFF;
constexpr uint32_t kFirstRangeStride = 128;
constexpr uint32_t kSecondRangeStride = 256;
constexpr uint32_t kGreenLevels = 0x7E;
constexpr uint32_t kGreenFold = 64;
constexpr uint8_t kSecondRangeGreenFlip = 0x80;

bool InRange(uint32_t value, SIZE range) {
  return value >= static_cast<uint32_t>(range.cx) && value <= static_cast<uint32_t>(range.cy);
}

// The low byte of a channel, run backwards when the given bit is set: consecutive steps then come and go instead of
// jumping from white back to black.
uint8_t Folded(uint32_t step, int fold_bit) {
  const uint32_t level = step % 256;
  return static_cast<uint8_t>((step >> fold_bit) & 1 ? 255 - level : level);
}
uint8_t FoldedAt7(uint32_t step) { return Folded(step, 7); }
uint8_t FoldedAt8(uint32_t step) { return Folded(step, 8); }

void ColourOfFirstRange(uint32_t offset, uint8_t* pixel) {
  const uint32_t cycle = (offset & kLowBitsMask) / kFirstRangeStride;
  uint32_t green = (10 * offset + 6 * cycle) & kGreenLevels;
  if (green >= kGreenFold) green = 127 - green;
  pixel[0] = static_cast<uint8_t>(FoldedAt7(14 * offset + 10 * cycle) + kFirstRangeShift);
  pixel[1] = static_cast<uint8_t>(green + kFirstRangeShift);
  pixel[2] = static_cast<uint8_t>(FoldedAt7(18 * offset + 14 * cycle) + kFirstRangeShift);
}

void ColourOfSecondRange(uint32_t offset, uint8_t* pixel) {
  const uint32_t low = offset & kLowBitsMask;
  const uint32_t cycle = low / kSecondRangeStride;
  pixel[0] = FoldedAt8(14 * low + 10 * cycle);
  pixel[1] = static_cast<uint8_t>(FoldedAt7(10 * offset + 6 * cycle) ^ kSecondRangeGreenFlip);
  pixel[2] = FoldedAt8(18 * low + 14 * cycle);
}

}  // namespace

RECERR CPDF::MapToHimg(const uint32_t* map, SIZE size, ImagePtr* out, SIZE first_range, SIZE second_range) {
  auto image = std::make_unique<CImage>();
  if (size.cx > 0 && size.cy > 0) {
    if (!map || !image->Create(size, kObjectMapResolution, 24)) return SetError(IMG_LOCKED_ERR);
    const ImageWriteLock writing(*image);
    if (!writing) return SetError(IMG_LOCKED_ERR);
    for (int y = 0; y < size.cy; ++y) {
      const uint32_t* values = map + static_cast<size_t>(y) * static_cast<size_t>(size.cx);
      uint8_t* pixel = image->Row(y);
      for (int x = 0; x < size.cx; ++x, pixel += 3) {
        const uint32_t value = values[x];
        if (InRange(value, first_range)) {
          ColourOfFirstRange(value - static_cast<uint32_t>(first_range.cx), pixel);
        } else if (InRange(value, second_range)) {
          ColourOfSecondRange(value - static_cast<uint32_t>(second_range.cx), pixel);
        } else {
          pixel[0] = pixel[1] = pixel[2] = 0;
        }
      }
    }
  }
  *out = std::move(image);
  return REC_OK;
}

int CPDF::mod1(int x, int n) {
  const int period = 2 * n;
  const int rest = x % period;
  return rest < n ? rest : period - 1 - rest;
}

}  // namespace velmora
