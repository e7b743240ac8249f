// Pasting one PIXELS buffer into another, as it is or scaled by eighths.
#include <algorithm>
#include <cstring>

#include "image/bitmap/pixels.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/expand.h"
#include "image/kernels/line_transfer.h"

namespace velmora {
namespace {

constexpr int kEighths = 8;
constexpr int kTopBit = 0x80;

// One axis of a paste: `source_count` pixels from `source_first` become `count` from `first`.
struct Stretch {
  int first;
  int count;
  int source_first;
  int source_count;

  bool IsEmpty() const { return count < 1 || source_count < 1; }
  // Where the source pixels of pixel i begin, and the other way round; both counted within the stretch.
  int SourceEdge(int i) const { return static_cast<int>(int64_t{i} * source_count / count); }
  // Rounding down makes neighbouring stretches meet without gaps, and the last edge is exactly
  // `count`. With 2 source pixels for 3 target pixels the edges are 0, 1 and 3, so the first is
  // used once and the second twice.
  int TargetEdge(int i) const { return static_cast<int>(int64_t{i} * count / source_count); }
};

// Cuts a stretch, scaled by numerator / denominator, to what lies in both buffers.
Stretch Clip(int64_t first, int extent, int64_t source_first, int64_t source_count, int source_extent, int numerator,
             int denominator) {
  // Target pixels before the buffer cost their share of source pixels: at 12 / 8, a start of -6
  // skips 4 of them.
  if (first < 0) {
    const int64_t skipped = -first * denominator / numerator;
    source_first += skipped;
    source_count -= skipped;
    first = 0;
  }
  // Missing source pixels push the target start forward instead: at 12 / 8, a source start of -4
  // moves it by 6.
  if (source_first < 0) {
    first -= source_first * numerator / denominator;
    source_count += source_first;
    source_first = 0;
  }
  source_count = std::min(source_count, source_extent - source_first);
  int64_t count = source_count * numerator / denominator;
  if (count > extent - first) {
    count = extent - first;
    // Rounded up, so that the last target pixels still have a source: 10 target pixels at 12 / 8
    // need 7.
    source_count = std::min(source_count, (count * denominator + numerator - 1) / numerator);
  }
  if (count < 1 || source_count < 1) return {};
  return {static_cast<int>(first), static_cast<int>(count), static_cast<int>(source_first),
          static_cast<int>(source_count)};
}

// Equal depths are copied as bits and leave `gray` untouched, so it may be null then. Otherwise
// the row passes through `gray`, which needs room for `width` bytes.
void PasteRow(uint8_t* row, int x, int depth, const uint8_t* source, int source_x, int source_depth, int width,
              uint8_t* gray) {
  if (depth == source_depth) {
    const size_t bits = depth;
    return CopyBitField(row, x * bits, source, source_x * bits, width * bits);
  }
  if (source_depth == 1) {
    for (int i = 0; i < width; ++i) gray[i] = IsBitSet(source, source_x + i) ? 255 : 0;
  } else {
    const int bytes = source_depth / 8;
    // bytes / 2 picks byte 1 of a 3-byte pixel and byte 0 of a gray one.
    Column8ToRow(source + source_x * bytes + bytes / 2, gray, width, bytes, 1);
  }
  if (depth == 1) {
    // Values from 128 up set the bit.
    for (int i = 0; i < width; ++i) (gray[i] & kTopBit ? SetRowBit : ClearRowBit)(row, x + i);
  } else if (depth == 8) {
    std::memcpy(row + x, gray, width);
  } else {
    Line8To24(gray, row + 3 * x, width, nullptr);
  }
}

// A row of whole bytes in which to scale the pixels that go to `target`.
PIXELS WorkRow(const PIXELS& target, int width) {
  PIXELS row;
  // A 1-bit target gets a row of 8 bits per pixel, so that its pixels can be addressed and
  // averaged as bytes. They become bits again when the row is pasted.
  row.allocate(width, 1, std::max(target.bits_per_pixel(), 8), kDefaultResolution.cx, kDefaultResolution.cy, true);
  return row;
}

}  // namespace

void PIXELS::paste_in(int x, int y, const PIXELS* source, int source_x, int source_y, int width, int height) {
  const Stretch across = Clip(x, x_size(), source_x, width, source->x_size(), 1, 1);
  const Stretch down = Clip(y, y_size(), source_y, height, source->y_size(), 1, 1);
  // An empty `down` needs no test, as the loop over its count then does not run.
  if (across.IsEmpty()) return;
  std::vector<uint8_t> gray(bits_per_pixel() == source->bits_per_pixel() ? 0 : across.count);
  for (int i = 0; i < down.count; ++i) {
    PasteRow(image_data(0, down.first + i), across.first, bits_per_pixel(),
             source->image_data(0, down.source_first + i), across.source_first, source->bits_per_pixel(), across.count,
             gray.data());
  }
}

void PIXELS::enlarging8_paste(int factor, int x, int y, const PIXELS* source, int source_x, int source_y, int width,
                              int height) {
  // Clip divides by the factor, so it must be positive.
  if (factor < 1) return;
  const Stretch across = Clip(x, x_size(), source_x, width, source->x_size(), factor, kEighths);
  const Stretch down = Clip(y, y_size(), source_y, height, source->y_size(), factor, kEighths);
  if (across.IsEmpty()) return;
  PIXELS narrow = WorkRow(*this, across.source_count);
  PIXELS wide = WorkRow(*this, across.count);
  const int bytes = wide.bits_per_pixel() / 8;
  // Converts one source row at a time to the target's depth, stretches it sideways once, and
  // pastes the result on every target row that falls to it.
  for (int row = 0; row < down.source_count; ++row) {
    narrow.paste_in(0, 0, source, across.source_first, down.source_first + row, across.source_count, 1);
    // i runs on from column to column, since one column's end edge is the next one's start.
    for (int column = 0, i = 0; column < across.source_count; ++column) {
      for (const int end = across.TargetEdge(column + 1); i < end; ++i) {
        std::copy_n(narrow.image_data(column), bytes, wide.image_data(i));
      }
    }
    for (int i = down.TargetEdge(row); i < down.TargetEdge(row + 1); ++i) {
      paste_in(across.first, down.first + i, &wide, 0, 0, across.count, 1);
    }
  }
}

void PIXELS::reducing8_paste(int factor, int x, int y, const PIXELS* source, int source_x, int source_y, int width,
                             int height) {
  // With a smaller factor there would be fewer source than target pixels, and some blocks would be
  // empty and divide by zero below.
  if (factor < kEighths) return;
  const Stretch across = Clip(x, x_size(), source_x, width, source->x_size(), kEighths, factor);
  const Stretch down = Clip(y, y_size(), source_y, height, source->y_size(), kEighths, factor);
  if (across.IsEmpty()) return;
  PIXELS wide = WorkRow(*this, across.source_count);
  PIXELS narrow = WorkRow(*this, across.count);
  const int bytes = wide.bits_per_pixel() / 8;
  // One sum for each byte of the wide row, so the channels of colour stay apart.
  std::vector<uint64_t> column_sums(wide.bytes_per_line());
  for (int row = 0; row < down.count; ++row) {
    std::ranges::fill(column_sums, 0);
    const int top = down.SourceEdge(row);
    const int bottom = down.SourceEdge(row + 1);
    for (int source_row = top; source_row < bottom; ++source_row) {
      wide.paste_in(0, 0, source, across.source_first, down.source_first + source_row, across.source_count, 1);
      for (size_t i = 0; i < column_sums.size(); ++i) column_sums[i] += wide.image_data()[i];
    }
    for (int column = 0; column < across.count; ++column) {
      const int left = across.SourceEdge(column);
      const int right = across.SourceEdge(column + 1);
      const uint64_t count = static_cast<uint64_t>(right - left) * (bottom - top);
      for (int channel = 0; channel < bytes; ++channel) {
        uint64_t sum = 0;
        for (int i = left; i < right; ++i) sum += column_sums[i * bytes + channel];
        // Rounds the mean to the nearest value, halves upward. For a 1-bit target with 2 of 4
        // pixels set, the sum 510 gives 1020 / 4 = 255, then 256 / 2 = 128, which pastes as a set
        // bit.
        narrow.image_data(column)[channel] = static_cast<uint8_t>((2 * sum / count + 1) / 2);
      }
    }
    paste_in(across.first, down.first + row, &narrow, 0, 0, across.count, 1);
  }
}

}  // namespace velmora
