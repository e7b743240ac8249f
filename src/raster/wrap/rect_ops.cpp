// Rectangle records and their operations.
#include "raster/wrap/rect_ops.h"

#include <algorithm>
#include <new>

namespace velmora {
namespace {

// Products rounded half away from zero.
int32_t Scaled(int32_t value, float scale) {
  const float product = static_cast<float>(value) * scale;
  // The cast truncates toward zero, so the half takes the product's sign: 2.5 becomes 3 and -2.5
  // becomes -3.
  return static_cast<int32_t>(product > 0 ? product + 0.5f : product - 0.5f);
}

// The shift is applied before the scale: x = 10 with dx = 5 and sx = 2 gives 30. Position and size
// are rounded separately, so the far edge can move: x = 1 and width = 1 at scale 1.5 become 2 and
// 2, ending at 4 rather than 3.
void Transform(IPWRect& rect, int32_t dx, int32_t dy, float sx, float sy) {
  rect.x = Scaled(rect.x + dx, sx);
  rect.y = Scaled(rect.y + dy, sy);
  // A size never falls below one pixel; 3 scaled by 0.1 rounds to 0 and is raised to 1.
  rect.width = std::max(Scaled(rect.width, sx), 1);
  rect.height = std::max(Scaled(rect.height, sy), 1);
}

// Width and height must be at least 1, because std::clamp needs an upper bound that is not below
// the lower one. The new start is kept apart until the end, since the edges below are computed
// from the old one.
void ClipToSize(IPWRect& rect, int32_t width, int32_t height) {
  const int32_t x = std::clamp(rect.x, 0, width - 1);
  const int32_t y = std::clamp(rect.y, 0, height - 1);
  // The rectangle must cover at least one column and one row of the image; missing on one axis
  // sets both sizes to zero. The start is still clamped, so a rectangle beyond the right edge ends
  // up empty in the last column.
  if (rect.y < height && rect.x < width && rect.x + rect.width >= 1 && rect.y + rect.height >= 1) {
    // The right edge is inclusive here: x = -5 and width = 20 in an image 10 wide give right = 9,
    // start 0 and width 10.
    const int32_t right = std::max(std::min(rect.x + rect.width - 1, width - 1), 0);
    const int32_t bottom = std::max(std::min(rect.y + rect.height - 1, height - 1), 0);
    rect.width = right - x + 1;
    rect.height = bottom - y + 1;
  } else {
    rect.width = rect.height = 0;
  }
  rect.x = x;
  rect.y = y;
}

void Clip(IPWRect& rect, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Moving the start shrinks the size by the same amount, which keeps the far edge in place for
  // the cut below.
  if (rect.x < x) {
    rect.width -= x - rect.x;
    rect.x = x;
  }
  if (rect.y < y) {
    rect.height -= y - rect.y;
    rect.y = y;
  }
  // For x = 5 and width = 20 against a window at 10 of width 8, the start moves to 10, the width
  // to 15, and the end is cut from 25 to 18, leaving 8. A rectangle right of the window gets width
  // 0 but keeps its x, and each axis is treated on its own.
  rect.width = std::max(std::min(rect.x + rect.width, x + width) - rect.x, 0);
  rect.height = std::max(std::min(rect.y + rect.height, y + height) - rect.y, 0);
}

int32_t ImageSize(IPWState* state, const PIXR* raster, int32_t* width, int32_t* height) {
  if (const int32_t code = IPWrap_PixrGetWidth(state, raster, width)) return code;
  return IPWrap_PixrGetHeight(state, raster, height);
}

}  // namespace

int32_t IPWrap_RectCreate(IPWState* state, int32_t x, int32_t y, int32_t width, int32_t height, IPWRect** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  // The output must hold null on entry, so a rectangle already held there is not overwritten and
  // lost.
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  if (width < 0 || height < 0) return IPWrap_Fail(state, kDgpBadParameter);
  // A null state has no allocator and is reported as kDgpNoMemory.
  void* block = state ? state->Malloc(kIPWObjects, sizeof(IPWRect)) : nullptr;
  if (!block) return IPWrap_Fail(state, kDgpNoMemory);
  // The block is not yet published when the yield runs, so a nonzero code frees it and leaves the
  // output null.
  if (const int32_t code = IPWrap_Yield(state)) {
    state->Free(kIPWObjects, block);
    return code;
  }
  *out = new (block) IPWRect{nullptr, nullptr, x, y, width, height, 0};
  return kDgpOk;
}

// Destroying a null rectangle succeeds. Neighbours in a list are not relinked here, so a listed
// rectangle has to go through IPWrap_RectListRemove. With a null state nothing is freed and the
// pointer stays as it was.
int32_t IPWrap_RectDestroy(IPWState* state, IPWRect** rectAddress) {
  if (!rectAddress) return IPWrap_Fail(state, kDgpNullPointer);
  if (*rectAddress && state) {
    state->Free(kIPWObjects, *rectAddress);
    *rectAddress = nullptr;
  }
  return kDgpOk;
}

int32_t IPWrap_RectListRemove(IPWState* state, IPWRect* rect, IPWRect** listHeadAddress) {
  if (!rect || !listHeadAddress) return IPWrap_Fail(state, kDgpNullPointer);
  // Removing the head moves the caller's head pointer to the next rectangle, or to null when it
  // was the last one.
  if (rect == *listHeadAddress) {
    *listHeadAddress = rect->next;
    if (rect->next) rect->next->prev = nullptr;
  } else {
    // A rectangle that is not the head and has no predecessor cannot be in this list.
    if (!rect->prev) return IPWrap_Fail(state, kDgpBadParameter);
    rect->prev->next = rect->next;
    if (rect->next) rect->next->prev = rect->prev;
  }
  // Destruction clears just the local parameter. The caller's own pointer to the rectangle keeps
  // its old value and must not be used again.
  return IPWrap_RectDestroy(state, &rect);
}

int32_t IPWrap_RectListDestroy(IPWState* state, IPWRect** listHeadAddress) {
  if (!listHeadAddress) return IPWrap_Fail(state, kDgpNullPointer);
  for (IPWRect* rect = *listHeadAddress; rect;) {
    // The successor is read first, because the rectangle's memory is given back before the loop
    // moves on.
    IPWRect* next = rect->next;
    IPWrap_RectDestroy(state, &rect);
    rect = next;
  }
  *listHeadAddress = nullptr;
  return kDgpOk;
}

// Allocates only when the output holds null; otherwise the rectangle found there is overwritten
// and reused. The copy leaves with null links, so it belongs to no list, and a reused rectangle
// must not still be linked into one.
int32_t IPWrap_RectDuplicate(IPWState* state, const IPWRect* rect, IPWRect** copyInOut) {
  if (!rect || !copyInOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (!*copyInOut) {
    if (const int32_t code = IPWrap_RectCreate(state, 0, 0, 0, 0, copyInOut)) return IPWrap_Fail(state, code);
  }
  **copyInOut = *rect;
  (*copyInOut)->next = (*copyInOut)->prev = nullptr;
  return kDgpOk;
}

int32_t IPWrap_RectGrow(IPWState* state, const IPWRect* rect, int32_t dWidth, int32_t dHeight, IPWRect** out) {
  if (!rect || !out) return IPWrap_Fail(state, kDgpNullPointer);
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  // The centre is kept while the size changes: x = 10 and width = 20 grown by 10 give centre 20,
  // width 30 and x = 5. Halves are truncated, so growing width 4 by 1 leaves x alone and adds the
  // column on the right.
  const int32_t centreX = rect->x + rect->width / 2;
  const int32_t centreY = rect->y + rect->height / 2;
  // Negative growth is allowed, but the result keeps at least one pixel.
  const int32_t width = std::max(rect->width + dWidth, 1);
  const int32_t height = std::max(rect->height + dHeight, 1);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  const int32_t code = IPWrap_RectCreate(state, centreX - width / 2, centreY - height / 2, width, height, out);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_RectTransform(IPWState* state, int32_t dx, int32_t dy, IPWRect* rect, float sx, float sy) {
  if (!rect) return IPWrap_Fail(state, kDgpNullPointer);
  // A negative scale is refused because the minimum size of 1 would otherwise hide it. Zero is
  // accepted and yields a 1 by 1 rectangle at 0, 0.
  if (sx < 0 || sy < 0) return IPWrap_Fail(state, kDgpBadParameter);
  Transform(*rect, dx, dy, sx, sy);
  return kDgpOk;
}

int32_t IPWrap_RectListTransform(IPWState* state, int32_t dx, int32_t dy, IPWRect* listHead, float sx, float sy) {
  if (!listHead) return IPWrap_Fail(state, kDgpNullPointer);
  if (sx < 0 || sy < 0) return IPWrap_Fail(state, kDgpBadParameter);
  for (IPWRect* rect = listHead; rect; rect = rect->next) {
    // A nonzero yield code ends the walk with the earlier rectangles already transformed. Running
    // the list again from its head would transform those twice.
    if (const int32_t code = IPWrap_Yield(state)) return code;
    Transform(*rect, dx, dy, sx, sy);
  }
  return kDgpOk;
}

int32_t IPWrap_RectTransformCopy(IPWState* state, const IPWRect* rect, int32_t dx, int32_t dy, IPWRect** out, float sx,
                                 float sy) {
  if (!rect || !out) return IPWrap_Fail(state, kDgpNullPointer);
  // The duplicate step would reuse a rectangle found here, so a filled output is rejected before
  // it.
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  if (sx < 0 || sy < 0) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_RectDuplicate(state, rect, out)) return IPWrap_Fail(state, code);
  Transform(**out, dx, dy, sx, sy);
  return kDgpOk;
}

int32_t IPWrap_RectClipToSize(IPWState* state, IPWRect* rect, int32_t width, int32_t height, IPWRect** rectInOut) {
  if (!rect || !rectInOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (width < 1 || height < 1) return IPWrap_Fail(state, kDgpBadParameter);
  // When both pointers name the same rectangle it is clipped in place. Duplicating it onto itself
  // would clear its links and cut it out of its list.
  if (*rectInOut != rect) {
    if (const int32_t code = IPWrap_RectDuplicate(state, rect, rectInOut)) return IPWrap_Fail(state, code);
  }
  ClipToSize(**rectInOut, width, height);
  return kDgpOk;
}

int32_t IPWrap_RectClip(IPWState* state, int32_t x, int32_t y, int32_t width, int32_t height, IPWRect* rect) {
  if (!rect) return IPWrap_Fail(state, kDgpNullPointer);
  // An empty window is an error, while a rectangle that misses the window is not: it comes back
  // with a zero size.
  if (width < 1 || height < 1) return IPWrap_Fail(state, kDgpBadParameter);
  Clip(*rect, x, y, width, height);
  return kDgpOk;
}

int32_t IPWrap_PixrClipRect(IPWState* state, const PIXR* raster, IPWRect* rect, IPWRect** out) {
  if (const int32_t code = IPWrap_ValidatePixr(state, raster, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  if (!rect || !out) return IPWrap_Fail(state, kDgpNullPointer);
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  int32_t width = 0;
  int32_t height = 0;
  // The size is fetched before the copy is made, so a failure here leaves nothing allocated.
  if (const int32_t code = ImageSize(state, raster, &width, &height)) return IPWrap_Fail(state, code);
  if (const int32_t code = IPWrap_RectDuplicate(state, rect, out)) return IPWrap_Fail(state, code);
  // Raising a zero image size to 1 meets the clipping step's precondition.
  ClipToSize(**out, std::max(width, 1), std::max(height, 1));
  return kDgpOk;
}

// The start is computed first and stored last, so the result may be one of the inputs. Empty
// rectangles still count by their position: a 0 by 0 rectangle at the origin stretches the union
// to the origin.
int32_t IPWrap_RectUnion(IPWState* state, const IPWRect* a, const IPWRect* b, IPWRect* result) {
  if (!a || !b || !result) return IPWrap_Fail(state, kDgpNullPointer);
  const int32_t x = std::min(a->x, b->x);
  const int32_t y = std::min(a->y, b->y);
  result->width = std::max(a->x + a->width, b->x + b->width) - x;
  result->height = std::max(a->y + a->height, b->y + b->height) - y;
  result->x = x;
  result->y = y;
  return kDgpOk;
}

// Disjoint rectangles also return kDgpOk, so callers must look at the sizes. Spans 0 to 10 and 20
// to 30 give x = 20 and width 0, while the other axis may stay positive. The result may be one of
// the inputs, as the start is stored last.
int32_t IPWrap_RectIntersect(IPWState* state, const IPWRect* a, const IPWRect* b, IPWRect* result) {
  if (!a || !b || !result) return IPWrap_Fail(state, kDgpNullPointer);
  const int32_t x = std::max(a->x, b->x);
  const int32_t y = std::max(a->y, b->y);
  result->width = std::max(std::min(a->x + a->width, b->x + b->width) - x, 0);
  result->height = std::max(std::min(a->y + a->height, b->y + b->height) - y, 0);
  result->x = x;
  result->y = y;
  return kDgpOk;
}

// Far edges are summed in 64 bits to avoid overflow and may touch the image's edge: x = 60 with
// width 40 is inside an image 100 wide.
int32_t IPWrap_PixrRectInside(IPWState* state, const PIXR* raster, const IPWRect* rect, uint8_t* insideOut) {
  if (!rect || !insideOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (const int32_t code = IPWrap_ValidatePixr(state, raster, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  int32_t width = 0;
  int32_t height = 0;
  if (const int32_t code = ImageSize(state, raster, &width, &height)) return IPWrap_Fail(state, code);
  *insideOut = rect->x >= 0 && rect->y >= 0 && int64_t{rect->x} + rect->width <= width &&
               int64_t{rect->y} + rect->height <= height;
  return kDgpOk;
}

int32_t IPWrap_PixrRescaleRect(IPWState* state, const IPWRect* rect, int32_t fromWidth, int32_t fromHeight,
                               IPWRect* target, const PIXR* raster, int32_t margin) {
  if (fromWidth < 1 || fromHeight < 1) return IPWrap_Fail(state, kDgpBadParameter);
  if (!rect || !target) return IPWrap_Fail(state, kDgpNullPointer);
  int32_t width = 0;
  int32_t height = 0;
  if (const int32_t code = ImageSize(state, raster, &width, &height)) return IPWrap_Fail(state, code);
  // Multiplying in 64 bits before dividing keeps the precision. From width 200 to a raster of 100
  // with margin 2, x = 50 gives 25 - 2 = 23 and width 40 gives 20 + 4 = 24. Each line reads just
  // the field it replaces, so target may be the same rectangle as rect, and its links are kept.
  target->x = static_cast<int32_t>(int64_t{rect->x} * width / fromWidth) - margin;
  target->y = static_cast<int32_t>(int64_t{rect->y} * height / fromHeight) - margin;
  target->width = static_cast<int32_t>(int64_t{rect->width} * width / fromWidth) + 2 * margin;
  target->height = static_cast<int32_t>(int64_t{rect->height} * height / fromHeight) + 2 * margin;
  // The margin can push the rectangle past the image, so it is clipped last.
  ClipToSize(*target, std::max(width, 1), std::max(height, 1));
  return kDgpOk;
}

}  // namespace velmora
