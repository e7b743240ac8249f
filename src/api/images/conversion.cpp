// The exported calls that change the depth or the palette of page images.
#include <velmora/image_conversion.h>

#include <cstdlib>

#include "api/page_call.h"
#include "core/settings/keys/image.h"
#include "page/images/page_pixels.h"
#include "preprocess/conversion.h"
#include "preprocess/page_images.h"
#include "support/settings/collection.h"

using namespace velmora;

namespace {

// Turns the yes or no of CreateImage into a code. Callers run it before they read the image, so a
// missing one ends the call with IMG_NOIMAGE_ERR.
RECERR MakeImage(CPage& page, IMAGEINDEX ii) { return page.CreateImage(ii) ? REC_OK : SetError(IMG_NOIMAGE_ERR); }

// Hands out whatever page `copy` makes, even with a failure.
RECERR CopyToNewPage(CPage& page, IMAGEINDEX ii, const RECT* rect, HPAGE* handle,
                     FunctionRef<RECERR(std::unique_ptr<CPage>*)> copy) {
  // Traced ahead of the checks, so the rectangle also shows up for a call that is refused below.
  if (rect) ApiCall::Detail("\tleft=%i,top=%i,right=%i,bottom=%i", rect->left, rect->top, rect->right, rect->bottom);
  // Comes before MakeImage, so a protected page is turned away without an image being created for
  // it.
  if (page.ImgProtected()) return ApiCall::Unrecorded(IMF_PROTECTED_ERR);
  RETURN_IF_FAILED(MakeImage(page, ii));
  std::unique_ptr<CPage> made;
  // The page is owned by `made` until it is released into the handle. From then on it belongs to
  // the host, also when the code reports a failure; the handle is null if `copy` made no page.
  const RECERR code = copy(&made);
  *handle = made.release();
  if (!Failed(code)) ApiCall::Detail("hPageOut=%p", *handle);
  return code;
}

}  // namespace

RECERR kRecConvertImg2BW(int sid, HPAGE hPageIn, IMG_CONVERSION Conversion, int Brightness, int Threshold,
                         IMG_RESENH resolenh, HPAGE* phPageOut) {
  // Cleared before anything is checked, so a refused call leaves null rather than an old handle. A
  // null phPageOut is skipped here and refused by RequirePointers later.
  if (phPageOut) *phPageOut = nullptr;
  const auto convert = [&](std::unique_ptr<CPage>* made, const CImage& current) -> RECERR {
    const TemporaryCollection collection;
    // Drops the sign of the setting while the temporary collection is alive, before the conversion
    // runs: -1 becomes 1, while 0 and positive values stay as they are.
    sts_ImgBinarizationUseGBRbin = std::abs(sts_ImgBinarizationUseGBRbin);
    made->reset(new CPage);
    if (!*made) return SetError(MEM_NOMEMORY_ERR);
    ImagePtr image;
    // An image that already has one bit per pixel is copied as it is, so Conversion, Brightness,
    // Threshold and resolenh have no effect on it.
    if (current.GetBitsPerPixel() == 1) {
      image = current.Copy();
    } else {
      RETURN_IF_FAILED(ImgConvert2BW(&current, Conversion, Brightness, Threshold, resolenh, &image));
    }
    // The result becomes the original image of the new page, although it was taken from the
    // current image of the source. With no image, Attach is not reached and ImgResult gets false.
    return ImgResult(image && (*made)->Attach(II_ORIGINAL, std::move(image)));
  };
  return ApiCall(sid, "sid=%i, hPageIn=%p, Conversion=%i, Brightness=%i, Threshold=%i, resolenh=%i, phPageOut=%p);",
                 sid, hPageIn, Conversion, Brightness, Threshold, resolenh, phPageOut)
      .WithPage(hPageIn, [&](CPage& page) {
        RequirePointers(phPageOut);
        // GetImage is dereferenced inside the lambda, which CopyToNewPage runs after MakeImage has
        // succeeded for the same II_CURRENT.
        return CopyToNewPage(page, II_CURRENT, nullptr, phPageOut,
                             [&](std::unique_ptr<CPage>* made) { return convert(made, *page.GetImage(II_CURRENT)); });
      });
}

RECERR kRecConvertImg(HPAGE hPage, int BitsPerPixel, int flags) {
  // No page is handed out here, unlike in the two transform calls: ImgConvertDepth works on the
  // host's own page.
  return ApiCall(KernelCallSite("hPage=%p, BitsPerPixel=%d, flags=%d"), hPage, BitsPerPixel, flags)
      .WithPage(hPage, [&](CPage& page) { return ImgConvertDepth(page, BitsPerPixel, flags); });
}

RECERR kRecTransformImg(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                        int BitsPerPixel, HPAGE* phPageOut) {
  if (phPageOut) *phPageOut = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pSrcRect=%p, pDstSize=%p, BitsPerPixel=%i, phPageOut=%p", sid, hPage,
                 iiImg, pSrcRect, pDstSize, BitsPerPixel, phPageOut)
      .WithPage(hPage, [&](CPage& page) {
        RequirePointers(phPageOut);
        // CopyToNewPage uses pSrcRect for the trace alone; the cut and the scaling are left to
        // ImgTransformFromPage.
        return CopyToNewPage(page, iiImg, pSrcRect, phPageOut, [&](std::unique_ptr<CPage>* made) {
          return ImgTransformFromPage(hPage, iiImg, pSrcRect, pDstSize, BitsPerPixel, made);
        });
      });
}

RECERR kRecTransformImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                               HPAGE* phPageOut) {
  if (phPageOut) *phPageOut = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pSrcRect=%p, pDstSize=%p, phPageOut=%p", sid, hPage, iiImg, pSrcRect,
                 pDstSize, phPageOut)
      .WithPage(hPage, [&](CPage& page) {
        RequirePointers(phPageOut);
        return CopyToNewPage(page, iiImg, pSrcRect, phPageOut, [&](std::unique_ptr<CPage>* made) {
          return ImgTransformPaletteFromPage(hPage, iiImg, pSrcRect, pDstSize, made);
        });
      });
}

RECERR kRecIsImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL* pbPal) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pbPal=%p", sid, hPage, iiImg, pbPal)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(pbPal);
        RETURN_IF_FAILED(MakeImage(page, iiImg));
        RETURN_IF_FAILED(ImgIsPalette(hPage, iiImg, pbPal));
        ApiCall::Detail("bPal=%i", *pbPal);
        return REC_OK;
      });
}

RECERR kRecGetImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, uint8_t* pPal) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, pPal=%p", sid, hPage, iiImg, pPal)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        RequirePointers(pPal);
        RETURN_IF_FAILED(MakeImage(page, iiImg));
        // The call takes no buffer length, so the host has to supply room for the whole palette.
        return ImgGetPalette(hPage, iiImg, pPal);
      });
}

RECERR kRecSetImgPalette(HPAGE hPage, const uint8_t* pPal) {
  return ApiCall("hPage=%p, iiImg=%i, pPal=%p", hPage, II_CURRENT, pPal).WithPage(hPage, [&](CPage& page) -> RECERR {
    RETURN_IF_FAILED(ImgSetPalette(hPage, II_CURRENT, pPal));
    // Runs once the new palette is set; a failed ImgSetPalette returns earlier and leaves these
    // images alone. An entry that is the same image as the current one is kept, since dropping it
    // would hit the image just changed. II_ORIGINAL is not in the list and stays.
    for (const IMAGEINDEX ii : {II_BW, II_OCR, II_THUMBNAIL, II_OUTPUT, II_EXTRA}) {
      if (page.GetImage(ii) != page.GetImage(II_CURRENT)) page.DropImage(ii);
    }
    return REC_OK;
  });
}
