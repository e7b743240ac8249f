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
