// Conversions of one decoded line. `size` counts source bytes. Those that shorten a line may work in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

void InvertBuffer(uint8_t* line, size_t size);
// Press colours: 255 is full ink.
void CmykToRgb(const uint8_t* source, uint8_t* target, size_t size);
// Keeps the first three of every four bytes.
void Rgb32ToRgb24(const uint8_t* source, uint8_t* target, size_t size);
// Keeps the first byte of every two.
void Gray16ToGray8(const uint8_t* source, uint8_t* target, size_t size);
// Each nibble becomes the high half of a byte.
void Nibbles4To8(const uint8_t* source, uint8_t* target, size_t size);
// Without a palette an index is a gray.
void Index8ToRgb24(const uint8_t* source, uint8_t* target, size_t size, const uint8_t* palette);

}  // namespace velmora
