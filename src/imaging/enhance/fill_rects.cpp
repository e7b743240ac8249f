#include "imaging/enhance/fill_rects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/image.h"

namespace velmora {
namespace {

using Rgb = std::array<uint8_t, 3>;
using Palette = std::array<Rgb, IMG_PALETTE_COLORS>;

constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

bool CanShow(const CImage& image, const Rgb& color) {
  const int depth = image.GetBitsPerPixel();
  if (depth == 1) return color == kBlack || color == kWhite;
  const bool gray_only = depth == 4 || (depth == 8 && !image.IsPalette());
  return !gray_only || (color[0] == color[1] && color[1] == color[2]);
}

int UsedEntries(const CImage& image) {
  int largest = 0;
  for (int y = 0; y < image.Height() && largest < IMG_PALETTE_COLORS - 1; ++y) {
    largest = std::max<int>(largest, *std::max_element(image.Row(y), image.Row(y) + image.Width()));
  }
  return largest + 1;
}

int SquaredDistance(const Rgb& a, const Rgb& b) {
  int sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// An entry with the colour, else a free one, else one of the repeats that pad a palette, else the nearest.
uint8_t PaletteIndexFor(CImage& image, const Rgb& color) {
  Palette palette;
  std::memcpy(palette.data(), image.GetPaletteAddress(), IMG_PALETTE_BYTES);
  const auto used_end = palette.begin() + UsedEntries(image);
  auto entry = std::find(palette.begin(), used_end, color);
  if (entry != used_end) return static_cast<uint8_t>(entry - palette.begin());

  if (used_end != palette.end()) {
    *entry = color;
  } else if (const auto repeated = std::ranges::adjacent_find(palette); repeated != palette.end()) {
    entry = repeated + 1;
    std::fill(entry, palette.end(), color);
  } else {
    entry = std::ranges::min_element(palette, {}, [&](const Rgb& other) { return SquaredDistance(other, color); });
    return static_cast<uint8_t>(entry - palette.begin());
  }
  image.SetPalette(reinterpret_cast<const uint8_t*>(palette.data()));
  return static_cast<uint8_t>(entry - palette.begin());
}

void FillNibbles(uint8_t* row, int left, int right, uint8_t level) {
  if (left % 2) row[left / 2] = (row[left / 2] & 0xF0) | level;
  if (right % 2) row[right / 2] = static_cast<uint8_t>((row[right / 2] & 0x0F) | level << 4);
  std::fill(row + (left + 1) / 2, row + right / 2, static_cast<uint8_t>(level << 4 | level));
}

// `pixel` holds the bytes of a pixel; below 24 bits only the first counts.
void FillRows(CImage& image, const RECT& rect, const Rgb& pixel) {
  const int depth = image.GetBitsPerPixel();
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint8_t* row = image.Row(y);
    if (depth == 4) {
      FillNibbles(row, rect.left, rect.right, pixel[0] >> 4);
    } else if (depth == 8) {
      std::fill(row + rect.left, row + rect.right, pixel[0]);
    } else if (depth == 24) {
      for (int x = rect.left; x < rect.right; ++x) std::memcpy(row + x * pixel.size(), pixel.data(), pixel.size());
    }
  }
}

}  // namespace

RECERR FillImageRects(CImage& image, std::span<const RECT> rects, uint8_t red, uint8_t green, uint8_t blue) {
  const Rgb color = {red, green, blue};
  if (!CanShow(image, color)) return SetImgErrorCode(API_PARAMETER_ERR);
  for (const RECT& rect : rects) {
    if (!image.RectValidate(&rect)) return GetImgErrorCode();
  }
  if (rects.empty()) return REC_OK;
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();

  Rgb pixel = image.IsBlueFirst() ? Rgb{blue, green, red} : color;
  if (image.GetBitsPerPixel() == 8 && image.IsPalette()) pixel[0] = PaletteIndexFor(image, color);
  for (const RECT& rect : rects) {
    if (image.GetBitsPerPixel() != 1) {
      FillRows(image, rect, pixel);
    } else if (!(color == kWhite ? image.ClearRect(&rect) : image.nsW32_SetRect(&rect))) {
      return GetImgErrorCode();
    }
  }
  return REC_OK;
}

}  // namespace velmora
