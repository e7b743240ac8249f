// The exported calls for a bitmap that stays in the host's memory.
#include <velmora/page_images.h>

#include "api/page/bitmap_dump.h"
#include "core/api_call.h"
#include "image/image.h"
#include "support/settings/collection.h"

using namespace velmora;

namespace {

struct HostBitmap {
  uint8_t* pixels = nullptr;
  IMG_INFO info{};
};

constinit SessionSlot<HostBitmap, OnCopy::kInherit> host_bitmap;

}  // namespace

RECERR kRecCheckImgMemory(const uint8_t* lpBitmap, const IMG_INFO* lpImg, bool aligned) {
  if (!lpBitmap || !lpImg) return API_PARAMETER_ERR;
  const IMG_INFO info = *lpImg;
  if (info.Size.cx < 1 || info.Size.cy < 1 || info.DPI.cx < 1 || info.DPI.cy < 1) return API_PARAMETER_ERR;
  if (!IsStandardDepth(info.BitsPerPixel)) return IMG_BITSPERPIXEL_ERR;
  if (info.BytesPerLine < PackedBytes(info.Size.cx, info.BitsPerPixel)) {
    LogError(LogModule::kApi, "BytesPerLine is not valid");
    return API_PARAMETER_ERR;
  }
  if (aligned && (reinterpret_cast<uintptr_t>(lpBitmap) | info.BytesPerLine) % PAD_128BITBOUNDARY != 0) {
    return API_PARAMETER_ERR;
  }
  DumpBitmapToLog(lpBitmap, info);
  return REC_OK;
}

RECERR kRecSetImgMemory(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg) {
  return ApiCall(sid, "sid=%i, lpBitmap=%p, lpImg=%p", sid, lpBitmap, lpImg).NeedsCollection().Run([&]() -> RECERR {
    RETURN_IF_FAILED(kRecCheckImgMemory(lpBitmap, lpImg, false));
    host_bitmap.Current() = {lpBitmap, *lpImg};
    return REC_OK;
  });
}

RECERR kRecGetImgMemory(int sid, uint8_t** lplpBitmap) {
  return ApiCall(sid, "sid=%i, lplpBitmap=%p", sid, lplpBitmap).NeedsCollection().Needs(lplpBitmap).Run([&] {
    *lplpBitmap = host_bitmap.Current().pixels;
    ApiCall::Detail("lpBitmap=%p", static_cast<void*>(*lplpBitmap));
  });
}

RECERR kRecGetImgMemory2(int sid, uint8_t** ppBitmap, IMG_INFO* pImg) {
  return ApiCall(sid, {"sid=%i, ppBitmap=%p, pImg=%p", "kRecGetImgMemory"}, sid, ppBitmap, pImg)
      .NeedsCollection()
      .Needs(ppBitmap && pImg)
      .Run([&] {
        const auto [pixels, info] = host_bitmap.Current();
        *ppBitmap = pixels;
        *pImg = info;
        ApiCall::Detail("pBitmap=%p, BitsPerPixel=%i, BytesPerLine=%i, DPI={%i,%i}, Size={%i,%i}",
                        static_cast<void*>(pixels), +info.BitsPerPixel, +info.BytesPerLine, +info.DPI.cx, +info.DPI.cy,
                        +info.Size.cx, +info.Size.cy);
      });
}
