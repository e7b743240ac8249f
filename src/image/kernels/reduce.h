// Line kernels that narrow pixels. A count below 1 writes nothing, and the result may start where its source does.
#pragma once

#include "image/kernels/gray.h"

namespace velmora {

// The two layouts of a 32-bit pixel.
enum class Order32 { kBlueFirst, kFillerFirst };

// With a negative weight the range of the weighted sum is mapped onto 0..255.
void LineRGBToGray(const uint8_t* source, uint8_t* line, int count, GrayWeights weights);
// With a negative weight the sum is clamped.
void Line32ToGray(const uint8_t* source, uint8_t* line, int count, GrayWeights weights, Order32 order);
void Line32To24(const uint8_t* source, uint8_t* line, int count, Order32 order);

// These keep an unused last nibble.
void LineRGBToGray4(const uint8_t* source, uint8_t* line, int count, GrayWeights weights);
void Line8To4(const uint8_t* source, uint8_t* line, int first, int count);

void Line8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t* table);
void Line16To8(const uint8_t* source, uint8_t* line, int count);  // samples are low byte first

// Slots of red, green, blue and palette index. A colour is sought from slot red ^ green ^ blue onwards.
using PaletteHash = std::array<std::array<uint8_t, 4>, IMG_PALETTE_COLORS>;

// Of equal entries the first one counts.
PaletteHash BuildPaletteHash(const uint8_t* palette);
// A colour that is not in the palette gets the nearest entry.
void Line24ToPaletteIndex(const uint8_t* source, uint8_t* line, int count, const PaletteHash& hash);

void ShiftLineRight(uint8_t* line, int count, int shift);
// line += source * factor / 256, wrapping round.
void AddWeightedLine(uint8_t* line, const uint8_t* source, int count, int factor);

}  // namespace velmora
