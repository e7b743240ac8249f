/*
 * Creates, fills, cuts and combines bitmaps a 32-bit word at a time. Drawing first tries
 * BlitNarrow, which handles one-word sources lying wholly inside the target, and otherwise clips
 * in DgpBlat_blitBitsRectOp, where RowBits aligns the source to each target word and ColumnMask
 * limits the change. Code that writes whole words has to keep the bits past the width 0, because
 * the equality of bitmaps compares words. DrawingBudget keeps a separate count of the pixels
 * drawn.
 */
#include "codec/jbig2/bitmap.h"

#include <algorithm>

#include "codec/jbig2/status.h"

namespace velmora::jbig2 {
namespace {

// Bits outside `mask` keep their target value under every operation; for kAnd the source is set to
// 1 there, which leaves the target as it is.
inline uint32_t Combine(uint32_t target, uint32_t source, uint32_t mask, RasterOp op) {
  switch (op) {
    case RasterOp::kOr: return target | (source & mask);
    case RasterOp::kAnd: return target & (source | ~mask);
    case RasterOp::kXor: return target ^ (source & mask);
    case RasterOp::kXnor: return target ^ (~source & mask);
    case RasterOp::kCopy: return (target & ~mask) | (source & mask);
  }
  return target;
}

// The bits of a word that lie in the columns [from, to), for a word that starts at column `start`.
uint32_t ColumnMask(int64_t start, int64_t from, int64_t to) {
  // For a word starting at 32 and columns [40, 50), first is 8 and end is 18, which gives
  // 0x00FFFFFF & 0xFFFFC000 = 0x00FFC000, ten bits. An end of 32 is handled apart, as shifting a
  // 32-bit value by 32 is undefined.
  const int64_t first = std::max<int64_t>(from - start, 0);
  const int64_t end = std::min<int64_t>(to - start, 32);
  if (end <= first) return 0;
  const uint32_t head = first == 0 ? ~0u : ~0u >> first;
  const uint32_t tail = end == 32 ? ~0u : ~(~0u >> end);
  return head & tail;
}

}  // namespace

int Bitmap::Create(uint64_t width, uint64_t height, Bitmap* made) {
  // The separate limits on each side also catch sizes whose byte count would wrap in 64 bits, and
  // a huge side paired with a zero one. `*made` is untouched on failure.
  if (!Fits(width, height) || width > UINT32_MAX || height > UINT32_MAX) return kBadStream;
  Bitmap bitmap;
  bitmap.width_ = static_cast<uint32_t>(width);
  bitmap.height_ = static_cast<uint32_t>(height);
  bitmap.words_per_row_ = static_cast<uint32_t>((width + 31) / 32);
  bitmap.words_.assign(size_t{bitmap.words_per_row_} * bitmap.height_, 0);
  *made = std::move(bitmap);
  return kOk;
}

void Bitmap::FillOnes() {
  if (words_per_row_ == 0) return;
  // The last word holds only the columns that exist: a width of 40 leaves 8 of them, so the word
  // is 0xFF000000.
  const uint32_t last = width_ % 32 == 0 ? ~0u : ~(~0u >> (width_ % 32));
  for (uint32_t y = 0; y < height_; ++y) {
    uint32_t* row = Row(y);
    std::fill_n(row, words_per_row_ - 1, ~0u);
    row[words_per_row_ - 1] = last;
  }
}

void Bitmap::Clear() { std::fill(words_.begin(), words_.end(), 0); }

void DgpBlat_blitBitsRectOp(Bitmap& target, const uint32_t* source, uint32_t source_words_per_row,
                            uint32_t source_width, uint32_t source_height, int64_t x, int64_t y, RasterOp op,
                            int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // The sums are made in 64 bits, so a position near the 32-bit limits does not wrap before it is
  // clipped.
  const int64_t x0 = std::max({x, left, int64_t{0}});
  const int64_t x1 = std::min({x + source_width, right, int64_t{target.Width()}});
  const int64_t y0 = std::max({y, top, int64_t{0}});
  const int64_t y1 = std::min({y + source_height, bottom, int64_t{target.Height()}});
  if (x1 <= x0 || y1 <= y0) return;
  for (int64_t row = y0; row < y1; ++row) {
    uint32_t* target_row = target.Row(static_cast<uint32_t>(row));
    const uint32_t* source_row = source + static_cast<size_t>(row - y) * source_words_per_row;
    for (int64_t word = x0 >> 5; word <= (x1 - 1) >> 5; ++word) {
      const int64_t start = word * 32;
      // The source column under the word's first bit may be negative. With x = 5, word 0 reads
      // from column -5, so RowBits supplies five zeros and then the source, and the mask keeps
      // columns 0 to 4 of the target.
      const uint32_t bits = RowBits(source_row, source_words_per_row, start - x);
      target_row[word] = Combine(target_row[word], bits, ColumnMask(start, x0, x1), op);
    }
  }
}

namespace {

template <RasterOp kOp>
void BlitNarrowRows(Bitmap& target, const Bitmap& source, int64_t x, int64_t y) {
  const auto word = static_cast<size_t>(x >> 5);
  const int shift = static_cast<int>(x & 31);
  const uint32_t mask = source.Width() == 32 ? ~0u : ~(~0u >> source.Width());
  // A source 10 wide at x = 58 has shift 26 in word 1 and spills: 6 columns land there and 4 in
  // the next word. Spilling implies a shift above 0, so 32 - shift stays below 32; without it the
  // next word may not exist and is left alone.
  const bool spills = shift + source.Width() > 32;
  for (uint32_t row = 0; row < source.Height(); ++row) {
    uint32_t* target_row = target.Row(static_cast<uint32_t>(y + row)) + word;
    const uint32_t bits = source.Row(row)[0];
    target_row[0] = Combine(target_row[0], bits >> shift, mask >> shift, kOp);
    if (spills) target_row[1] = Combine(target_row[1], bits << (32 - shift), mask << (32 - shift), kOp);
  }
}

// A source of one word a row that lies wholly inside the target, as the patterns of a halftone region and most symbols
// do: each of its rows lands on one target word or two.
bool BlitNarrow(Bitmap& target, const Bitmap& source, int64_t x, int64_t y, RasterOp op) {
  // BlitNarrowRows does no clipping, so anything that sticks out of the target has to be turned
  // away here.
  if (source.WordsPerRow() != 1 || x < 0 || y < 0 || x + source.Width() > target.Width() ||
      y + source.Height() > target.Height()) {
    return false;
  }
  switch (op) {
    case RasterOp::kOr: BlitNarrowRows<RasterOp::kOr>(target, source, x, y); break;
    case RasterOp::kAnd: BlitNarrowRows<RasterOp::kAnd>(target, source, x, y); break;
    case RasterOp::kXor: BlitNarrowRows<RasterOp::kXor>(target, source, x, y); break;
    case RasterOp::kXnor: BlitNarrowRows<RasterOp::kXnor>(target, source, x, y); break;
    case RasterOp::kCopy: BlitNarrowRows<RasterOp::kCopy>(target, source, x, y); break;
  }
  return true;
}

}  // namespace

void DgpBlat_blitPackedOp(Bitmap& target, const Bitmap& source, int64_t x, int64_t y, RasterOp op) {
  if (BlitNarrow(target, source, x, y, op)) return;
  DgpBlat_blitBitsRectOp(target, source.Words(), source.WordsPerRow(), source.Width(), source.Height(), x, y, op, 0, 0,
                         target.Width(), target.Height());
}

// Columns beyond the source come out as 0. `columns` must be a different bitmap from `source`,
// because Create replaces it before the source is read.
int extractColumns(const Bitmap& source, uint32_t x, uint32_t width, Bitmap* columns) {
  if (const int failure = Bitmap::Create(width, source.Height(), columns); failure != kOk) return failure;
  const uint32_t words = columns->WordsPerRow();
  const uint32_t tail = width % 32 == 0 ? ~0u : ~(~0u >> (width % 32));
  for (uint32_t y = 0; y < source.Height() && words > 0; ++y) {
    uint32_t* row = columns->Row(y);
    for (uint32_t i = 0; i < words; ++i) row[i] = RowBits(source.Row(y), source.WordsPerRow(), int64_t{x} + 32 * i);
    // RowBits may bring in source pixels to the right of the wanted columns; they are cleared to
    // keep the padding 0.
    row[words - 1] &= tail;
  }
  return kOk;
}

// The fixed allowance is added to the coverings: a region of 100 x 100 gets 160000 + 1048576 =
// 1208576 pixels.
DrawingBudget::DrawingBudget(uint32_t width, uint32_t height)
    : width_(width), height_(height), pixels_left_(kMostCoverings * width * height + kAlwaysAllowedPixels) {}

bool DrawingBudget::Take(int64_t x, int64_t y, uint32_t width, uint32_t height) {
  // Length of the overlap on one axis, 0 when there is none: a start of -10 and a length of 30
  // against an edge of 100 give 20.
  const auto within = [](int64_t start, int64_t length, int64_t edge) {
    return static_cast<uint64_t>(std::max<int64_t>(0, std::min(start + length, edge) - std::max<int64_t>(start, 0)));
  };
  const uint64_t pixels = within(x, width, width_) * within(y, height, height_);
  // A refused bitmap is not charged, so a smaller one may still pass afterwards.
  if (pixels > pixels_left_) return false;
  pixels_left_ -= pixels;
  return true;
}

}  // namespace velmora::jbig2
