// The raster operation: a rectangle of a target buffer combined with a rectangle of a source buffer by any of the
// sixteen Boolean functions of two bits, or with a constant source. Rows are whole native 32-bit words with the
// first pixel in the most significant bits; depths 1, 2, 4, 8 and 16.
#pragma once

#include <cstdint>

#include "raster/wrap/pixr.h"

namespace velmora {

// Bit 0 of an operation code: unclipped (only the target buffer's first column and row bound the rectangle).
inline constexpr uint32_t kRopUnclipped = 1;
// Bits 1 to 4: the function's truth table, bit (2 * S + D) giving the result for source bit S and target bit D.
inline constexpr uint32_t kRopFunctionShift = 1;
// Bit 5, without a source: the constant source is all ones (else all zeros). Any code of 32 or more counts so.
inline constexpr uint32_t kRopConstantOnes = 32;

enum RopFunction : uint32_t {
  kRopClear = 0,
  kRopNor = 1,
  kRopNotSourceAndTarget = 2,
  kRopNotSource = 3,
  kRopSourceAndNotTarget = 4,
  kRopNotTarget = 5,
  kRopXor = 6,
  kRopNand = 7,
  kRopAnd = 8,
  kRopXnor = 9,
  kRopTarget = 10,
  kRopNotSourceOrTarget = 11,
  kRopCopy = 12,
  kRopSourceOrNotTarget = 13,
  kRopOr = 14,
  kRopSet = 15,
};

constexpr uint32_t RopCode(RopFunction function, bool unclipped = false) {
  return function << kRopFunctionShift | (unclipped ? kRopUnclipped : 0);
}

// The codes in use: clear, set, copy, inverted copy, and OR a symbol into a page without clipping.
inline constexpr uint32_t kRopCodeClear = RopCode(kRopClear);
inline constexpr uint32_t kRopCodeClearUnclipped = RopCode(kRopClear, true);
inline constexpr uint32_t kRopCodeSet = RopCode(kRopSet);
inline constexpr uint32_t kRopCodeSetUnclipped = RopCode(kRopSet, true);
inline constexpr uint32_t kRopCodeCopy = RopCode(kRopCopy);
inline constexpr uint32_t kRopCodeInvertedCopy = RopCode(kRopNotSource);
inline constexpr uint32_t kRopCodeOrUnclipped = RopCode(kRopOr, true);

// Positions count from an origin offsetX pixels right of and offsetY rows below each buffer's start; framed sizes
// are the buffers' extents. `source` null: the constant source of the code. Returns 0, 2 (negative size) or 8
// (depth); the target is untouched on an error. Rows run top-down, so in one buffer a copy one row down
// replicates the first row.
int32_t IPWrap_RasterOp(IPWState* state, uint8_t* target, int32_t targetFramedWidth, int32_t targetFramedHeight,
                        int32_t targetOffsetX, int32_t targetOffsetY, int32_t targetX, int32_t targetY, int32_t width,
                        int32_t height, int32_t depth, int32_t targetBytesPerLine, uint32_t operation,
                        const uint8_t* source, int32_t sourceFramedWidth, int32_t sourceFramedHeight, int32_t sourceX,
                        int32_t sourceY, int32_t sourceOffsetX, int32_t sourceOffsetY, int32_t sourceDepth,
                        int32_t sourceBytesPerLine);
// The same on rasters, with coordinates relative to each raster's first image pixel.
int32_t IPWrap_PixrRasterOp(IPWState* state, int32_t sourceX, int32_t sourceY, PIXR* source, uint32_t operation,
                            int32_t targetX, int32_t targetY, int32_t width, int32_t height, PIXR* target);

int32_t IPWrap_PixrGetPixel(IPWState* state, PIXR* raster, int32_t x, int32_t y, uint32_t* valueOut);
int32_t IPWrap_PixrSetPixel(IPWState* state, PIXR* raster, int32_t x, int32_t y, uint32_t value);

}  // namespace velmora
