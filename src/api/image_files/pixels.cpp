// The exported calls that move pixels between a page and the host: by areas, by lines and in place.
#include <velmora/image_pixels.h>

#include <optional>
#include <utility>

#include "api/image_files/file_call.h"
#include "core/library_state.h"
#include "core/tools/live_handles.h"
#include "image/convert/host_areas.h"
#include "imagefile/line_streams.h"
#include "page/images/page_image_edit.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

using namespace velmora;

namespace {

// The page is held while it is read, so that the host may free it first.
struct PageReading {
  explicit PageReading(HPAGE handle) : page(handle) {}
  CPageRef page;
  std::unique_ptr<TurnedLineReader> reader;
};

struct LineStreams {
  std::unique_ptr<PageReading> reading;
  std::optional<ImageWriter> writer;
};
constinit SessionSlot<LineStreams> line_streams;

void TraceRect(const RECT* rect) {
  if (rect) ApiCall::Detail("\tleft=%i,top=%i,right=%i,bottom=%i", rect->left, rect->top, rect->right, rect->bottom);
}

RECERR TraceBitmap(RECERR result, uint8_t** bitmap) {
  if (result == REC_OK && bitmap) ApiCall::Detail("lpBitmap=%p", static_cast<void*>(*bitmap));
  return result;
}

CImage& ExistingImage(const CPage& page, IMAGEINDEX ii) {
  CImage* image = page.GetImage(ii);
  if (!image) ThrowError(SetImgErrorCode(IMG_NOIMAGE_ERR));
  return *image;
}

void RenewDerivedImages(CPage& page) {
  for (const IMAGEINDEX ii : {II_BW, II_THUMBNAIL, II_OUTPUT}) {
    if (!page.GetImage(ii)) continue;
    page.DropImage(ii);
    if (ii != II_OUTPUT) page.CreateImage(ii);
  }
}

// The calls for one line come too often for a frame.
template <class Body>
RECERR LineCall(int sid, const uint8_t* line, Body&& body) try {
  LineStreams* streams = line_streams.In(sid);
  if (!streams) return API_COLLECTION_ERR;  // answered, as every call answers an id that names no collection
  return line ? body(*streams) : SetError(MEM_NULLPTR_ERR);
} catch (...) {
  return CodeOfCurrentException();
}

}  // namespace

RECERR kRecGetImgArea(int sid, HPAGE hPage, IMAGEINDEX iiImgIn, const RECT* pSrcRect, const SIZE* pDstSize,
                      IMG_INFO* lpImg, uint8_t** lplpBitmap) {
  // A failed copy hands out no bitmap, so that a host that frees what it got frees nothing.
  if (lplpBitmap) *lplpBitmap = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, iiImgIn=%i, pSrcRect=%p, pDstSize=%p, lpImg=%p, lplpBitmap=%p", sid, hPage,
                 iiImgIn, pSrcRect, pDstSize, lpImg, lplpBitmap)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        TraceRect(pSrcRect);
        ImageToExport(page, iiImgIn);
        const CImage* image = page.LockAndGetImage(iiImgIn, false);
        if (!image) return IMG_NOIMAGE_ERR;
        const ScopeExit unlock([&] { image->UnlockBitmapFor(); });
        return TraceBitmap(ImgGetArea(image, pSrcRect, pDstSize, lpImg, lplpBitmap), lplpBitmap);
      });
}

RECERR kRecGetImgAreaEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                        IMG_STRETCHMODE stretchMode, IMG_LINEORDER lineOrder, IMG_RGBORDER rgbOrder, INTBOOL bConvert,
                        IMG_PADDING padding, IMG_INFO* pImg, uint8_t** ppBitmap) {
  if (ppBitmap) *ppBitmap = nullptr;
  return ApiCall(sid, KernelCallSite("hPage=%p, iiImg=%d"), hPage, iiImg).WithPage(hPage, [&](CPage& page) -> RECERR {
    TraceRect(pSrcRect);
    const CImage& image = ExistingImage(page, iiImg);
    if (page.ImgProtected()) return IMF_PROTECTED_ERR;
    return ImgGetAreaEx(&image, pSrcRect, pDstSize, stretchMode, {lineOrder, rgbOrder, padding}, bConvert, pImg,
                        ppBitmap);
  });
}

RECERR kRecRotateImgArea(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, IMG_ROTATE Rotation,
                         IMG_INFO* lpImg, uint8_t** lplpBitmap) {
  if (lplpBitmap) *lplpBitmap = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pSrcRect=%p, Rotation=%i, lpImg=%p, lplpBitmap=%p", sid, hPage,
                 iiImg, pSrcRect, Rotation, lpImg, lplpBitmap)
      .WithPage(hPage, [&](CPage& page) {
        RefuseProtected(page);
        TraceRect(pSrcRect);
        return TraceBitmap(ImgRotateArea(&ImageToExport(page, iiImg), pSrcRect, Rotation, lpImg, lplpBitmap),
                           lplpBitmap);
      });
}

RECERR kRecPutImgArea(int sid, const IMG_INFO* lpImg, const uint8_t* lpBitmap, HPAGE hPage, int xDst, int yDst,
                      const SIZE* pDstSize) {
  // The call is traced once it has an image to write into; a collection that does not exist is refused first.
  if (SessionValid(sid)) {
    if (!LibraryStarted()) return API_NOTINIT_ERR;
    const CPageRef page(hPage);
    if (!page) return SetError(PAGE_HANDLE_ERR);
    if (!page->GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  }
  return ApiCall(sid, "sid=%i, lpImg=%p, lpBitmap=%p, hPage=%p, iiImg=%i, xDst=%i, yDst=%i, pDstSize=%p", sid, lpImg,
                 lpBitmap, hPage, II_CURRENT, xDst, yDst, pDstSize)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        ExistingImage(page, II_CURRENT);
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        RETURN_IF_FAILED(ImgPutArea(lpImg, lpBitmap, page.GetImage(II_CURRENT), xDst, yDst, pDstSize));
        RenewDerivedImages(page);
        return REC_OK;
      });
}

RECERR kRecStartReadImg(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, IMG_ROTATE ImgRotation,
                        uint16_t* pBytes) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pRect=%p, ImgRotation=%i, pBytes=%p", sid, hPage, iiImg, pRect,
                 ImgRotation, pBytes)
      .NeedsCollection()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        TraceRect(pRect);
        // An image that may not be read leaves the reader that is open as it was.
        CImage& image = ImageToExport(page, iiImg);
        line_streams.Current().reading.reset();
        auto reading = std::make_unique<PageReading>(hPage);
        RETURN_IF_FAILED(ImgStartRead(&image, pRect, ImgRotation, &reading->reader));
        if (reading->reader->LineBytes() > UINT16_MAX) return API_PARAMETER_ERR;
        if (pBytes) *pBytes = static_cast<uint16_t>(reading->reader->LineBytes());
        line_streams.Current().reading = std::move(reading);
        return REC_OK;
      });
}

RECERR kRecReadImg(int sid, uint8_t* pLine) {
  return LineCall(sid, pLine, [&](LineStreams& streams) {
    return streams.reading ? ImgLineRead(*streams.reading->reader, pLine) : SetError(MEM_NULLPTR_ERR);
  });
}

RECERR kRecStopReadImg(int sid) {
  return ApiCall(sid, "sid=%i", sid).NeedsCollection().Run([] {
    return std::exchange(line_streams.Current().reading, nullptr) ? REC_OK : MEM_NULLPTR_ERR;
  });
}

RECERR kRecStartWriteImg(int sid, const IMG_INFO* pImg) {
  // A page is built only in a depth that pages have; another would make one that nothing else can read or save.
  return ApiCall(sid, "sid=%i, pImg=%p", sid, pImg)
      .NeedsCollection()
      .Needs(pImg, "", MEM_NULLPTR_ERR)
      .Needs(!pImg || IsStandardDepth(pImg->BitsPerPixel), "", IMG_BITSPERPIXEL_ERR)
      .Run([&] {
        std::optional<ImageWriter>& writer = line_streams.Current().writer;
        const RECERR result = ImgStartWrite(*pImg, &writer.emplace());
        if (result != REC_OK) writer.reset();
        return result;
      });
}

RECERR kRecWriteImg(int sid, const uint8_t* pLine) {
  return LineCall(sid, pLine, [&](LineStreams& streams) {
    return streams.writer ? ImgLineWrite(*streams.writer, pLine) : SetError(MEM_NULLPTR_ERR);
  });
}

RECERR kRecStopWriteImg(int sid, HPAGE* phPage) {
  return ApiCall(sid, "sid=%i, phPage=%p", sid, phPage)
      .NeedsCollection()
      .NeedsQuietly(phPage, "", API_COLLECTION_ERR)
      .Run([&] {
        std::optional<ImageWriter> writer = std::exchange(line_streams.Current().writer, std::nullopt);
        std::unique_ptr<CPage> page;
        const RECERR result = writer ? ImgStopWrite(std::move(*writer), &page) : MEM_NULLPTR_ERR;
        *phPage = page.release();
        ApiCall::Detail("hPage=%p", *phPage);
        return result;
      });
}

RECERR kRecStartWriteImgEx(int sid, const IMG_INFO* pImg, int flags, const uint8_t* pPalette, void** phWriter) {
  return ApiCall(sid, "sid=%i, pImg=%p, flags=%i", sid, pImg, flags).Needs(pImg && phWriter).Run([&] {
    LineConvPtr converter;
    const RECERR result = ImgStartConvOfHostLines(*pImg, flags, pPalette, &converter);
    *phWriter = converter.release();
    return result;
  });
}

RECERR kRecWriteImgEx(void* hWriter, const uint8_t* pLine) try {
  return pLine ? LineConv(LiveHandles<CLineConv>::Find(hWriter), pLine) : SetError(MEM_NULLPTR_ERR);
} catch (...) {
  return CodeOfCurrentException();
}

RECERR kRecStopWriteImgEx(void* hWriter, HPAGE* phPage) {
  // A handle that is no live converter is refused by the stop, as a null one is.
  LineConvPtr converter(LiveHandles<CLineConv>::Find(hWriter));
  return ApiCall("hWriter=%p, phPage=%p", hWriter, phPage).Needs(phPage).Run([&] {
    ImagePtr image;
    std::unique_ptr<CPage> page;
    *phPage = nullptr;
    RECERR result = ImgStopConv(std::move(converter), &image);
    if (image) result = PageOfImage(std::move(image), &page);
    *phPage = page.release();
    return result;
  });
}

RECERR kRecLockBitmap(HPAGE hPage, IMAGEINDEX iiImg, INTBOOL forWrite, IMG_INFO* pImg, uint8_t** ppBitmap) {
  if (ppBitmap) *ppBitmap = nullptr;
  return ApiCall(KernelCallSite("hPage=%p, iiImg=%d, forWrite=%d, pImg=%p, ppBitmap=%p"), hPage, iiImg, forWrite, pImg,
                 ppBitmap)
      .Needs(ppBitmap)
      .WithPage(hPage, [&](CPage& page) {
        const CImage& image = ExistingImage(page, iiImg);
        const RECERR result = ImgResult(image.LockBitmapFor(forWrite));
        if (result == REC_OK) *ppBitmap = image.GetBitmap();
        if (pImg) *pImg = image.GetInfo();
        return result;
      });
}

RECERR kRecUnlockBitmap(HPAGE hPage, IMAGEINDEX iiImg) {
  return ApiCall(KernelCallSite("hPage=%p, iiImg=%d"), hPage, iiImg).WithPage(hPage, [&](CPage& page) {
    ExistingImage(page, iiImg).UnlockBitmapFor();
  });
}
