#include "page/images/page_geometry.h"

#include "image/bitmap/rotation.h"
#include "page/images/image_slots.h"

namespace velmora {
namespace {

// By way of the current image. `data` are the arguments of the page's conversions.
template <class... Data>
RECERR Convert(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, Data&... data) {
  // An index that names no image has no coordinates; taken for the current image, its answer would be in the wrong
  // space.
  if (!IsImageSlot(target) || !IsImageSlot(source)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // Nothing to do within one space, as from II_BW to II_OCR. This comes before the thumbnail test,
  // so thumbnail to thumbnail succeeds too.
  if (target == source || (IsOcrSpace(target) && IsOcrSpace(source))) return REC_OK;
  if (target == II_THUMBNAIL || source == II_THUMBNAIL) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // Up to two steps run in this order: II_OCR to II_ORIGINAL is TransOcr2Pre, then TransPre2Or.
  // Slots that are neither OCR space nor the original count as lying in the current image's space
  // and need no step of their own.
  if (IsOcrSpace(source)) RETURN_IF_FAILED(page.TransOcr2Pre(data...));
  if (source == II_ORIGINAL) RETURN_IF_FAILED(page.TransOr2Pre(data...));
  if (IsOcrSpace(target)) return page.TransPre2Ocr(data...);
  return target == II_ORIGINAL ? page.TransPre2Or(data...) : REC_OK;
}

// The slots that can stand in for an empty one, best first.
std::array<IMAGEINDEX, 4> StandInsFor(IMAGEINDEX ii) {
  switch (ii) {
    case II_ORIGINAL: return {II_CURRENT, II_BW, II_OCR, II_THUMBNAIL};
    case II_BW: return {II_OCR, II_CURRENT, II_ORIGINAL, II_THUMBNAIL};
    case II_OCR: return {II_BW, II_CURRENT, II_ORIGINAL, II_THUMBNAIL};
    case II_THUMBNAIL: return {II_CURRENT, II_BW, II_OCR, II_ORIGINAL};
    default: return {II_BW, II_OCR, II_ORIGINAL, II_THUMBNAIL};
  }
}

// `measure` picks size or resolution. A resolution is converted just as a size is: where the
// conversion doubles sizes, 200 dpi of the current image becomes 400 for the OCR image.
RECERR Measure(const CPage& page, IMAGEINDEX ii, std::span<const IMAGEINDEX> stand_ins, SIZE (CImage::*measure)() const,
               SIZE& result) {
  result = {};
  if (!IsImageSlot(ii)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // Held over the search and the conversion, since slots are written under this lock and the image
  // must stay in place while it is measured.
  const PageLock lock(page);
  if (const CImage* image = page.GetImage(ii)) {
    result = (image->*measure)();
    return REC_OK;
  }
  for (const IMAGEINDEX stand_in : stand_ins) {
    if (const CImage* image = page.GetImage(stand_in)) {
      result = (image->*measure)();
      return ImgTransformSize(page, ii, stand_in, result);
    }
  }
  return SetImgErrorCode(IMG_NOIMAGE_ERR);
}

}  // namespace

RECERR ImgTransformPoints(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, POINT* points, int count) {
  return Convert(page, target, source, points, count);
}

RECERR ImgTransformSize(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, SIZE& size) {
  // The same object is passed as both arguments of the page's conversion, which makes it work in
  // place.
  return Convert(page, target, source, size, size);
}

RECERR ImgTransformRect(const CPage& page, IMAGEINDEX target, IMAGEINDEX source, RECT& rect) {
  return Convert(page, target, source, rect, rect);
}

RECERR GetImgSize(const CPage& page, IMAGEINDEX ii, SIZE& size) {
  if (ii == II_ORIGINAL && !page.GetImage(II_ORIGINAL)) {
    size = page.GetOriginalSize();
    return REC_OK;
  }
  return Measure(page, ii, StandInsFor(ii), &CImage::GetSize, size);
}

RECERR GetImgDPI(const CPage& page, IMAGEINDEX ii, SIZE& resolution) {
  if (ii == II_BGLAYER || ii == II_EXTRA) return Measure(page, ii, {}, &CImage::GetResolution, resolution);
  if (ii == II_OUTPUT)
    return Measure(page, ii, std::array{II_CURRENT, II_ORIGINAL}, &CImage::GetResolution, resolution);
  return Measure(page, ii, StandInsFor(ii), &CImage::GetResolution, resolution);
}

RECERR ImgGetInfo(const CPage& page, IMAGEINDEX ii, IMG_INFO* info) {
  if (!info) return SetImgErrorCode(API_PARAMETER_ERR);
  const PageLock lock(page);
  const CImage* image = page.GetImage(ii);
  if (!image) {
    if (ii != II_ORIGINAL) return SetImgErrorCode(IMG_NOIMAGE_ERR);
    page.GetOriginalImgInfo(info);
    return REC_OK;
  }
  *info = image->GetInfo();
  info->IsPalette = image->IsPalette();
  info->ExifHandle = ii == II_ORIGINAL ? page.ExifHandle() : nullptr;
  return REC_OK;
}

// The first three numbers give the new x, the next three the new y. Pixels count from 0, hence the
// size less 1. For 100 x 50 and ROT_RIGHT, x' = 49 - y and y' = x, so the top left pixel (0, 0)
// lands at (49, 0), the top right of the turned image. The mirror uses the width before the turn.
TransformMatrix MakeRotateMatrix(SIZE size, IMG_ROTATE turn) {
  const double last_x = size.cx - 1;
  const double last_y = size.cy - 1;
  TransformMatrix matrix = kIdentityMatrix;
  if (WithoutMirror(turn) == ROT_RIGHT) matrix = {0, -1, last_y, 1, 0, 0, 0, 0};
  if (WithoutMirror(turn) == ROT_DOWN) matrix = {-1, 0, last_x, 0, -1, last_y, 0, 0};
  if (WithoutMirror(turn) == ROT_LEFT) matrix = {0, 1, 0, -1, 0, last_x, 0, 0};
  if (!IsMirrored(turn)) return matrix;
  const TransformMatrix mirror = {-1, 0, last_x, 0, 1, 0, 0, 0};
  return ComposeMatrices(matrix.data(), mirror.data());
}

// With a mirrored `second`, two quarters followed by one give 1 - 2, which wraps around as
// unsigned; 2^32 is a multiple of 4, so the remainder is still right: 3 quarters. Two mirrors
// cancel out, so the bit is set only if exactly one of the turns has it.
IMG_ROTATE CombineRotations(IMG_ROTATE first, IMG_ROTATE second) {
  const auto quarters = [](IMG_ROTATE turn) { return static_cast<unsigned>(WithoutMirror(turn) - ROT_NO); };
  // A mirror makes the turns before it run the other way round.
  const unsigned sum = IsMirrored(second) ? quarters(second) - quarters(first) : quarters(second) + quarters(first);
  const unsigned mirror = IsMirrored(first) != IsMirrored(second) ? kRotationMirrorBit : 0;
  return static_cast<IMG_ROTATE>((ROT_NO + sum % 4) | mirror);
}

}  // namespace velmora
