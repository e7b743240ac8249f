#include "image/kernels/bit_rects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <vector>

#include "image/kernels/bit_tables.h"
#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

// Replaces the bits [from, to) of a row by those of `value(byte index)`.
template <class Value>
void AssignRowBits(uint8_t* row, int from, int to, Value value) {
  const auto assign_masked = [&](int byte, uint8_t mask) { row[byte] ^= (row[byte] ^ value(byte)) & mask; };
  const int first = from >> 3;
  const int last = (to - 1) >> 3;
  if (first == last) return assign_masked(first, PixelsFrom(from) & PixelsBefore(to));
  assign_masked(first, PixelsFrom(from));
  for (int byte = first + 1; byte < last; ++byte) row[byte] = static_cast<uint8_t>(value(byte));
  assign_masked(last, PixelsBefore(to));
}

template <class Operation>
void CombineRect(PixelRows target, ConstPixelRows source, int left, int top, int right, int bottom,
                 Operation operation) {
  if (right <= left) return;
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = target[y];
    const uint8_t* other = source[y];
    AssignRowBits(row, left, right, [=](int byte) { return operation(row[byte], other[byte]); });
  }
}

template <class Operation>
void ChangeRect(PixelRows rows, int x, int y, int width, int height, Operation operation) {
  if (width < 1) return;
  for (int i = 0; i < height; ++i) {
    uint8_t* row = rows[y + i];
    AssignRowBits(row, x, x + width, [=](int byte) { return operation(row[byte]); });
  }
}

int FindNextPixel(const uint8_t* row, int bound, int start, uint64_t inversion) {
  if (start >= bound) return bound;
  const int end_byte = BytesForBits(bound);
  uint64_t wanted = ~uint64_t{0} >> (start & 7);
  for (int byte = start >> 3; byte < end_byte; byte += 8, wanted = ~uint64_t{0}) {
    const uint64_t word = (LoadPixelWord(row + byte, end_byte - byte) ^ inversion) & wanted;
    if (word != 0) return std::min(byte * 8 + std::countl_zero(word), bound);
  }
  return bound;
}

// One past the last pixel before `position` that is set after the inversion, searching back to the byte of
// `lower_bound`; -1 when there is none.
int FindLastPixelEnd(const uint8_t* row, int lower_bound, int position, uint8_t inversion) {
  uint8_t wanted = PixelsBefore(position);
  for (int byte = (position - 1) >> 3; byte >= lower_bound >> 3; --byte, wanted = 0xFF) {
    const uint8_t pixels = (row[byte] ^ inversion) & wanted;
    if (pixels != 0) return byte * 8 + 8 - std::countr_zero(pixels);
  }
  return -1;
}

// Entry b holds the eight pixels of b in a byte each, so that one addition counts eight columns.
constexpr std::array<uint64_t, 256> kPixelsInLanes = [] {
  std::array<uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x) table[bits] |= uint64_t{(bits & PixelMask(x)) != 0} << (8 * x);
  }
  return table;
}();

}  // namespace

void InvertRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height) {
  ChangeRect({bits, stride}, x, y, width, height, [](uint8_t pixels) { return ~pixels; });
}

void SetRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height) {
  ChangeRect({bits, stride}, x, y, width, height, [](uint8_t) { return 0xFF; });
}

void ClearRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height) {
  ChangeRect({bits, stride}, x, y, width, height, [](uint8_t) { return 0; });
}

uint32_t CountRowBits(const uint8_t* row, int from, int to) {
  if (from >= to) return 0;
  const int first = from >> 3;
  const int end = BytesForBits(to);
  uint32_t count = 0;
  for (int byte = first; byte < end; byte += 8) count += CountWordBits(LoadPixelWord(row + byte, end - byte));
  return count - BitCountTable[row[first] & ~PixelsFrom(from)] - BitCountTable[row[end - 1] & ~PixelsBefore(to)];
}

uint32_t CountBitsInRect(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height) {
  uint32_t count = 0;
  for (int i = 0; i < height; ++i) count += CountRowBits(bits + (y + i) * stride, x, x + width);
  return count;
}

void RowBitCounts(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height, uint32_t* counts) {
  if (width < 1) return;
  for (int i = 0; i < height; ++i) counts[i] = CountRowBits(bits + (y + i) * stride, x, x + width);
}

void ColumnBitCounts(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height, uint32_t* counts) {
  if (width < 1 || height < 1) return;
  constexpr int kLaneCapacity = 255;
  std::fill_n(counts, width, 0);
  std::vector<uint64_t> lanes(BytesForBits((x & 7) + width));
  for (int done = 0; done < height; done += kLaneCapacity) {
    std::ranges::fill(lanes, 0);
    for (int i = done; i < std::min(done + kLaneCapacity, height); ++i) {
      const uint8_t* row = bits + (y + i) * stride + (x >> 3);
      for (size_t byte = 0; byte < lanes.size(); ++byte) lanes[byte] += kPixelsInLanes[row[byte]];
    }
    const uint8_t* columns = reinterpret_cast<const uint8_t*>(lanes.data()) + (x & 7);
    for (int i = 0; i < width; ++i) counts[i] += columns[i];
  }
}

void XorBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                  int top, int right, int bottom) {
  CombineRect({target, target_stride}, {source, source_stride}, left, top, right, bottom, std::bit_xor<>());
}

void AndBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                  int top, int right, int bottom) {
  CombineRect({target, target_stride}, {source, source_stride}, left, top, right, bottom, std::bit_and<>());
}

void OrBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                 int top, int right, int bottom) {
  CombineRect({target, target_stride}, {source, source_stride}, left, top, right, bottom, std::bit_or<>());
}

void AndNotBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                     int top, int right, int bottom) {
  CombineRect({target, target_stride}, {source, source_stride}, left, top, right, bottom,
              [](uint8_t pixels, uint8_t erased) { return pixels & ~erased; });
}

void InitClearLineMasks(ClearSpan& span) {
  span = {span.start, span.end, span.start >> 3};
  if (span.end <= span.start) return;
  const int bytes_after_first = (span.end >> 3) - span.first_byte - 1;
  span.keep_first = ~PixelsFrom(span.start);
  if (bytes_after_first < 0) {
    span.keep_first |= PixelsFrom(span.end);
  } else {
    span.whole_bytes = bytes_after_first;
    span.keep_last = PixelsFrom(span.end);
  }
}

void ClearLineBits(const ClearSpan& span, uint8_t* row) {
  if (span.end <= span.start) return;
  uint8_t* first = row + span.first_byte;
  *first &= span.keep_first;
  std::fill_n(first + 1, span.whole_bytes, 0);
  if (span.keep_last != 0xFF) first[1 + span.whole_bytes] &= span.keep_last;
}

int FindNextBlackPixel(const uint8_t* row, int bound, int start) { return FindNextPixel(row, bound, start, 0); }

int FindNextWhitePixel(const uint8_t* row, int bound, int start) {
  return FindNextPixel(row, bound, start, ~uint64_t{0});
}

BlackPair FindNextBlackPair(const uint8_t* row, int bound, int start) {
  const int first = FindNextBlackPixel(row, bound, start);
  return {first, FindNextBlackPixel(row, bound, first + 1)};
}

int FindLastBlackEnd(const uint8_t* row, int lower_bound, int position) {
  const int end = FindLastPixelEnd(row, lower_bound, position, 0);
  return end < lower_bound ? -1 : end;
}

int RunStartLeft(const uint8_t* row, int x, int lower_bound) {
  lower_bound = std::max(lower_bound, 0);
  return std::max(FindLastPixelEnd(row, lower_bound, x, 0xFF), lower_bound);
}

}  // namespace velmora
