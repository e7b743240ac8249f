// Packed 1-bit bitmaps as the JBIG2 coder keeps them: rows of native 32-bit words, the first pixel of a row in bit
// 31, 1 for black, bits past the width 0. Regions are combined into pages and into each other word by word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::jbig2 {

class Bitmap {
 public:
  // Larger bitmaps are refused, whatever a stream declares.
  static constexpr uint64_t kMaxBytes = (uint64_t{1} << 31) - 1;

  Bitmap() = default;
  // kOk, or kBadStream for a size whose rows would take kMaxBytes or more.
  [[nodiscard]] static int Create(uint64_t width, uint64_t height, Bitmap* made);
  static bool Fits(uint64_t width, uint64_t height) { return BytesOf(width, height) < kMaxBytes; }

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t WordsPerRow() const { return words_per_row_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  uint32_t* Row(uint32_t y) { return words_.data() + size_t{y} * words_per_row_; }
  const uint32_t* Row(uint32_t y) const { return words_.data() + size_t{y} * words_per_row_; }
  uint32_t* Words() { return words_.data(); }
  const uint32_t* Words() const { return words_.data(); }

  // 0 outside the bitmap.
  int Pixel(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return static_cast<int>(Row(static_cast<uint32_t>(y))[x >> 5] >> (31 - (x & 31)) & 1);
  }
  void SetPixel(uint32_t x, uint32_t y) { Row(y)[x >> 5] |= 0x80000000u >> (x & 31); }

  // Every pixel black, the padding bits still 0.
  void FillOnes();
  void Clear();

  bool operator==(const Bitmap&) const = default;

 private:
  static uint64_t BytesOf(uint64_t width, uint64_t height) { return (width + 31) / 32 * 4 * height; }

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t words_per_row_ = 0;
  std::vector<uint32_t> words_;
};

// The 32 pixels of a row from column `x` on; pixels outside the row are 0.
inline uint32_t RowBits(const uint32_t* row, int64_t words, int64_t x) {
  const int64_t word = x >> 5;
  const int shift = static_cast<int>(x & 31);
  const uint32_t high = word >= 0 && word < words ? row[word] : 0;
  if (shift == 0) return high;
  const uint32_t low = word + 1 >= 0 && word + 1 < words ? row[word + 1] : 0;
  return high << shift | low >> (32 - shift);
}

// The raster operations that combine a source pixel s with a target pixel t: bit 2s + t of the code is the result.
enum class RasterOp : uint8_t { kXor = 6, kAnd = 8, kXnor = 9, kCopy = 12, kOr = 14 };

// The combination operators of JBIG2 streams.
enum class CombinationOperator : uint8_t { kOr = 0, kAnd = 1, kXor = 2, kXnor = 3, kReplace = 4 };
inline constexpr uint8_t kLastCombinationOperator = 4;

constexpr RasterOp RasterOpOf(CombinationOperator op) {
  constexpr RasterOp kOps[] = {RasterOp::kOr, RasterOp::kAnd, RasterOp::kXor, RasterOp::kXnor, RasterOp::kCopy};
  return kOps[static_cast<uint8_t>(op)];
}

// Combines `source` into `target` with its top-left pixel at (x, y), which may lie outside; only the pixels of the
// target under the source change.
void DgpBlat_blitPackedOp(Bitmap& target, const Bitmap& source, int64_t x, int64_t y, RasterOp op);
// The same for a source given as rows, clipped to the rectangle [left, right) x [top, bottom) of the target.
void DgpBlat_blitBitsRectOp(Bitmap& target, const uint32_t* source, uint32_t source_words_per_row,
                            uint32_t source_width, uint32_t source_height, int64_t x, int64_t y, RasterOp op,
                            int64_t left, int64_t top, int64_t right, int64_t bottom);

// Columns [x, x + width) of `source` as a bitmap of their own.
[[nodiscard]] int extractColumns(const Bitmap& source, uint32_t x, uint32_t width, Bitmap* columns);

// How much a region's symbols or patterns may draw over it, however few bytes code them: arithmetic data can place a
// large bitmap millions of times in a few hundred bytes, while text and halftone cells lie side by side and cover their
// region about once. Their pixels within the region may cover it `kMostCoverings` times; small regions always allow a
// floor.
class DrawingBudget {
 public:
  DrawingBudget(uint32_t width, uint32_t height);

  // Counts in a bitmap of `width` x `height` drawn at `x`, `y`, clipped to the region; false once what was drawn so
  // far costs more than the region allows.
  [[nodiscard]] bool Take(int64_t x, int64_t y, uint32_t width, uint32_t height);

 private:
  static constexpr uint64_t kMostCoverings = 16;
  static constexpr uint64_t kAlwaysAllowedPixels = uint64_t{1} << 20;

  int64_t width_, height_;
  uint64_t pixels_left_;
};

}  // namespace velmora::jbig2
