// The raster of the packed-raster layer: a header over a pixel buffer whose rows are whole native 32-bit words with
// the first pixel in the most significant bits, and an optional frame of 32 spare pixels on every side. Rasters that
// look into one buffer (views, aliases) form a ring; the buffer goes with the last of them.
#pragma once

#include <array>
#include <cstdint>

#include "raster/wrap/ipw_state.h"

namespace velmora {

inline constexpr uint32_t kPixrFrame = 32;  // pixels of frame on each side of a framed raster
inline constexpr uint32_t kPixrMaxChannels = 10;
inline constexpr uint32_t kPixrDefaultColorModel = 5;
inline constexpr uint32_t kPixrWordBytes = 4;

// Bits of the validator's masks: what a routine accepts.
enum PixrAccept : uint32_t {
  kAcceptDepth1 = 0x1,
  kAcceptDepth2 = 0x2,
  kAcceptDepth4 = 0x4,
  kAcceptDepth8 = 0x8,
  kAcceptDepth10 = 0x10,
  kAcceptDepth12 = 0x20,
  kAcceptDepth16 = 0x40,
  kAcceptOneChannel = 0x80,
  kAcceptThreeChannels = 0x100,
  kAcceptByteOrder0 = 0x200,
  kAcceptByteOrder1 = 0x400,
  kAcceptNoFrame = 0x800,
  kAcceptFrame = 0x1000,
  kAcceptAnyByteOrder = kAcceptByteOrder0 | kAcceptByteOrder1,
  kAcceptKnownDepths = 0x7F,
  kAcceptAnyChannels = kAcceptOneChannel | kAcceptThreeChannels,
  kAcceptAnyFrame = kAcceptNoFrame | kAcceptFrame,
};

// A colormap that several rasters may hold; the last holder frees it.
struct PixrColormap {
  uint32_t* entries = nullptr;
  uint32_t entryCount = 0;
  uint32_t holders = 0;
};

struct PIXR {
  uint16_t channelCount = 1;
  // One-channel rasters:
  uint32_t width = 0;   // frame not included
  uint32_t height = 0;  // frame not included
  uint32_t depth = 0;
  uint32_t bytesPerLine = 0;  // frame included
  uint32_t frame = 0;         // 0 or 32
  uint32_t byteOrder = 0;     // 0: pixels from the most significant bit of native words
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  uint32_t colorModel = kPixrDefaultColorModel;
  PixrColormap* colormap = nullptr;
  uint8_t* buffer = nullptr;  // row 0 of this raster's buffer, the first frame row
  uint8_t* origin = nullptr;  // equals buffer
  PIXR* shareNext = this;
  PIXR* sharePrev = this;
  uint8_t* allocation = nullptr;  // the block to free with the last member of the sharing ring
  // Multi-channel rasters: one one-channel raster per channel.
  std::array<PIXR*, kPixrMaxChannels> channels{};
};

int32_t IPWrap_ValidatePixr(IPWState* state, const PIXR* raster, uint32_t byteOrderMask, uint32_t depthMask,
                            uint32_t channelMask, uint32_t frameMask);

// A one-channel raster with a zeroed buffer. frame 0 or 32; depth 1, 2, 4, 8, 16 or 32.
int32_t IPWrap_PixrCreate(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                          int32_t yResolution, int32_t frame, PIXR** out);
// Mode 0 allocates, 1 allocates zeroed, 2 reallocates *bufferInOut, always to the layout's buffer size.
enum PixrBufferMode : int32_t { kPixrAllocate = 0, kPixrAllocateZeroed = 1, kPixrReallocate = 2 };
int32_t IPWrap_PixrAllocBuffer(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t frame,
                               int32_t mode, uint8_t** bufferInOut);
int32_t IPWrap_PixrInitHeader(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                              int32_t yResolution, int32_t frame, uint8_t* buffer, PIXR** headerOut);
int32_t IPWrap_PixrDestroy(IPWState* state, PIXR** rasterAddress);

// Row and buffer sizes of a raster layout. A negative size, or a buffer that does not fit 32 bits, is 2.
int32_t IPWrap_ComputeLayout(int32_t width, int32_t height, int32_t depth, int32_t frame, int32_t* bytesPerLineOut,
                             int32_t* bufferSizeOut);
int32_t IPWrap_ComputeDataOffset(int32_t bytesPerLine, int32_t depth, int32_t frame, int32_t* offsetOut);
int32_t IPWrap_PixrComputeLayout(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t frame,
                                 int32_t* bytesPerLineOut, int32_t* bufferSizeOut);
int32_t IPWrap_PixrComputeDataOffset(IPWState* state, const uint8_t* buffer, int32_t bytesPerLine, int32_t depth,
                                     int32_t frame, int32_t* offsetOut);

int32_t IPWrap_PixrGetWidth(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetWidth(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetHeight(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetHeight(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetDepth(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetDepth(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetFrame(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetFrame(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetBytesPerLine(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetBytesPerLine(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetResolution(IPWState* state, const PIXR* raster, int32_t* xOut, int32_t* yOut);
int32_t IPWrap_PixrSetResolution(IPWState* state, PIXR* raster, int32_t x, int32_t y);
int32_t IPWrap_PixrGetColorModel(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetColorModel(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetByteOrder(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetByteOrder(IPWState* state, PIXR* raster, int32_t value);
int32_t IPWrap_PixrGetColormap(IPWState* state, const PIXR* raster, PixrColormap** out);
int32_t IPWrap_PixrSetColormap(IPWState* state, PIXR* raster, PixrColormap* colormap);
int32_t IPWrap_PixrGetOrigin(IPWState* state, const PIXR* raster, uint8_t** out);
int32_t IPWrap_PixrSetOrigin(IPWState* state, PIXR* raster, uint8_t* origin);
int32_t IPWrap_PixrGetBuffer(IPWState* state, const PIXR* raster, uint8_t** out);
int32_t IPWrap_PixrSetBuffer(IPWState* state, PIXR* raster, uint8_t* buffer);
// The first image pixel: origin + frame rows + frame pixels.
int32_t IPWrap_PixrGetDataPointer(IPWState* state, const PIXR* raster, uint8_t** out);
int32_t IPWrap_PixrGetFramedWidth(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrGetFramedHeight(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrComputeBytesPerLine(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrGetImageBytes(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrGetRowPointer(IPWState* state, const PIXR* raster, int32_t y, uint8_t** out);
int32_t IPWrap_PixrGetDataPointers(IPWState* state, const PIXR* raster, uint8_t** pointersOut, int32_t* bytesPerLineOut,
                                   int32_t* widthOut, int32_t* heightOut);

int32_t IPWrap_PixrGetChannelCount(IPWState* state, const PIXR* raster, int32_t* out);
int32_t IPWrap_PixrSetChannelCount(IPWState* state, PIXR* raster, int32_t count);
int32_t IPWrap_PixrGetChannel(IPWState* state, PIXR* raster, int32_t index, PIXR** out);
int32_t IPWrap_PixrSetChannel(IPWState* state, PIXR* raster, int32_t index, PIXR* channel);
int32_t IPWrap_PixrGetPrimaryChannel(IPWState* state, PIXR* raster, PIXR** out);

}  // namespace velmora
