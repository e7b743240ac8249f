/*
 * Paints rectangles at 1, 4, 8, 24 and, when translucent, 32 bits a pixel. FillImageRects checks
 * the colour and all rectangles first, then turns the colour into the bytes of one pixel, and only
 * then locks the image and writes. For a palette image that step goes through PaletteIndexFor,
 * which may change an entry that no pixel uses. FillImgRectAlpha hands full opacity to
 * FillImageRects and otherwise works on each pixel itself.
 */
#include "imaging/enhance/fill_rects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/image.h"
#include "image/image_rows.h"

namespace velmora {
namespace {

using RgbPalette = std::array<Rgb, IMG_PALETTE_COLORS>;

constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

// One bit shows only black and white, 4 bits and 8 bits without a palette only equal components; a
// palette or 24-bit image passes with any colour.
bool CanShow(const CImage& image, const Rgb& color) {
  const int depth = image.GetBitsPerPixel();
  if (depth == 1) return color == kBlack || color == kWhite;
  const bool gray_only = depth == 4 || (depth == 8 && !image.IsPalette());
  return !gray_only || (color[0] == color[1] && color[1] == color[2]);
}

// How often each entry occurs; a palette whose pixels cannot be read counts as wholly used.
std::array<int64_t, IMG_PALETTE_COLORS> EntryCounts(const CImage& image) {
  std::array<int64_t, IMG_PALETTE_COLORS> counts = {};
  const ImageReadLock reading(image);
  if (!reading) {
    // With a count of 1 everywhere no entry looks free or unused, so callers can pick an existing
    // entry but never overwrite one.
    counts.fill(1);
    return counts;
  }
  for (int y = 0; y < image.Height(); ++y) {
    for (const uint8_t* pixel = image.Row(y); pixel < image.Row(y) + image.Width(); ++pixel) ++counts[*pixel];
  }
  return counts;
}

// The entries up to the largest that a pixel uses.
int UsedEntries(const std::array<int64_t, IMG_PALETTE_COLORS>& counts) {
  // Stops at 1, so entry 0 counts as used even if no pixel has it.
  int used = IMG_PALETTE_COLORS;
  while (used > 1 && counts[static_cast<size_t>(used - 1)] == 0) --used;
  return used;
}

RgbPalette PaletteOf(const CImage& image) {
  RgbPalette palette;
  std::memcpy(palette.data(), image.GetPaletteAddress(), IMG_PALETTE_BYTES);
  return palette;
}

std::optional<uint8_t> EntryOrFree(CImage& image, RgbPalette& palette, const Rgb& color,
                                   const std::array<int64_t, IMG_PALETTE_COLORS>& counts) {
  // If the largest index in the pixels is 9, entries 0 to 9 are searched and entry 10 is free to
  // take the colour. A match beyond the used range is not looked for. When entry 255 is in use
  // nothing is free, and the answer is empty.
  const auto used_end = palette.begin() + UsedEntries(counts);
  auto entry = std::find(palette.begin(), used_end, color);
  if (entry != used_end) return static_cast<uint8_t>(entry - palette.begin());
  if (used_end == palette.end()) return std::nullopt;
  *entry = color;
  image.SetPalette(reinterpret_cast<const uint8_t*>(palette.data()));
  return static_cast<uint8_t>(entry - palette.begin());
}

int SquaredDistance(const Rgb& a, const Rgb& b) {
  int sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// An entry with the colour, else a free one, else a repeat of its neighbour that no pixel uses, else the nearest. An
// entry that pixels use never changes, or pixels outside the rectangles would change colour.
uint8_t PaletteIndexFor(CImage& image, const Rgb& color) {
  RgbPalette palette = PaletteOf(image);
  const std::array<int64_t, IMG_PALETTE_COLORS> counts = EntryCounts(image);
  if (const std::optional<uint8_t> entry = EntryOrFree(image, palette, color, counts)) return *entry;
  for (size_t j = 1; j < palette.size(); ++j) {
    // Overwriting a repeat loses no colour, since the entry before it still holds the same one;
    // the zero count keeps existing pixels as they are.
    if (palette[j] == palette[j - 1] && counts[j] == 0) {
      palette[j] = color;
      image.SetPalette(reinterpret_cast<const uint8_t*>(palette.data()));
      return static_cast<uint8_t>(j);
    }
  }
  const auto nearest =
      std::ranges::min_element(palette, {}, [&](const Rgb& other) { return SquaredDistance(other, color); });
  return static_cast<uint8_t>(nearest - palette.begin());
}

// The weight runs from 0 (pixel kept) to 256 (colour taken whole), and 128 rounds to the nearest
// level. Pixel 100 and colour 200 at weight 129 give 38628 >> 8 = 150.
uint8_t Blend(uint8_t pixel, uint8_t color, int weight) {
  return static_cast<uint8_t>((pixel * (256 - weight) + color * weight + 128) >> 8);
}

// Even pixels sit in the high nibble. For left 3 and right 6, pixel 3 is the low nibble of byte 1,
// whose high nibble must survive, and pixels 4 and 5 fill byte 2. Needs left < right: an empty
// range at an odd position would start the fill behind its end.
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
      // CheckFillColor has let only grays through at this depth, so the first component stands for
      // all three; 0x80 becomes level 8.
      FillNibbles(row, rect.left, rect.right, pixel[0] >> 4);
    } else if (depth == 8) {
      std::fill(row + rect.left, row + rect.right, pixel[0]);
    } else if (depth == 24) {
      for (int x = rect.left; x < rect.right; ++x) std::memcpy(row + x * pixel.size(), pixel.data(), pixel.size());
    }
  }
}

}  // namespace

RECERR CheckFillColor(const CImage& image, const Rgb& color) {
  if (!RequireDepth(image, {1, 4, 8, 24})) return GetImgErrorCode();
  return CanShow(image, color) ? REC_OK : SetImgErrorCode(API_PARAMETER_ERR);
}

// Works on one-byte pixels with a palette. Unlike PaletteIndexFor it neither reuses a repeated
// entry nor settles for the nearest, so the caller must handle an empty answer.
std::optional<uint8_t> FindOrAddPaletteEntry(CImage& image, const Rgb& color) {
  RgbPalette palette = PaletteOf(image);
  return EntryOrFree(image, palette, color, EntryCounts(image));
}

RECERR FillImageRects(CImage& image, std::span<const RECT> rects, uint8_t red, uint8_t green, uint8_t blue) {
  const Rgb color = {red, green, blue};
  RETURN_IF_FAILED(CheckFillColor(image, color));
  // All rectangles are checked before the palette or a pixel changes, so one bad rectangle leaves
  // the image untouched.
  for (const RECT& rect : rects) {
    if (!image.RectValidate(&rect)) return GetImgErrorCode();
  }
  if (rects.empty()) return REC_OK;
  Rgb pixel = image.IsBlueFirst() ? Rgb{blue, green, red} : color;
  // Only the first byte counts at this depth, so the index replaces it. This comes before the
  // write lock because EntryCounts takes a read lock of its own.
  if (image.GetBitsPerPixel() == 8 && image.IsPalette()) pixel[0] = PaletteIndexFor(image, color);
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  for (const RECT& rect : rects) {
    if (image.GetBitsPerPixel() != 1) {
      FillRows(image, rect, pixel);
    } else if (!(color == kWhite ? image.ClearRect(&rect) : image.nsW32_SetRect(&rect))) {
      return GetImgErrorCode();
    }
  }
  return REC_OK;
}

RECERR FillImgRectAlpha(CImage& image, const RECT& rect, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  constexpr uint8_t kOpaque = 255, kHalf = 127;
  constexpr int kPaletteStep = 2;  // from white and black to the entries of the colour over them
  // Zero opacity succeeds before the depth and the rectangle are looked at.
  if (alpha == 0) return REC_OK;
  if (alpha == kOpaque) return FillImageRects(image, std::span(&rect, 1), red, green, blue);
  if (!RequireDepth(image, {8, 24, 32})) return GetImgErrorCode();
  if (!image.RectValidate(&rect)) return GetImgErrorCode();
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();

  const int depth = image.GetBitsPerPixel();
  // Stretches the upper half of the range so that the weight fits Blend's scale of 256: 127 stays
  // 127, 128 becomes 129 and 254 becomes 255.
  const int weight = alpha > kHalf ? alpha + 1 : alpha;
  const Rgb color = image.IsBlueFirst() || depth == 32 ? Rgb{blue, green, red} : Rgb{red, green, blue};
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint8_t* row = image.Row(y);
    for (int x = rect.left; x < rect.right; ++x) {
      if (depth == 32) {
        std::memcpy(row + 4 * x, color.data(), color.size());
        row[4 * x + 3] = alpha;
      } else if (depth == 24) {
        for (size_t b = 0; b < color.size(); ++b) row[3 * x + b] = Blend(row[3 * x + b], color[b], weight);
      } else if (image.IsPalette()) {
        // The colour and opacity are not used here; the palette must already hold the blended
        // entries two places on. A second fill over the same pixels moves them two further, and
        // the byte wraps past 255.
        row[x] = static_cast<uint8_t>(row[x] + kPaletteStep);
      } else {
        row[x] = Blend(row[x], red, weight);
      }
    }
  }
  return REC_OK;
}

}  // namespace velmora
