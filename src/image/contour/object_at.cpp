/*
 * Puts the contour functions for raw bitmaps behind calls that take a CImage. Each call locks the
 * image through LockAround, which also makes sure that the start lies in the area, and runs one
 * kernel on the locked rows with the locked rectangle as its clip. The lock is held in a local
 * variable, so it outlasts the kernel's use of the rows.
 */
#include "image/contour/object_at.h"

#include "image/contour/kontur.h"
#include "image/contour/tracers.h"
#include "image/image_rows.h"

namespace velmora {
namespace {

// A failed LockArea is handed on as it is; only a start outside the rectangle sets an error here,
// and the lock is then given up on return.
std::optional<LockedArea> LockAround(const CImage* image, POINT start, const RECT* area, int depth) {
  std::optional<LockedArea> locked = LockArea(image, area, {depth});
  if (!locked || Contains(locked->rect, start)) return locked;
  SetImgErrorCode(API_PARAMETER_ERR);
  return std::nullopt;
}

}  // namespace

int ImageContur(const CImage* image, POINT start, std::span<ChainCode> chain, const RECT* area) {
  const auto locked = LockAround(image, start, area, 1);
  return locked ? ImageConturKernel(locked->rows, start.x, start.y, locked->rect, chain) : 0;
}

int ImageContur0(const CImage* image, POINT start, std::span<ChainCode> chain) {
  const auto locked = LockAround(image, start, nullptr, 1);
  return locked ? ImageContur0Kernel(locked->rows, start.x, start.y, locked->rect, chain) : 0;
}

int ImageConturC(const CImage* image, int value, POINT start, std::span<ChainCode> chain, const RECT* area,
                 const CImage* mask) {
  const auto locked = LockAround(image, start, area, 8);
  if (!locked) return 0;
  const auto [x, y] = start;
  const RECT& clip = locked->rect;
  if (!mask) {
    return value == kValueOnTheLeft ? ImageConturCKernel(locked->rows, x, y, clip, chain)
                                    : ImageConturCKernelV(locked->rows, x, y, clip, chain, value);
  }
  // The mask is locked over the image's own clip, so both bitmaps are addressed with the same
  // coordinates. If that fails, nothing is traced.
  const auto masked = LockArea(mask, &clip, {1});
  if (!masked) return 0;
  return value == kValueOnTheLeft ? ImageConturCKernelM(locked->rows, masked->rows, x, y, clip, chain)
                                  : ImageConturCKernelVM(locked->rows, masked->rows, x, y, clip, chain, value);
}

int ImageConturC(const PIXELS* pixels, int value, POINT start, std::span<ChainCode> chain, const RECT* area,
                 const PIXELS* mask) {
  const CImage image(pixels);
  // The wrappers live until the inner call returns; one for the mask is made only when there is a
  // mask.
  if (!mask) return ImageConturC(&image, value, start, chain, area, nullptr);
  const CImage mask_image(mask);
  return ImageConturC(&image, value, start, chain, area, &mask_image);
}

// True means that the image could be locked around `start`, not that an object was found: a start
// on no outline still gives true, with the empty box. After a failure `box` is left unwritten.
bool ImageSegment1(const CImage* image, POINT start, RECT* box, const RECT* area) {
  const auto locked = LockAround(image, start, area, 1);
  if (locked) *box = ObjectBoundingBox1(locked->rows, start.x, start.y, locked->rect);
  return locked.has_value();
}

bool ImageSegment0(const CImage* image, POINT start, RECT* box) {
  const auto locked = LockAround(image, start, nullptr, 1);
  if (locked) *box = Kontur0r(locked->rows, start.x, start.y, locked->rect);
  return locked.has_value();
}

int ImageSegment1l(const CImage* image, POINT start, RECT* box, const RECT* area) {
  const auto locked = LockAround(image, start, area, 1);
  // Failure is -1 here, because 0 is a valid column.
  return locked ? Kontur1l(locked->rows, start.x, start.y, locked->rect, *box) : -1;
}

}  // namespace velmora
