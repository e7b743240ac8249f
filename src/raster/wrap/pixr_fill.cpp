// Whole-raster operations on framed rasters (frames, clearing, fills, inversion, centred copies, crops), the
// movement of rows between the framed and the unframed layout, and line drawing.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "raster/wrap/pixr_tools.h"
#include "raster/wrap/raster_op.h"
#include "raster/wrap/rect_ops.h"

namespace velmora {
namespace {

// Signed copy of the frame width, so that coordinates such as -kFrame stay negative instead of
// wrapping around in unsigned arithmetic.
constexpr int32_t kFrame = static_cast<int32_t>(kPixrFrame);
constexpr uint32_t kSmallDepths = kAcceptDepth1 | kAcceptDepth2 | kAcceptDepth4 | kAcceptDepth8;
constexpr int32_t kWordBits = 32;

// A one-channel raster stands for its own channel 0, which lets the loops below treat both kinds
// alike. The index must stay under channelCount, and the raster must have been validated first,
// because the pointer is followed unchecked.
PIXR& Channel(PIXR& raster, uint32_t i) { return raster.channelCount == 1 ? raster : *raster.channels[i]; }

// Accepts only framed rasters of byte order 0. Code behind this check therefore relies on a frame
// of 32 pixels and on the first pixel being in the top bits of a native word.
int32_t Validate(IPWState* state, const PIXR* raster, uint32_t depths, uint32_t channels) {
  return IPWrap_ValidatePixr(state, raster, kAcceptByteOrder0, depths, channels, kAcceptFrame);
}

int32_t Width(const PIXR& raster) { return static_cast<int32_t>(Channel(const_cast<PIXR&>(raster), 0).width); }
int32_t Height(const PIXR& raster) { return static_cast<int32_t>(Channel(const_cast<PIXR&>(raster), 0).height); }

// memcpy reads the word without any demand on alignment or aliasing, and it keeps native order, so
// shifts count pixels from the most significant bit.
uint32_t Load(const uint8_t* at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
void Store(uint8_t* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

// Writes one pixel of depth 1, 2, 4 or 8 at bit column depth * x of a row.
void PutPixel(uint8_t* row, int32_t x, int32_t depth, uint32_t value) {
  // With depth 4 and x 9, bit is 36: the pixel lies in the second word, shift is 32 - 4 - 4 = 24
  // and mask is 0x0F000000. The depths in use divide 32, so a pixel never straddles two words.
  // There is no bounds check here; x must be at least 0 and the caller must have clipped it.
  const int64_t bit = int64_t{x} * depth;
  uint8_t* at = row + bit / kWordBits * 4;
  const uint32_t shift = static_cast<uint32_t>(kWordBits - depth - bit % kWordBits);
  const uint32_t mask = (depth == kWordBits ? ~0u : (1u << depth) - 1) << shift;
  // Masking the shifted value drops bits above the depth, so an oversized value can't spill into
  // neighbouring pixels.
  Store(at, (Load(at) & ~mask) | ((value << shift) & mask));
}

// The depths whose rows the workers move between the framed and the unframed layout.
bool RowMoverDepth(int32_t depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; }

// Whether the segment between two pixel centres passes through any pixel of a width x height image.
bool CrossesImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height) {
  // Pixels reach half a unit around their centres, so the image spans -0.5 to width - 0.5 and -0.5
  // to height - 0.5. The segment is cut against the four sides in turn, narrowing the range from
  // enter to leave. From (-4, 1) to (1, -4) in a 10 x 10 image, the left side gives enter 0.7 and
  // the top gives leave 0.3, so the segment misses the corner although its bounding box overlaps
  // the image.
  constexpr double kHalfPixel = 0.5;
  double enter = 0;
  double leave = 1;
  // Keeps the part of the segment (0 to 1 along it) where step * t <= room.
  const auto within = [&](double step, double room) {
    // A segment parallel to this side is wholly within it or wholly beyond it, and the division
    // below would have a zero divisor.
    if (step == 0) return room >= 0;
    const double t = room / step;
    if (step < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    return enter <= leave;
  };
  const double dx = static_cast<double>(x1) - x0;
  const double dy = static_cast<double>(y1) - y0;
  return within(-dx, x0 + kHalfPixel) && within(dx, width - kHalfPixel - x0) && within(-dy, y0 + kHalfPixel) &&
         within(dy, height - kHalfPixel - y0);
}

// Reorders the arguments so that callers can leave out the source position. Fills and clears pass
// a null source.
int32_t Rop(IPWState* state, PIXR* source, uint32_t operation, int32_t x, int32_t y, int32_t width, int32_t height,
            PIXR* target, int32_t sourceX = 0, int32_t sourceY = 0) {
  return IPWrap_PixrRasterOp(state, sourceX, sourceY, source, operation, x, y, width, height, target);
}

}  // namespace

int32_t IPWrap_PixrFillFrame(IPWState* state, PIXR* raster, int32_t setOnes) {
  if (const int32_t code = Validate(state, raster, kAcceptKnownDepths, kAcceptAnyChannels)) {
    return IPWrap_Fail(state, code);
  }
  const uint32_t operation = setOnes ? kRopCodeSetUnclipped : kRopCodeClearUnclipped;
  // Positions count from the first image pixel, so the frame starts at -32. For a 100 x 50 image
  // the framed width is 164: the top and bottom bands run the full 164 pixels and take in the
  // corners, while the side bands, at x -32 and x 100, cover just the 50 image rows.
  const int32_t framedWidth = Width(*raster) + 2 * kFrame;
  const int32_t height = Height(*raster);
  for (const auto [x, y, width, rows] :
       {std::array{-kFrame, -kFrame, framedWidth, kFrame}, std::array{-kFrame, 0, kFrame, height},
        std::array{-kFrame, height, framedWidth, kFrame}, std::array{framedWidth - 2 * kFrame, 0, kFrame, height}}) {
    if (const int32_t code = Rop(state, nullptr, operation, x, y, width, rows, raster)) return IPWrap_Fail(state, code);
  }
  return kDgpOk;
}

int32_t IPWrap_PixrClear(IPWState* state, PIXR* raster) {
  if (const int32_t code = Validate(state, raster, kAcceptKnownDepths, kAcceptAnyChannels)) {
    return IPWrap_Fail(state, code);
  }
  const int32_t code = Rop(state, nullptr, kRopCodeClear, 0, 0, Width(*raster), Height(*raster), raster);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrFillChannels(IPWState* state, PIXR* raster, const IPWRect* rectangle, const uint8_t* values) {
  if (const int32_t code = Validate(state, raster, kSmallDepths, kAcceptAnyChannels)) return IPWrap_Fail(state, code);
  if (!values) return IPWrap_Fail(state, kDgpNullPointer);
  // Without a rectangle the whole image is filled.
  IPWRect area{nullptr, nullptr, 0, 0, Width(*raster), Height(*raster), 0};
  if (rectangle) area = *rectangle;
  const PIXR& first = Channel(*raster, 0);
  // At depth 1 only values[0] is read, and it decides for the whole raster whether bits are set or
  // cleared. At the other depths values needs one entry for each channel.
  if (first.depth == 1) {
    const int32_t code =
        Rop(state, nullptr, values[0] ? kRopCodeSet : kRopCodeClear, area.x, area.y, area.width, area.height, raster);
    return code ? IPWrap_Fail(state, code) : kDgpOk;
  }
  // Each channel's first row takes the value pixel by pixel; the other rows are copies of it. Only pixels of the
  // image are written, and an image without pixels has none to take the value.
  if (Width(*raster) < 1 || Height(*raster) < 1) return kDgpOk;
  IPWRect clipped = area;
  // PutPixel writes wherever it is told, so the area has to be cut to the image before the row
  // address and the loop bounds are formed from it.
  IPWrap_RectClip(state, 0, 0, Width(*raster), Height(*raster), &clipped);
  if (clipped.width <= 0 || clipped.height <= 0) return kDgpOk;
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    PIXR& channel = Channel(*raster, i);
    uint8_t* row = channel.origin + (channel.frame + clipped.y) * channel.bytesPerLine;
    for (int32_t x = clipped.x; x < clipped.x + clipped.width; ++x) {
      PutPixel(row, static_cast<int32_t>(channel.frame) + x, static_cast<int32_t>(channel.depth), values[i]);
    }
    if (clipped.height > 1) {
      // Source and target lie in the same channel, one row apart. The value reaches the last row
      // only if rows are copied from the top down, each one being read after it has been written.
      if (const int32_t code = Rop(state, &channel, kRopCodeCopy, clipped.x, clipped.y + 1, clipped.width,
                                   clipped.height - 1, &channel, clipped.x, clipped.y)) {
        return IPWrap_Fail(state, code);
      }
    }
  }
  return kDgpOk;
}

int32_t IPWrap_PixrInvertInPlace(IPWState* state, PIXR* raster) {
  // Whole words and the leading bits of the last one are complemented, whatever the depth or the frame.
  if (const int32_t code = IPWrap_ValidatePixr(state, raster, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    PIXR& channel = Channel(*raster, i);
    const int64_t bits = int64_t{channel.width} * channel.depth;
    for (uint32_t y = 0; y < channel.height; ++y) {
      // The left frame takes 32 * depth / 8 = 4 * depth bytes, a whole number of words, so the
      // first image pixel of a row starts a word.
      uint8_t* row = channel.origin + (channel.frame + y) * channel.bytesPerLine + channel.frame * channel.depth / 8;
      for (int64_t word = 0; word < bits / kWordBits; ++word) Store(row + 4 * word, ~Load(row + 4 * word));
      // With 35 pixels of depth 1, one whole word is complemented above and 3 bits are left: the
      // mask is 0xE0000000, and the other 29 bits of the word keep their values. When the bits
      // fill whole words there is no last part, and the shift by 32 would be undefined.
      if (bits % kWordBits) {
        uint8_t* last = row + bits / kWordBits * 4;
        Store(last, Load(last) ^ (~0u << (kWordBits - bits % kWordBits)));
      }
    }
  }
  return kDgpOk;
}

int32_t IPWrap_PixrInvert(IPWState* state, PIXR* source, PIXR** outAddress) {
  if (const int32_t code = Validate(state, source, kSmallDepths, kAcceptAnyChannels)) return IPWrap_Fail(state, code);
  if (!outAddress) return IPWrap_Fail(state, kDgpNullPointer);
  // An output that is the source itself is complemented where it lies, without going through the
  // output preparation below.
  if (*outAddress == source) return IPWrap_PixrInvertInPlace(state, source);
  int32_t widthShortfall = 0;
  int32_t heightShortfall = 0;
  int32_t created = 0;
  // The preparation reports through created whether the output was made during this call. The
  // shortfalls it fills in go to the clearing of the margins once the copy has succeeded.
  if (const int32_t code =
          IPWrap_PixrPrepareOutputLike(state, source, outAddress, &widthShortfall, &heightShortfall, &created)) {
    return IPWrap_Fail(state, code);
  }
  int32_t code = Rop(state, source, kRopCodeInvertedCopy, 0, 0, Width(*source), Height(*source), *outAddress);
  if (!code) code = IPWrap_PixrClearMargins(state, *outAddress, widthShortfall, heightShortfall);
  // Only a raster made during this call is destroyed on failure; one that the caller passed in
  // stays the caller's.
  if (code && created) IPWrap_PixrDestroy(state, outAddress);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrCopyCentered(IPWState* state, PIXR* source, PIXR* target) {
  for (const PIXR* raster : {source, target}) {
    if (const int32_t code = Validate(state, raster, kSmallDepths, kAcceptOneChannel)) return IPWrap_Fail(state, code);
  }
  if (source->depth != target->depth) return IPWrap_Fail(state, kDgpBadParameter);
  // A positive difference places the source inside the target, a negative one skips the source's
  // edges. Source width 100 and target width 40 give dx -30, so columns 30 to 69 are copied to
  // column 0. Halves round towards zero: width 5 in width 8 gives dx 1, leaving one column on the
  // left and two on the right. Target pixels outside the copied area are not written.
  const int32_t dx = (static_cast<int32_t>(target->width) - static_cast<int32_t>(source->width)) / 2;
  const int32_t dy = (static_cast<int32_t>(target->height) - static_cast<int32_t>(source->height)) / 2;
  const int32_t sourceX = std::max(-dx, 0);
  const int32_t sourceY = std::max(-dy, 0);
  const int32_t width = std::min(Width(*source) - sourceX, Width(*target) - std::max(dx, 0));
  const int32_t height = std::min(Height(*source) - sourceY, Height(*target) - std::max(dy, 0));
  if (width <= 0 || height <= 0) return kDgpOk;
  const int32_t code =
      Rop(state, source, kRopCodeCopy, std::max(dx, 0), std::max(dy, 0), width, height, target, sourceX, sourceY);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrCrop(IPWState* state, PIXR* source, const IPWRect* rectangle, PIXR** out) {
  if (const int32_t code = Validate(state, source, kAcceptKnownDepths, kAcceptAnyChannels)) {
    return IPWrap_Fail(state, code);
  }
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  // The output must start as null, so that an existing raster is not overwritten and lost.
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  if (!rectangle) return IPWrap_PixrCopyFramed(state, source, out);
  // This call owns area, whichever branch below fills it in, and releases it at the end on success
  // and failure alike.
  IPWRect* area = nullptr;
  uint8_t inside = 0;
  int32_t code = IPWrap_PixrRectInside(state, source, rectangle, &inside);
  if (!code) {
    code = inside ? IPWrap_RectDuplicate(state, rectangle, &area)
                  : IPWrap_PixrClipRect(state, source, const_cast<IPWRect*>(rectangle), &area);
  }
  if (!code) {
    // The new raster takes depth, resolution, colour model and colormap from the first channel,
    // which stands for the rest.
    const PIXR& first = Channel(*source, 0);
    code = IPWrap_PixrCreateChannelsUncleared(state, area->width, area->height, static_cast<int32_t>(first.depth),
                                              static_cast<int32_t>(first.xResolution),
                                              static_cast<int32_t>(first.yResolution), kFrame, source->channelCount,
                                              static_cast<int32_t>(first.colorModel), first.colormap, out);
  }
  if (!code && area->width > 0 && area->height > 0) {
    code = Rop(state, source, kRopCodeCopy, 0, 0, area->width, area->height, *out, area->x, area->y);
    // A failed copy takes the new raster back, so the caller never receives one with unfilled
    // pixels.
    if (code) IPWrap_PixrDestroy(state, out);
  }
  IPWrap_RectDestroy(state, &area);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_ExpandToFrame(IPWState* state, const uint8_t* source, int32_t width, int32_t height, int32_t depth,
                             int32_t sourceBytesPerLine, uint8_t* framedBuffer, int32_t framedBytesPerLine) {
  if (!RowMoverDepth(depth)) return kDgpBadParameter;
  // A row size of 0 counts as nothing to do and succeeds without touching the target.
  if (sourceBytesPerLine == 0) return kDgpOk;
  const int32_t rowBytes = (width * depth + 7) / 8;
  const int64_t bits = int64_t{width} * depth;
  // Marks the bits of a row's last word that belong to the image. Width 10 at depth 8 makes 80
  // bits, 16 of them in the last word, so the mask is 0xFFFF0000. A full last word is handled
  // apart because a shift by 32 is undefined.
  const uint32_t lastMask = bits % kWordBits ? ~0u << (kWordBits - bits % kWordBits) : ~0u;
  // The frame is 4 * depth bytes wide, always whole words, so pixels keep their bit positions when
  // a row moves.
  const int32_t frameBytes = kFrame * depth / 8;
  // Last row first, so that source and target may be the same memory.
  for (int32_t y = height - 1; y >= 0; --y) {
    IPWrap_CopyRowIntoFrame(state, framedBuffer + static_cast<ptrdiff_t>(kFrame + y) * framedBytesPerLine,
                            source + static_cast<ptrdiff_t>(y) * sourceBytesPerLine, rowBytes, frameBytes, lastMask);
  }
  // The top and bottom frame rows are cleared only after the rows have moved. When source and
  // target share memory, the top frame lies where the first source rows were, and clearing it
  // earlier would wipe them out.
  for (const int32_t first : {0, kFrame + height}) {
    std::memset(framedBuffer + static_cast<ptrdiff_t>(first) * framedBytesPerLine, 0,
                static_cast<size_t>(kFrame) * framedBytesPerLine);
  }
  return kDgpOk;
}

int32_t IPWrap_ExpandToFrameAuto(IPWState* state, uint8_t* buffer, int32_t width, int32_t height, int32_t depth,
                                 int32_t sourceBytesPerLine) {
  // The image part is rounded up to whole words and 8 * depth bytes are added for the two side
  // frames: width 10 at depth 8 gives 12 + 64 = 76. The rows are expanded in place, so the buffer
  // must already hold height + 64 rows of this size.
  const int32_t framedBytesPerLine = 4 * ((width * depth + 31) / 32) + 8 * depth;
  return IPWrap_ExpandToFrame(state, buffer, width, height, depth, sourceBytesPerLine, buffer, framedBytesPerLine);
}

int32_t IPWrap_CopyInteriorOut(IPWState* state, const uint8_t* framedSource, int32_t framedWidth, int32_t framedHeight,
                               int32_t depth, int32_t sourceBytesPerLine, uint8_t* target, int32_t targetBytesPerLine) {
  if (!RowMoverDepth(depth)) return kDgpBadParameter;
  if (sourceBytesPerLine == 0) return kDgpOk;
  const int32_t rows = std::max(framedHeight, 2 * kFrame + 1) - 2 * kFrame;
  const int32_t rowBytes = ((std::max(framedWidth, 2 * kFrame + 1) - 2 * kFrame) * depth + 7) / 8;
  // Each copied row starts below the 32 frame rows and behind the left frame. A framed width of
  // 164 at depth 1 skips 4 bytes and asks for (100 + 7) / 8 = 13 bytes.
  const int32_t frameBytes = kFrame * depth / 8;
  for (int32_t y = 0; y < rows; ++y) {
    IPWrap_CopyRowBytes(state, target + static_cast<ptrdiff_t>(y) * targetBytesPerLine,
                        framedSource + static_cast<ptrdiff_t>(kFrame + y) * sourceBytesPerLine + frameBytes, rowBytes);
  }
  return kDgpOk;
}

int32_t IPWrap_ShrinkFromFrame(IPWState* state, uint8_t* buffer, int32_t framedWidth, int32_t framedHeight,
                               int32_t depth, int32_t framedBytesPerLine, int32_t targetBytesPerLine) {
  if (!RowMoverDepth(depth)) return kDgpBadParameter;
  // A framed width of no more than the two frames leaves no pixels to move.
  if (framedBytesPerLine == 0 || framedHeight < 2 * kFrame + 1 || framedWidth <= 2 * kFrame) return kDgpOk;
  const int32_t rowBytes = ((framedWidth - 2 * kFrame) * depth + 7) / 8;
  const int32_t frameBytes = kFrame * depth / 8;
  // Rows move as whole words: the bytes of a word lie in reverse order, so the first bytes of a row's last word
  // in memory hold its last pixels, not its first.
  for (int32_t y = 0; y < framedHeight - 2 * kFrame; ++y) {
    // Rows go first to last within one buffer. With a target row no longer than a framed row, each
    // write ends before the source rows still to be read, which start at least 32 rows further on.
    IPWrap_CopyRowBytes(state, buffer + static_cast<ptrdiff_t>(y) * targetBytesPerLine,
                        buffer + static_cast<ptrdiff_t>(kFrame + y) * framedBytesPerLine + frameBytes, rowBytes);
  }
  return kDgpOk;
}

int32_t IPWrap_FillFrame8(IPWState*, uint8_t* buffer, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                          int32_t frame, uint8_t value) {
  if (bytesPerLine < 4 || frame <= 0) return kDgpOk;
  // Bytes of an 8-bit row sit in reverse order within each native word.
  const auto put = [&](uint8_t* row, int32_t from, int32_t to) {
    // In a native little-endian word, pixel 5 lies at byte 5 ^ 3 = 6. The exchange stays within a
    // group of four bytes, so bytesPerLine must be a multiple of 4 or the last writes would pass
    // the end of the row.
    for (int32_t p = from; p < to; ++p) row[p ^ 3] = value;
  };
  const int32_t imageWidth = framedWidth - 2 * frame;
  for (int32_t y = 0; y < framedHeight; ++y) {
    uint8_t* row = buffer + static_cast<ptrdiff_t>(y) * bytesPerLine;
    if (y < frame || y >= framedHeight - frame) {
      put(row, 0, bytesPerLine);
    } else {
      put(row, 0, frame);
      // The right part runs to the end of the row and so includes the padding bytes. For 10 image
      // pixels, a frame of 32 and 76 bytes per line, it covers positions 42 to 75.
      put(row, frame + imageWidth, bytesPerLine);
    }
  }
  return kDgpOk;
}

void IPWrap_FillSpan1(IPWState*, uint8_t* row, int32_t x0, int32_t x1, bool set) {
  // Both ends are included, and x0 must be at least 0 and no more than x1. A span from 5 to 40
  // takes mask 0x07FFFFFF in the first word and 0xFF800000 in the second. The case of to being 31
  // is separate because it would shift by 32.
  for (int32_t word = x0 / kWordBits; word <= x1 / kWordBits; ++word) {
    const int32_t from = std::max(x0, word * kWordBits) - word * kWordBits;
    const int32_t to = std::min(x1, word * kWordBits + 31) - word * kWordBits;
    const uint32_t mask = (~0u >> from) & ~(to == 31 ? 0u : ~0u >> (to + 1));
    uint8_t* at = row + 4 * word;
    Store(at, set ? Load(at) | mask : Load(at) & ~mask);
  }
}

int32_t IPWrap_DrawLine(IPWState* state, uint8_t* buffer, int32_t clipWidth, int32_t clipHeight, int32_t depth,
                        int32_t bytesPerLine, int32_t offsetX, int32_t offsetY, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, uint32_t value) {
  // Works on a raw buffer, with the offsets moving image coordinates past the frame. The clip size
  // serves only straight lines of depth 1; other pixels are written unchecked, so both ends must
  // already lie inside.
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return kDgpBadParameter;
  const auto rowAt = [&](int32_t y) { return buffer + static_cast<ptrdiff_t>(offsetY + y) * bytesPerLine; };
  const auto pixel = [&](int32_t x, int32_t y) { PutPixel(rowAt(y), offsetX + x, depth, value); };
  // Horizontal and vertical lines, and single points, are rectangles with a side of one pixel. At
  // depth 1 the raster operation draws them in one call.
  if (x0 == x1 || y0 == y1) {
    const int32_t left = std::min(x0, x1);
    const int32_t top = std::min(y0, y1);
    const int32_t width = std::abs(x1 - x0) + 1;
    const int32_t height = std::abs(y1 - y0) + 1;
    if (depth == 1) {
      return IPWrap_RasterOp(state, buffer, clipWidth, clipHeight, offsetX, offsetY, left, top, width, height, 1,
                             bytesPerLine, value ? kRopCodeSet : kRopCodeClear, nullptr, 0, 0, 0, 0, 0, 0, 1, 0);
    }
    for (int32_t y = top; y < top + height; ++y) {
      for (int32_t x = left; x < left + width; ++x) pixel(x, y);
    }
    return kDgpOk;
  }
  // Going left to right leaves only y with two directions, and the same pixels result whichever
  // end is given first.
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t dx = x1 - x0;
  const int32_t dy = std::abs(y1 - y0);
  const int32_t stepY = y1 > y0 ? 1 : -1;
  const bool flat = dy <= dx;
  const int32_t major = flat ? dx : dy;
  const int32_t minor = flat ? dy : dx;
  // The minor coordinate moves when the error reaches 0 for falling rows of the raster, 1 for rising ones.
  const int32_t threshold = stepY > 0 ? 0 : 1;
  // The error is twice the distance from the midpoint, scaled to integers. From (0, 0) to (5, 2)
  // it starts at -1 and the rows get columns 0-1, 2-3 and 4-5. An error of 0 is an exact tie: for
  // flat lines the two thresholds then choose the larger y in both directions, so (0, 0) to (2, 1)
  // and (0, 1) to (2, 0) both pass through (1, 1).
  int32_t error = 2 * minor - major;
  int32_t x = x0;
  int32_t y = y0;
  int32_t runStart = x0;
  // Flat lines of depth 1 have several neighbouring pixels in a row, so these are gathered from
  // runStart and written as one span when the row changes.
  const bool runs = depth == 1 && flat;
  for (int32_t step = 0; step <= major; ++step) {
    if (!runs) pixel(x, y);
    // Stopping before the last advance leaves x and y on the end pixel, which the final span and
    // the check after the loop depend on.
    if (step == major) break;
    const bool move = error >= threshold;
    error += move ? 2 * minor - 2 * major : 2 * minor;
    if (flat) {
      if (move) {
        if (runs) IPWrap_FillSpan1(state, rowAt(y), offsetX + runStart, offsetX + x, value != 0);
        y += stepY;
        runStart = x + 1;
      }
      ++x;
    } else {
      if (move) ++x;
      y += stepY;
    }
  }
  // The loop writes a span only when y moves, so the last row's span is still pending here.
  if (runs) {
    if (x != x1) return kDgpInternalError;
    IPWrap_FillSpan1(state, rowAt(y), offsetX + runStart, offsetX + x, value != 0);
  }
  return kDgpOk;
}

int32_t IPWrap_PixrDrawLine(IPWState* state, PIXR* raster, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            uint32_t value) {
  if (const int32_t code = Validate(state, raster, kSmallDepths, kAcceptOneChannel)) return IPWrap_Fail(state, code);
  const int32_t width = Width(*raster);
  const int32_t height = Height(*raster);
  // Both ends beyond the same side means that nothing can be visible. This also settles vertical
  // and horizontal lines lying outside, before any slope is needed.
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= width && x1 >= width) || (y0 >= height && y1 >= height)) {
    return kDgpOk;
  }
  // The moves below would bring the ends of a segment that passes the image by onto its corner pixels.
  if (!CrossesImage(x0, y0, x1, y1, width, height)) return kDgpOk;
  // The slope comes from the ends as given and is kept while they move, so the line doesn't turn
  // with each cut. 64 bits hold the differences and the products formed below.
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  // Moves an end point that lies outside onto the image's edge along the segment.
  const auto toColumn = [&](int32_t& x, int32_t& y, int32_t otherX, int32_t otherY, int32_t column) {
    if (dx == 0) return;
    // The half divisor rounds the division. From (-4, 0) to (6, 5), moving the first end to column
    // 0 gives 5 - (5 + 6 * 5) / 10 = 2, the row where the line meets that column.
    y = static_cast<int32_t>(otherY - (dx / 2 + (int64_t{otherX} - column) * dy) / dx);
    x = column;
  };
  const auto toRow = [&](int32_t& x, int32_t& y, int32_t otherX, int32_t otherY, int32_t row) {
    if (dy == 0) return;
    x = static_cast<int32_t>(otherX - (dy / 2 + (int64_t{otherY} - row) * dx) / dy);
    y = row;
  };
  // Columns come first. An end moved to a side column may still lie above or below the image, and
  // the row steps then move it along the line once more.
  if (x0 < 0) toColumn(x0, y0, x1, y1, 0);
  if (x1 < 0) toColumn(x1, y1, x0, y0, 0);
  if (x0 >= width) toColumn(x0, y0, x1, y1, width - 1);
  if (x1 >= width) toColumn(x1, y1, x0, y0, width - 1);
  if (y0 < 0) toRow(x0, y0, x1, y1, 0);
  if (y1 < 0) toRow(x1, y1, x0, y0, 0);
  if (y0 >= height) toRow(x0, y0, x1, y1, height - 1);
  if (y1 >= height) toRow(x1, y1, x0, y0, height - 1);
  // Only pixels of the image are written, whatever the rounding left.
  x0 = std::clamp(x0, 0, width - 1);
  x1 = std::clamp(x1, 0, width - 1);
  y0 = std::clamp(y0, 0, height - 1);
  y1 = std::clamp(y1, 0, height - 1);
  // origin points at the first frame row, so the offsets of 32 lead to the first image pixel and
  // the size passed covers the frame as well.
  const int32_t code = IPWrap_DrawLine(state, raster->origin, width + 2 * kFrame, height + 2 * kFrame,
                                       static_cast<int32_t>(raster->depth), static_cast<int32_t>(raster->bytesPerLine),
                                       kFrame, kFrame, x0, y0, x1, y1, value);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrDrawRectOutline(IPWState* state, PIXR* raster, const IPWRect* rectangle, int32_t thickness,
                                   uint32_t value) {
  if (const int32_t code = Validate(state, raster, kSmallDepths, kAcceptOneChannel)) return IPWrap_Fail(state, code);
  if (!rectangle) return IPWrap_Fail(state, kDgpNullPointer);
  IPWRect* area = nullptr;
  uint8_t inside = 0;
  int32_t code = IPWrap_PixrRectInside(state, raster, rectangle, &inside);
  if (!code) {
    // The outline follows the area obtained here, not the rectangle as given: where that one
    // reaches beyond the image, the clipped area's own edges are drawn.
    code = inside ? IPWrap_RectDuplicate(state, rectangle, &area)
                  : IPWrap_PixrClipRect(state, raster, const_cast<IPWRect*>(rectangle), &area);
  }
  if (!code && area->width > 0 && area->height > 0) {
    // One value is enough because validation admits only one channel, and its low 8 bits cover
    // each accepted depth.
    const uint8_t fill[1] = {static_cast<uint8_t>(value)};
    if (thickness < 1) {
      code = IPWrap_Fail(state, kDgpBadParameter);
    } else if (std::min(area->width, area->height) / 2 >= thickness) {
      const IPWRect bands[] = {
          {nullptr, nullptr, area->x, area->y, area->width, thickness, 0},
          {nullptr, nullptr, area->x, area->y + area->height - thickness, area->width, thickness, 0},
          {nullptr, nullptr, area->x, area->y, thickness, area->height, 0},
          {nullptr, nullptr, area->x + area->width - thickness, area->y, thickness, area->height, 0}};
      for (const IPWRect& band : bands) {
        if (!code) code = IPWrap_PixrFillChannels(state, raster, &band, fill);
      }
    } else {
      code = IPWrap_PixrFillChannels(state, raster, area, fill);
    }
  }
  IPWrap_RectDestroy(state, &area);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

}  // namespace velmora
