// Rectangles, spans and searches on raw rows of bits. Nothing is locked or checked; empty areas change nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// x and width count bits: for a deeper image, columns times its bits per pixel.
void InvertRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height);
void SetRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height);
void ClearRectBits(uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height);

// The same for the bits [from, to) of one row.
inline void InvertRowBits(uint8_t* row, int from, int to) { InvertRectBits(row, 0, from, 0, to - from, 1); }
inline void SetRowBits(uint8_t* row, int from, int to) { SetRectBits(row, 0, from, 0, to - from, 1); }
inline void ClearRowBits(uint8_t* row, int from, int to) { ClearRectBits(row, 0, from, 0, to - from, 1); }

// The number of set bits.
uint32_t CountRowBits(const uint8_t* row, int from, int to);
uint32_t CountBitsInRect(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height);
// The same for each row (`height` counters) or each column (`width` counters) of the rectangle.
void RowBitCounts(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height, uint32_t* counts);
void ColumnBitCounts(const uint8_t* bits, ptrdiff_t stride, int x, int y, int width, int height, uint32_t* counts);

// Each pixel of the rectangle of `target` is combined with the pixel of `source` at the same place.
void XorBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                  int top, int right, int bottom);
void AndBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                  int top, int right, int bottom);
void OrBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                 int top, int right, int bottom);
void AndNotBitsRect2(uint8_t* target, ptrdiff_t target_stride, const uint8_t* source, ptrdiff_t source_stride, int left,
                     int top, int right, int bottom);

// For two bitmaps of one stride.
inline void XorBitsRect(uint8_t* target, const uint8_t* source, ptrdiff_t stride, int left, int top, int right,
                        int bottom) {
  XorBitsRect2(target, stride, source, stride, left, top, right, bottom);
}
inline void AndBitsRect(uint8_t* target, const uint8_t* source, ptrdiff_t stride, int left, int top, int right,
                        int bottom) {
  AndBitsRect2(target, stride, source, stride, left, top, right, bottom);
}
inline void AndNotBitsRect(uint8_t* target, const uint8_t* source, ptrdiff_t stride, int left, int top, int right,
                           int bottom) {
  AndNotBitsRect2(target, stride, source, stride, left, top, right, bottom);
}

// A span [start, end) that is cleared in many rows: InitClearLineMasks prepares it once for ClearLineBits.
struct ClearSpan {
  int start = 0;
  int end = 0;
  int first_byte = 0;
  int whole_bytes = 0;        // wholly inside the span, after the first byte
  uint8_t keep_first = 0xFF;  // the bits of the first byte that stay
  uint8_t keep_last = 0xFF;   // those of the byte after the whole ones
};
void InitClearLineMasks(ClearSpan& span);
void ClearLineBits(const ClearSpan& span, uint8_t* row);

// The first black (white) column of [start, bound); `bound` when there is none.
int FindNextBlackPixel(const uint8_t* row, int bound, int start);
int FindNextWhitePixel(const uint8_t* row, int bound, int start);

// The first two black columns of [start, bound), `bound` standing for each that is missing.
struct BlackPair {
  int first;
  int next;
};
BlackPair FindNextBlackPair(const uint8_t* row, int bound, int start);

// One past the last black column before `position`; -1 when that lies below `lower_bound` or there is none.
int FindLastBlackEnd(const uint8_t* row, int lower_bound, int position);

// The first column of the black stretch that ends just before column x, but not less than `lower_bound`; x itself when
// the pixel before it is white.
int RunStartLeft(const uint8_t* row, int x, int lower_bound = 0);

}  // namespace velmora
