/*
 * Moves rectangles of pixels between an image and raw memory of the host. The reading functions
 * first build a separate image in the wanted layout, by a plain copy, a conversion or a rotation,
 * and then end in one shared step that detaches the pixel buffer and describes it in an IMG_INFO.
 * ImgPutArea goes the other way: it wraps the host's bitmap in a temporary image, from which the
 * target copies and scales. Where no layout is passed, the settings are read at the time of the
 * call, so a host must not change them between getting pixels and putting them back.
 */
#include "image/convert/host_areas.h"

#include <algorithm>

#include "geometry/rect.h"
#include "image/image_settings.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

PixelLayout LayoutOfSettings() { return {ImgGetLineOrder(), ImgGetRGBOrder(), ImgGetLinePadding()}; }

// The channel order is tested as a range, so the enumerators from COLOR_RGB to COLOR_ARGB must
// stay consecutive.
bool IsHostLayout(const PixelLayout& layout) {
  return (layout.line_order == TOP_DOWN || layout.line_order == BOTTOM_UP) && layout.rgb_order >= COLOR_RGB &&
         layout.rgb_order <= COLOR_ARGB &&
         (layout.padding == PAD_BYTEBOUNDARY || layout.padding == PAD_WORDBOUNDARY ||
          layout.padding == PAD_DWORDBOUNDARY);
}

RECERR HandOut(CImage& image, IMG_INFO* info, uint8_t** bits) {
  // Tested before Detach: after a bad call the image still owns its pixels, and no buffer is left
  // without an owner.
  if (!info || !bits) return SetImgErrorCode(API_PARAMETER_ERR);
  tagIMAGE detached;
  if (!image.Detach(detached)) return GetImgErrorCode();
  *info = image.GetInfo();
  *bits = detached.pixels;
  return REC_OK;
}

RECERR CopyOut(const CImage* image, const RECT* rect, const SIZE* size, IMG_STRETCHMODE mode, const PixelLayout& layout,
               IMG_INFO* info, uint8_t** bits) {
  CImage area;
  layout.ApplyTo(area);
  return area.GetImageArea(image, rect, size, mode) ? HandOut(area, info, bits) : GetImgErrorCode();
}

// Works in steps of four bytes, so the image must be 32 bits deep. The bytes 10 20 30 255 become
// 255 30 20 10.
void ReversePixelBytes(CImage& image) {
  const ImageWriteLock writing(image);
  ParallelFor(image.Height(), ThreadsForArea(image.Width(), image.Height()), [&](int y) {
    uint8_t* pixel = image.Row(y);
    for (int x = 0; x < image.Width(); ++x, pixel += 4) std::reverse(pixel, pixel + 4);
  });
}

}  // namespace

RECERR ImgGetArea(const CImage* image, const RECT* rect, const SIZE* size, IMG_INFO* info, uint8_t** bits) {
  return CopyOut(image, rect, size, ImgGetStretchMode(), LayoutOfSettings(), info, bits);
}

RECERR ImgGetAreaEx(const CImage* image, const RECT* rect, const SIZE* size, IMG_STRETCHMODE mode,
                    const PixelLayout& layout, bool convert, IMG_INFO* info, uint8_t** bits) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (mode < STRETCH_DELETE || mode > STRETCH_AVG || !IsHostLayout(layout)) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!convert) return CopyOut(image, rect, size, mode, layout, info, bits);

  ImagePtr area;
  RETURN_IF_FAILED(ImgTransform(image, rect, size, layout.rgb_order >= COLOR_BGRA ? 32 : 24, &area, layout));
  if (layout.rgb_order == COLOR_ARGB) ReversePixelBytes(*area);
  return HandOut(*area, info, bits);
}

RECERR ImgRotateArea(const CImage* image, const RECT* rect, IMG_ROTATE rotation, IMG_INFO* info, uint8_t** bits) {
  CImage area;
  LayoutOfSettings().ApplyTo(area);
  return area.RotateImageArea(image, rect, rotation) ? HandOut(area, info, bits) : GetImgErrorCode();
}

RECERR ImgPutArea(const IMG_INFO* info, const uint8_t* bits, CImage* image, int x, int y, const SIZE* size) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (!info || !bits) return SetImgErrorCode(API_PARAMETER_ERR);
  const SIZE own_size = info->Size;
  const SIZE target = size ? *size : own_size;
  if (target.cx < 1 || target.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  // Keeps the right and lower edges within an int. With x = 2147483600 and a width of 100 the
  // limit is 2147483547, so the call is refused. The subtraction cannot overflow, as the target is
  // at least 1 by 1.
  if (x > INT32_MAX - target.cx || y > INT32_MAX - target.cy) return SetImgErrorCode(IMG_RECT_ERR);

  CImage host;
  if (!host.Attach(tagIMAGE{.pixels = const_cast<uint8_t*>(bits),
                            .size = own_size,
                            .bytes_per_line = info->BytesPerLine,
                            .resolution = info->DPI,
                            .bits_per_pixel = info->BitsPerPixel})) {
    return GetImgErrorCode();
  }
  // 32-bit pixels are handed out blue first whatever the setting, and so they come back.
  host.SetFormat(ImgGetLineOrder(), info->BitsPerPixel == 32 ? COLOR_BGR : ImgGetRGBOrder());
  const RECT rect = RectOfSize(target, {x, y});
  return ImgResult(image->nsW32_CopyRect(&rect, &host, nullptr));
}

}  // namespace velmora
