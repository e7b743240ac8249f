// The raster operation over bit columns of packed rows, and its checked entry on rasters.
#include "raster/wrap/raster_op.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

// Combines rectangles of packed pixels by a Boolean function, a 32-bit word at a time, and reads
// or writes single pixels in the same layout. The raster entry validates its rasters, splits
// several channels into one call per channel, and passes buffers, frames and sizes to the worker.
// The worker turns pixels into bit columns, clips, and then merges each target word through a
// mask, so neighbouring pixels survive.
constexpr uint32_t kRopFunctionMask = 15;
constexpr uint32_t kWordBits = 32;

// These depths all divide 32, so a pixel never straddles two words.
bool RopDepth(int32_t depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; }

// Copying through memcpy allows a row pointer of any alignment; the word keeps the machine's byte
// order.
uint32_t Load(const uint8_t* row, int64_t index) {
  uint32_t word;
  std::memcpy(&word, row + 4 * index, sizeof word);
  return word;
}

void Store(uint8_t* row, int64_t index, uint32_t word) { std::memcpy(row + 4 * index, &word, sizeof word); }

// The `count` bits (1 to 32) of a row from bit column `column` on, in the most significant bits of the result. Only
// the words that hold them are read.
uint32_t SourceBits(const uint8_t* row, int64_t column, uint32_t count) {
  // Column 40 with count 28 gives word 1 and offset 8: 24 bits come from word 1 and the rest from
  // the top of word 2. Bits below the requested count may belong to later pixels, so the caller
  // has to mask the result.
  const int64_t index = column / kWordBits;
  const uint32_t offset = static_cast<uint32_t>(column % kWordBits);
  uint32_t bits = Load(row, index) << offset;
  // The test does two jobs: it avoids touching a word past the needed bits, and it keeps offset 0
  // away from a shift by 32, which is undefined.
  if (offset + count > kWordBits) bits |= Load(row, index + 1) >> (kWordBits - offset);
  return bits;
}

// The bits from `first` to `first + count - 1` of a word, counted from its most significant bit.
uint32_t SpanMask(uint32_t first, uint32_t count) {
  const uint32_t fromFirst = ~0u >> first;
  const uint32_t end = first + count;
  // A span that reaches the word's end needs no upper cut, and shifting by 32 to build one would
  // be undefined. For first = 4 and count = 8 the result is 0x0FFFFFFF without 0x000FFFFF, which
  // is 0x0FF00000.
  return end >= kWordBits ? fromFirst : fromFirst & ~(~0u >> end);
}

// Each bit of the result is the function's truth-table entry for the source and target bits at that place.
uint32_t Apply(uint32_t function, uint32_t source, uint32_t target) {
  // Each set bit of the function adds one source and target combination. Exclusive or is 6, so it
  // adds the terms of bits 1 and 2, the two where source and target differ.
  uint32_t result = 0;
  if (function & 1) result |= ~source & ~target;
  if (function & 2) result |= ~source & target;
  if (function & 4) result |= source & ~target;
  if (function & 8) result |= source & target;
  return result;
}

// X positions and widths are in bit columns, Y positions and heights in rows. 64-bit fields leave
// room for the multiplication by the depth and for negative starts.
struct Rectangle {
  int64_t targetX;
  int64_t targetY;
  int64_t sourceX;
  int64_t sourceY;
  int64_t width;
  int64_t height;
};

// Cuts a negative start of one axis off the rectangle, moving the other buffer's start along.
void ClipStart(int64_t& start, int64_t& other, int64_t& size, int64_t limit) {
  // A start of -3 with other = 10, size = 20 and limit 0 becomes 0, 13 and 17. The size can drop
  // below zero, which callers must test for.
  if (start < limit) {
    size -= limit - start;
    other += limit - start;
    start = limit;
  }
}

}  // namespace

int32_t IPWrap_RasterOp(IPWState*, uint8_t* target, int32_t targetFramedWidth, int32_t targetFramedHeight,
                        int32_t targetOffsetX, int32_t targetOffsetY, int32_t targetX, int32_t targetY, int32_t width,
                        int32_t height, int32_t depth, int32_t targetBytesPerLine, uint32_t operation,
                        const uint8_t* source, int32_t sourceFramedWidth, int32_t sourceFramedHeight, int32_t sourceX,
                        int32_t sourceY, int32_t sourceOffsetX, int32_t sourceOffsetY, int32_t sourceDepth,
                        int32_t sourceBytesPerLine) {
  // The source depth counts only when there is a source, so fills may pass any value for it.
  if (source && sourceDepth != depth) return kDgpUnsupportedDepth;
  if (!RopDepth(depth)) return kDgpUnsupportedDepth;
  // From here on horizontal quantities count bit columns.
  const int64_t scale = depth;
  // At depth 8, x = 3 and width = 5 become column 24 and 40 columns. Rows are not scaled.
  Rectangle r{targetX * scale, targetY, sourceX * scale, sourceY, width * scale, height};
  const int64_t targetColumns = targetFramedWidth * scale;
  const int64_t targetStartX = targetOffsetX * scale;
  const int64_t sourceColumns = sourceFramedWidth * scale;
  const int64_t sourceStartX = sourceOffsetX * scale;

  // Unclipped positions may reach into the left and top frame: with an offset of 32 and depth 1,
  // targetX = -10 is buffer column 22 and nothing is cut. The right and bottom ends and the source
  // start are not limited here, so the caller must ensure that the rectangle fits both buffers.
  if (operation & kRopUnclipped) {
    int64_t bufferX = targetStartX + r.targetX;
    int64_t bufferY = int64_t{targetOffsetY} + r.targetY;
    ClipStart(bufferX, r.sourceX, r.width, 0);
    ClipStart(bufferY, r.sourceY, r.height, 0);
    r.targetX = bufferX - targetStartX;
    r.targetY = bufferY - targetOffsetY;
    // An empty rectangle is no error even when its other side is negative.
    if (r.width == 0 || r.height == 0) return kDgpOk;
    // Sizes are tested after the starts are cut. A rectangle at x = -10 with width 5 in clipped
    // mode therefore ends at -5 columns at depth 1 and is reported as an error, just like a
    // negative width passed in.
    if (r.width < 0 || r.height < 0) return kDgpBadParameter;
  } else {
    // Clipped mode cuts at the origin given by the offsets, so the left and top frame stay
    // untouched.
    ClipStart(r.targetX, r.sourceX, r.width, 0);
    ClipStart(r.targetY, r.sourceY, r.height, 0);
    if (source) {
      // The source start is cut after the target start, since the first cut may already have moved
      // it. This second cut can only move the target right or down, so the target start stays at
      // zero or above.
      ClipStart(r.sourceX, r.targetX, r.width, 0);
      ClipStart(r.sourceY, r.targetY, r.height, 0);
    }
    // An empty rectangle is no error even when its other side is negative.
    if (r.width == 0 || r.height == 0) return kDgpOk;
    if (r.width < 0 || r.height < 0) return kDgpBadParameter;
    // The end limit is the framed extent, so the right and bottom frame can be written. With a
    // framed width of 164 and an offset of 32, a rectangle at x = 0 may span 132 pixels, 32 of
    // them beyond a 100-pixel image.
    r.width = std::min(r.width, targetColumns - targetStartX - r.targetX);
    r.height = std::min(r.height, int64_t{targetFramedHeight} - targetOffsetY - r.targetY);
    if (source) {
      r.width = std::min(r.width, sourceColumns - sourceStartX - r.sourceX);
      r.height = std::min(r.height, int64_t{sourceFramedHeight} - sourceOffsetY - r.sourceY);
    }
  }
  // Limiting the ends can leave nothing, as when the target starts right of the buffer; that
  // counts as success.
  if (r.width <= 0 || r.height <= 0) return kDgpOk;
  const uint32_t function = operation >> kRopFunctionShift & kRopFunctionMask;
  // This function returns the target bit unchanged, so the loops would rewrite each word with its
  // own value.
  if (function == kRopTarget) return kDgpOk;
  const uint32_t constant = (operation & kRopConstantOnes) || operation >= kRopConstantOnes ? ~0u : 0u;

  const int64_t firstColumn = targetStartX + r.targetX;
  const int64_t sourceColumn = sourceStartX + r.sourceX;
  for (int64_t row = 0; row < r.height; ++row) {
    // The row number is widened to 64 bits before the multiplication by the row length, so large
    // buffers do not overflow it.
    uint8_t* targetRow = target + (int64_t{targetOffsetY} + r.targetY + row) * targetBytesPerLine;
    const uint8_t* sourceRow =
        source ? source + (int64_t{sourceOffsetY} + r.sourceY + row) * sourceBytesPerLine : nullptr;
    int64_t column = firstColumn;
    int64_t remaining = r.width;
    // Each pass handles the part of the rectangle inside one target word. Starting at column 40
    // with 50 columns, the passes take 24 bits from bit 8 of word 1, then 26 bits from bit 0 of
    // word 2.
    while (remaining > 0) {
      const int64_t index = column / kWordBits;
      const uint32_t bit = static_cast<uint32_t>(column % kWordBits);
      const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(kWordBits - bit, remaining));
      const uint32_t mask = SpanMask(bit, count);
      // The source bits arrive left-aligned and are shifted right to the target's bit position, so
      // source and target columns need not share an alignment.
      const uint32_t s =
          sourceRow ? SourceBits(sourceRow, sourceColumn + (column - firstColumn), count) >> bit : constant;
      const uint32_t d = Load(targetRow, index);
      // Bits outside the mask are put back as read, which preserves pixels beside the rectangle in
      // its first and last words.
      Store(targetRow, index, (Apply(function, s, d) & mask) | (d & ~mask));
      column += count;
      remaining -= count;
    }
  }
  return kDgpOk;
}

int32_t IPWrap_PixrRasterOp(IPWState* state, int32_t sourceX, int32_t sourceY, PIXR* source, uint32_t operation,
                            int32_t targetX, int32_t targetY, int32_t width, int32_t height, PIXR* target) {
  // A nonzero code from the yield is returned as it is, without IPWrap_Fail. Rasters with several
  // channels pass here again for each channel.
  if (const int32_t code = IPWrap_Yield(state)) return code;
  constexpr uint32_t kDepths = kAcceptKnownDepths;
  if (const int32_t code =
          IPWrap_ValidatePixr(state, target, kAcceptByteOrder0, kDepths, kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  if (source) {
    if (const int32_t code =
            IPWrap_ValidatePixr(state, source, kAcceptByteOrder0, kDepths, kAcceptAnyChannels, kAcceptAnyFrame)) {
      return IPWrap_Fail(state, code);
    }
  }
  // Channels are paired by index, and a null source stays null for each of them. The first failure
  // ends the loop, leaving earlier channels already changed.
  if (target->channelCount != 1) {
    if (source && source->channelCount != target->channelCount) return IPWrap_Fail(state, kDgpChannelsDiffer);
    for (uint32_t i = 0; i < target->channelCount; ++i) {
      if (const int32_t code = IPWrap_PixrRasterOp(state, source ? sourceX : 0, source ? sourceY : 0,
                                                   source ? source->channels[i] : nullptr, operation, targetX, targetY,
                                                   width, height, target->channels[i])) {
        return IPWrap_Fail(state, code);
      }
    }
    return kDgpOk;
  }
  if (source && source->channelCount != 1) return IPWrap_Fail(state, kDgpChannelsDiffer);
  // Width and height exclude the frame: 100 pixels with a frame of 32 give 164.
  const auto framed = [](const PIXR& r, uint32_t size) { return static_cast<int32_t>(size + 2 * r.frame); };
  // Passing the frame as the offset makes coordinate 0 the first image pixel. Without a source its
  // geometry is passed as zeros.
  const int32_t code = IPWrap_RasterOp(
      state, target->origin, framed(*target, target->width), framed(*target, target->height),
      static_cast<int32_t>(target->frame), static_cast<int32_t>(target->frame), targetX, targetY, width, height,
      static_cast<int32_t>(target->depth), static_cast<int32_t>(target->bytesPerLine), operation,
      source ? source->origin : nullptr, source ? framed(*source, source->width) : 0,
      source ? framed(*source, source->height) : 0, sourceX, sourceY, source ? static_cast<int32_t>(source->frame) : 0,
      source ? static_cast<int32_t>(source->frame) : 0, source ? static_cast<int32_t>(source->depth) : 0,
      source ? static_cast<int32_t>(source->bytesPerLine) : 0);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrGetPixel(IPWState* state, PIXR* raster, int32_t x, int32_t y, uint32_t* valueOut) {
  constexpr uint32_t kDepths = kAcceptDepth1 | kAcceptDepth2 | kAcceptDepth4 | kAcceptDepth8;
  if (const int32_t code =
          IPWrap_ValidatePixr(state, raster, kAcceptByteOrder0, kDepths, kAcceptOneChannel, kAcceptFrame)) {
    return IPWrap_Fail(state, code);
  }
  if (!valueOut) return IPWrap_Fail(state, kDgpNullPointer);
  // The sign tests come before the casts, since a negative coordinate would turn into a huge
  // unsigned number.
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= raster->width || static_cast<uint32_t>(y) >= raster->height) {
    return IPWrap_Fail(state, kDgpOutOfBounds);
  }
  const uint8_t* row = raster->origin + (raster->frame + static_cast<uint32_t>(y)) * raster->bytesPerLine;
  // At depth 4 with a frame of 32, x = 5 is bit 148, so word 4 at bit 20. The shift is 32 - 4 - 20
  // = 8 and the mask 15.
  const int64_t bit = (int64_t{raster->frame} + x) * raster->depth;
  const uint32_t word = Load(row, bit / kWordBits);
  *valueOut = word >> (kWordBits - raster->depth - bit % kWordBits) & ((1u << raster->depth) - 1);
  return kDgpOk;
}

int32_t IPWrap_PixrSetPixel(IPWState* state, PIXR* raster, int32_t x, int32_t y, uint32_t value) {
  constexpr uint32_t kDepths = kAcceptDepth1 | kAcceptDepth8;
  if (const int32_t code =
          IPWrap_ValidatePixr(state, raster, kAcceptByteOrder0, kDepths, kAcceptAnyChannels, kAcceptFrame)) {
    return IPWrap_Fail(state, code);
  }
  const uint32_t count = raster->channelCount;
  for (uint32_t i = 0; i < count; ++i) {
    PIXR& channel = count == 1 ? *raster : *raster->channels[i];
    // Unlike reading, writing outside the image is silently ignored and returns kDgpOk. The test
    // uses each channel's own size.
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= channel.width || static_cast<uint32_t>(y) >= channel.height) {
      return kDgpOk;
    }
    uint8_t* row = channel.origin + (channel.frame + static_cast<uint32_t>(y)) * channel.bytesPerLine;
    const int64_t bit = (int64_t{channel.frame} + x) * channel.depth;
    const uint32_t shift = static_cast<uint32_t>(kWordBits - channel.depth - bit % kWordBits);
    const uint32_t mask = ((1u << channel.depth) - 1) << shift;
    // At depth 1 any nonzero value sets the pixel, and at depth 8 the low byte is stored. Each
    // channel receives the same value.
    const uint32_t pixel = (channel.depth == 1 ? (value != 0) : (value & 0xFF)) << shift;
    const uint32_t word = Load(row, bit / kWordBits);
    Store(row, bit / kWordBits, (word & ~mask) | (pixel & mask));
  }
  return kDgpOk;
}

}  // namespace velmora
