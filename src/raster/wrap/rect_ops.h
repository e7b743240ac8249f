// Rectangle records of the packed-raster layer, which chain into lists, and their operations.
#pragma once

#include <cstdint>

#include "raster/wrap/pixr.h"

namespace velmora {

// Covers columns x .. x + width - 1 and rows y .. y + height - 1.
struct IPWRect {
  IPWRect* next = nullptr;
  IPWRect* prev = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t extra = 0;
};

int32_t IPWrap_RectCreate(IPWState* state, int32_t x, int32_t y, int32_t width, int32_t height, IPWRect** out);
int32_t IPWrap_RectDestroy(IPWState* state, IPWRect** rectAddress);
int32_t IPWrap_RectListRemove(IPWState* state, IPWRect* rect, IPWRect** listHeadAddress);
int32_t IPWrap_RectListDestroy(IPWState* state, IPWRect** listHeadAddress);
int32_t IPWrap_RectDuplicate(IPWState* state, const IPWRect* rect, IPWRect** copyInOut);
int32_t IPWrap_RectGrow(IPWState* state, const IPWRect* rect, int32_t dWidth, int32_t dHeight, IPWRect** out);
int32_t IPWrap_RectTransform(IPWState* state, int32_t dx, int32_t dy, IPWRect* rect, float sx, float sy);
int32_t IPWrap_RectListTransform(IPWState* state, int32_t dx, int32_t dy, IPWRect* listHead, float sx, float sy);
int32_t IPWrap_RectTransformCopy(IPWState* state, const IPWRect* rect, int32_t dx, int32_t dy, IPWRect** out, float sx,
                                 float sy);
int32_t IPWrap_RectClipToSize(IPWState* state, IPWRect* rect, int32_t width, int32_t height, IPWRect** rectInOut);
int32_t IPWrap_RectClip(IPWState* state, int32_t x, int32_t y, int32_t width, int32_t height, IPWRect* rect);
int32_t IPWrap_PixrClipRect(IPWState* state, const PIXR* raster, IPWRect* rect, IPWRect** out);
int32_t IPWrap_RectUnion(IPWState* state, const IPWRect* a, const IPWRect* b, IPWRect* result);
int32_t IPWrap_RectIntersect(IPWState* state, const IPWRect* a, const IPWRect* b, IPWRect* result);
int32_t IPWrap_PixrRectInside(IPWState* state, const PIXR* raster, const IPWRect* rect, uint8_t* insideOut);
int32_t IPWrap_PixrRescaleRect(IPWState* state, const IPWRect* rect, int32_t fromWidth, int32_t fromHeight,
                               IPWRect* target, const PIXR* raster, int32_t margin);

}  // namespace velmora
