// Line kernels that widen pixels. A count below 1 writes nothing. The 32-bit results are filled from the end, so they
// may start where their source does.
#pragma once

#include <cstdint>

namespace velmora {

// `count` pixels from column `first` of a 1-bit line: black becomes 0, white the largest value.
void Line1To4(const uint8_t* source, uint8_t* line, int first, int count);  // keeps an unused last nibble
void Line1To8(const uint8_t* source, uint8_t* line, int first, int count);
void Line1To24(const uint8_t* source, uint8_t* line, int first, int count);
void Line1To32(const uint8_t* source, uint8_t* line, int first, int count, uint8_t filler);

void Line1To8TwoValues(const uint8_t* source, uint8_t* line, int count, uint8_t for_clear, uint8_t for_set);
void Line1To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[2]);

// As gray levels, as the plain values, or through a table.
void Line2To8(const uint8_t* source, uint8_t* line, int count);
void Line2To8Index(const uint8_t* source, uint8_t* line, int count);
void Line2To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[4]);
void Line4To8(const uint8_t* source, uint8_t* line, int first, int count);
void Line4To8Index(const uint8_t* source, uint8_t* line, int count);
void Line4To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[16]);

void Line4To24Gray(const uint8_t* source, uint8_t* line, int first, int count);
void Line4To24Palette(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette);

// Without a palette the source is gray.
void Line8To24(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette);
void Line8To32(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette,
               uint8_t filler);  // B G R filler
void Line8To32FillerFirst(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette, uint8_t filler);

void Line24To32Swap(const uint8_t* source, uint8_t* line, int count, uint8_t filler);  // bytes 2, 1, 0, filler
void Line24To32(const uint8_t* source, uint8_t* line, int count, uint8_t filler);      // filler, bytes 0, 1, 2

}  // namespace velmora
