// The moves of which small rotations of a 1-bit bitmap are made, in place. Positive shifts move down or right, and
// vacated pixels take their bits from `fill`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// Moves byte `column` of the first `rows` rows by `shift` rows.
void ShiftColumnBytes(uint8_t* bits, ptrdiff_t stride, int column, int rows, int shift, uint8_t fill);

// The same, but the bits of `mask` move one row less: for the byte in which the amount of the shear changes.
void ShiftColumnBitsMasked(uint8_t* bits, ptrdiff_t stride, int column, int rows, int shift, uint8_t mask,
                           uint8_t fill);

// Moves row y by `shift` bits within the bytes that hold its `width` bits.
void ShiftLineBits(uint8_t* bits, ptrdiff_t stride, int y, int width, int shift, uint8_t fill);

}  // namespace velmora
