// The colour quantizer: a median cut over a 5-6-5-bit histogram chooses a palette, and lazily filled inverse maps take
// pixels to it. The three channels are a pixel's bytes in memory order, and so are the palette's.
#pragma once

#include <atomic>
#include <span>
#include <vector>

#include "image/kernels/bit_words.h"
#include "image/kernels/gray.h"

namespace velmora {

// A colour with its weight in the choice of a palette.
struct objcolor {
  uint32_t channels[3];
  int32_t weight;
  int32_t used;   // only 1 makes it count
  int32_t index;  // receives its palette entry
};

class QuantizedPalette {
 public:
  // `count` entries that were chosen for a palette of `wanted`; the others are zero.
  QuantizedPalette(const Palette& colors, int count, int wanted);

  const Palette& Colors() const { return colors_; }
  int Count() const { return count_; }

  // These may run on several threads at once. The second returns the sum of the squared differences of the channels.
  void MapRow(const uint8_t* pixels, int count, uint8_t* indexes) const;
  uint64_t MapRowWithError(const uint8_t* pixels, int count, uint8_t* indexes) const;
  uint8_t CoarseIndex(const uint8_t* color) const;

  // Floyd-Steinberg error diffusion. `row` and `next_row` (null after the last) are the caller's copies of the pixels,
  // which take up the errors; `next_row` is the `row` of the next call.
  void MapRowDithered(uint8_t* row, uint8_t* next_row, int count, uint8_t* indexes) const;

  // Of a mapped row against the pixels that it stands for.
  uint64_t SquareError(const uint8_t* pixels, int count, const uint8_t* indexes) const;

 private:
  using Color = std::array<int, 3>;
  // Holds an index plus one, and 0 until it is known. Threads that fill the same cell write the same value.
  using InverseMap = std::vector<std::atomic<uint16_t>>;

  uint8_t FineIndex(const uint8_t* color) const;
  void FillCoarseBlock(const uint8_t* color) const;
  uint8_t Nearest(const Color& color, std::span<const uint8_t> candidates) const;

  Palette colors_;
  int count_;
  Color weights_;
  mutable InverseMap fine_map_;
  mutable InverseMap coarse_map_;
};

// Each chooses at most `wanted` colours, 16 or 256.

// For an area of 24-bit pixels, counted on the worker pool.
QuantizedPalette QuantizeImage(ConstPixelRows rows, const RECT& area, int wanted);
QuantizedPalette QuantizeRects(ConstPixelRows rows, std::span<const RECT> rects, int wanted);
// For the 256 entries of a palette, each with the number of its pixels.
QuantizedPalette QuantizePalette(const uint8_t* palette, const uint32_t* histogram, int wanted);
QuantizedPalette QuantizeColorList(std::span<objcolor> colors, int wanted);

// The same with checks, into a palette of IMG_PALETTE_BYTES.
RECERR ConvertPaletteFromColorObject(std::span<objcolor> colors, int wanted, uint8_t* palette);

}  // namespace velmora
