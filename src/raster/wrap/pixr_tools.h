// Raster utilities over whole rasters: frames, clearing, output rasters.
#pragma once

#include <cstdint>

#include "raster/wrap/pixr.h"

namespace velmora {

// Clears the 32-pixel frame of a buffer (origin = first buffer byte, sizes with the frame).
int32_t IPWrap_ClearFrame(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                          int32_t bytesPerLine, int32_t depth);

// An output raster of the wanted properties: a given one (*out not null) is checked and its image cleared, else
// one is created. The shortfalls say by how many columns and rows the wanted size exceeds a given raster.
int32_t IPWrap_PixrPrepareClearedOutput(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                        int32_t xResolution, int32_t yResolution, int32_t frame, PIXR** out,
                                        int32_t* widthShortfallOut, int32_t* heightShortfallOut, int32_t* createdOut);
int32_t IPWrap_PixrCheckOutput(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                               int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                               const PixrColormap* colormap, const PIXR* raster, int32_t* widthShortfallOut,
                               int32_t* heightShortfallOut);

}  // namespace velmora

namespace velmora {

struct IPWRect;

// Constructors beyond the plain one. Buffers of the caller, several channels, uncleared buffers (whose frame is
// cleared), views on a band of rows, aliases, and channels joined into one raster.
int32_t IPWrap_PixrCreateOnBuffers(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                   int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                                   PixrColormap* colormap, uint8_t* const* buffers, PIXR** out);
int32_t IPWrap_PixrCreateChannels(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                  int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                                  PixrColormap* colormap, PIXR** out);
int32_t IPWrap_PixrCreateChannelsUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                           int32_t xResolution, int32_t yResolution, int32_t frame,
                                           int32_t channelCount, int32_t colorModel, PixrColormap* colormap,
                                           PIXR** out);
int32_t IPWrap_PixrCreateUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                   int32_t yResolution, int32_t frame, PIXR** out);
int32_t IPWrap_PixrCreateLike(IPWState* state, const PIXR* source, PIXR** out);
int32_t IPWrap_PixrCreateLikeUncleared(IPWState* state, const PIXR* source, PIXR** out);
// Rows y .. y + rowCount - 1 of the source's image, sharing its buffer.
int32_t IPWrap_PixrCreateRowView(IPWState* state, PIXR* source, int32_t y, int32_t rowCount, PIXR** out);
int32_t IPWrap_PixrCreateAlias(IPWState* state, PIXR* source, PIXR** out);
int32_t IPWrap_PixrJoinChannels(IPWState* state, PIXR* const* channels, int32_t channelCount, int32_t colorModel,
                                PIXR** out);
int32_t IPWrap_PixrDestroyHeader(IPWState* state, PIXR** rasterAddress);
int32_t IPWrap_PixrDestroyArray(IPWState* state, PIXR** rasters, int32_t count);
// Reallocates each channel's buffer for its current geometry; a raster that shares its buffer is refused with 2.
int32_t IPWrap_PixrReallocBuffers(IPWState* state, PIXR* raster);
int32_t IPWrap_PixrCopyFramed(IPWState* state, const PIXR* source, PIXR** out);

int32_t IPWrap_PixrPrepareOutput(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                 int32_t yResolution, int32_t frame, PIXR** out, int32_t* widthShortfallOut,
                                 int32_t* heightShortfallOut, int32_t* createdOut);
int32_t IPWrap_PixrPrepareOutputLike(IPWState* state, const PIXR* source, PIXR** out, int32_t* widthShortfallOut,
                                     int32_t* heightShortfallOut, int32_t* createdOut);
int32_t IPWrap_PixrPrepareClearedOutputLike(IPWState* state, const PIXR* source, PIXR** out, int32_t* widthShortfallOut,
                                            int32_t* heightShortfallOut, int32_t* createdOut);
int32_t IPWrap_PixrPrepareChannelsOutput(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                         int32_t xResolution, int32_t yResolution, int32_t frame, int32_t channelCount,
                                         int32_t colorModel, PixrColormap* colormap, PIXR** out,
                                         int32_t* widthShortfallOut, int32_t* heightShortfallOut, int32_t* createdOut);
int32_t IPWrap_PixrPrepareChannelsOutputUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                                  int32_t xResolution, int32_t yResolution, int32_t frame,
                                                  int32_t channelCount, int32_t colorModel, PixrColormap* colormap,
                                                  PIXR** out, int32_t* widthShortfallOut, int32_t* heightShortfallOut,
                                                  int32_t* createdOut);
// Clears what a write put into the frame right of and below an image narrower or lower than it.
int32_t IPWrap_PixrClearMargins(IPWState* state, PIXR* raster, int32_t columns, int32_t rows);

// Buffer workers.
int32_t IPWrap_ClearMarginsWorker(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                                  int32_t bytesPerLine, int32_t depth, int32_t columns, int32_t rows);
int32_t IPWrap_ClearRowPadding(IPWState* state, uint8_t* rowStart, int32_t width, int32_t height, int32_t bytesPerLine,
                               int32_t depth);
int32_t IPWrap_CopyFramedInterior(IPWState* state, const uint8_t* source, int32_t framedWidth, int32_t framedHeight,
                                  int32_t depth, int32_t sourceBytesPerLine, uint8_t* target,
                                  int32_t targetBytesPerLine);
void IPWrap_CopyRowBytes(IPWState* state, uint8_t* target, const uint8_t* source, int32_t byteCount);
// In `count` words `strideBytes` apart, a word with any bit of testMask set is ANDed with keepMask; clean words
// are not written.
int32_t IPWrap_MaskColumnWords(IPWState* state, uint8_t* firstWord, int32_t strideBytes, int32_t count,
                               uint32_t keepMask, uint32_t testMask);
void IPWrap_CopyRowIntoFrame(IPWState* state, uint8_t* targetRow, const uint8_t* sourceRow, int32_t byteCount,
                             int32_t frameBytes, uint32_t lastWordMask);

// Whole-raster operations on framed rasters.
int32_t IPWrap_PixrFillFrame(IPWState* state, PIXR* raster, int32_t setOnes);
int32_t IPWrap_PixrClear(IPWState* state, PIXR* raster);
int32_t IPWrap_PixrFillChannels(IPWState* state, PIXR* raster, const IPWRect* rectangle, const uint8_t* values);
int32_t IPWrap_PixrInvert(IPWState* state, PIXR* source, PIXR** outAddress);
int32_t IPWrap_PixrInvertInPlace(IPWState* state, PIXR* raster);
int32_t IPWrap_PixrCopyCentered(IPWState* state, PIXR* source, PIXR* target);
int32_t IPWrap_PixrCrop(IPWState* state, PIXR* source, const IPWRect* rectangle, PIXR** out);
int32_t IPWrap_ExpandToFrame(IPWState* state, const uint8_t* source, int32_t width, int32_t height, int32_t depth,
                             int32_t sourceBytesPerLine, uint8_t* framedBuffer, int32_t framedBytesPerLine);
int32_t IPWrap_ExpandToFrameAuto(IPWState* state, uint8_t* buffer, int32_t width, int32_t height, int32_t depth,
                                 int32_t sourceBytesPerLine);
int32_t IPWrap_CopyInteriorOut(IPWState* state, const uint8_t* framedSource, int32_t framedWidth, int32_t framedHeight,
                               int32_t depth, int32_t sourceBytesPerLine, uint8_t* target, int32_t targetBytesPerLine);
int32_t IPWrap_ShrinkFromFrame(IPWState* state, uint8_t* buffer, int32_t framedWidth, int32_t framedHeight,
                               int32_t depth, int32_t framedBytesPerLine, int32_t targetBytesPerLine);
int32_t IPWrap_FillFrame8(IPWState* state, uint8_t* buffer, int32_t framedWidth, int32_t framedHeight,
                          int32_t bytesPerLine, int32_t frame, uint8_t value);
void IPWrap_FillSpan1(IPWState* state, uint8_t* row, int32_t x0, int32_t x1, bool set);
int32_t IPWrap_DrawLine(IPWState* state, uint8_t* buffer, int32_t clipWidth, int32_t clipHeight, int32_t depth,
                        int32_t bytesPerLine, int32_t offsetX, int32_t offsetY, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, uint32_t value);
int32_t IPWrap_PixrDrawLine(IPWState* state, PIXR* raster, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            uint32_t value);
int32_t IPWrap_PixrDrawRectOutline(IPWState* state, PIXR* raster, const IPWRect* rectangle, int32_t thickness,
                                   uint32_t value);

}  // namespace velmora
