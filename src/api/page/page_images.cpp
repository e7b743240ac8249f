// The exported calls that make, describe, copy and free pages.
#include <velmora/page_images.h>

#include "api/page_call.h"
#include "page/images/new_page.h"
#include "page/images/page_geometry.h"
#include "support/settings/tree.h"

using namespace velmora;

namespace {

bool IsImageFlag(IMG_FLAGS flag) { return flag == IMG_FLAGS_CAMERAIMAGE || flag == IMG_FLAGS_CANDESPECKLE; }

CPage* TryToCopy(const CPage& page) {
  try {
    return new CPage(&page, false);
  } catch (...) {
    ApiCall::Complain("kRecDuplicateImg exception");
    return nullptr;
  }
}

}  // namespace

RECERR kRecCreateImg(int sid, int sizeX, int sizeY, int dpiX, int dpiY, int BitsPerPixel, HPAGE* phPage) {
  if (phPage) *phPage = nullptr;
  return ApiCall(sid, "sid=%i, sizeX=%i, sizeY=%i, dpiX=%i, dpiY=%i, BitsPerPixel=%i, phPage=%p", sid, sizeX, sizeY,
                 dpiX, dpiY, BitsPerPixel, phPage)
      .NeedsLibrary()
      .Needs(phPage, "phPage")
      .Run([&]() -> RECERR {
        std::unique_ptr<CPage> page;
        RETURN_IF_FAILED(ImgNewPage({sizeX, sizeY}, {dpiX, dpiY}, static_cast<uint16_t>(BitsPerPixel), &page));
        *phPage = page.release();
        ApiCall::Detail("hPage=%p", *phPage);
        return REC_OK;
      });
}

RECERR kRecDuplicateImg(int sid, HPAGE hPage, HPAGE* phPageOut) {
  if (phPageOut) *phPageOut = nullptr;
  return ApiCall(sid, "sid=%i, hPage=%p, phPageOut=%p", sid, hPage, phPageOut)
      .Needs(phPageOut, "phPageOut")
      .ChecksOnlyThePage()
      .WithPage(hPage, [&](const CPage& page) -> RECERR {
        *phPageOut = TryToCopy(page);
        if (!*phPageOut) return SetError(MEM_NOMEMORY_ERR);
        ApiCall::Detail("hPageOut=%p", *phPageOut);
        return REC_OK;
      });
}

RECERR kRecFreeImg(HPAGE hPage) {
  return ApiCall("hPage=%p", hPage).Run([&]() -> RECERR {
    CPageRef page(hPage, PageType::kAnyPage);
    if (!page) return ApiCall::WithoutReturnLine(SetError(PAGE_HANDLE_ERR));  // as every call on a page answers it
    const RECERR closed = page->IsOpened() ? page->CloseFile(false) : REC_OK;
    const RECERR deleted = page.DeletePage();
    return Failed(closed) ? closed : deleted;
  });
}

RECERR kRecDropImg(HPAGE hPage, IMAGEINDEX iiImg) {
  ApiCall call("hPage=%p, iiImg=%d", hPage, iiImg);
  // No page, or the current image, which cannot be dropped, is answered before anything else and not recorded.
  if (!hPage || iiImg == II_CURRENT) return call.Run([] { return ApiCall::Unrecorded(API_PARAMETER_ERR); });
  return call.WithPage(hPage, [&](CPage& page) -> RECERR {
    // The data stream goes with the original, and may be all that the current image has.
    if (iiImg == II_ORIGINAL && page.GetDataStreamInfo(false) == DataStreamInfo::kNotDecoded) {
      RETURN_IF_FAILED(page.DecompressDataStream());
    }
    return page.DropImage(iiImg) ? REC_OK : LastError();
  });
}

RECERR kRecGetImgInfo(int sid, HPAGE hPage, IMAGEINDEX iiImg, IMG_INFO* pImgInfo) {
  if (pImgInfo) *pImgInfo = {};
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%d, pImgInfo=%p", sid, hPage, iiImg, pImgInfo)
      .ChecksOnlyThePage()
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        if (iiImg != II_ORIGINAL && !page.CreateImage(iiImg)) return SetError(IMG_NOIMAGE_ERR);
        RETURN_IF_FAILED(ImgGetInfo(page, iiImg, pImgInfo));
        const IMG_INFO info = *pImgInfo;
        ApiCall::Detail("Size={%i,%i}, DPI={%i,%i}, BytesPerLine=%i, BitsPerPixel=%i", +info.Size.cx, +info.Size.cy,
                        +info.DPI.cx, +info.DPI.cy, +info.BytesPerLine, +info.BitsPerPixel);
        return REC_OK;
      });
}

RECERR kRecGetImgFlags(HPAGE hPage, IMG_FLAGS Flag, INTBOOL* bValue) {
  return ApiCall("hPage=%p, Flag=%i, bValue=%p", hPage, Flag, bValue).WithPage(hPage, [&](const CPage& page) -> RECERR {
    if (!IsImageFlag(Flag) || !bValue) return SetError(API_PARAMETER_ERR);
    *bValue = Flag == IMG_FLAGS_CAMERAIMAGE ? page.Has(PageFlag::kCameraImage)
                                            : static_cast<INTBOOL>(page.GetPreprocFlags(Preproc::kDefaultResolution));
    return REC_OK;
  });
}

RECERR kRecSetImgFlags(HPAGE hPage, IMG_FLAGS Flag, INTBOOL bValue) {
  return ApiCall("hPage=%p, Flag=%i, bValue=%i", hPage, Flag, bValue).WithPage(hPage, [&](CPage& page) -> RECERR {
    if (!IsImageFlag(Flag)) return SetError(API_PARAMETER_ERR);
    if (Flag == IMG_FLAGS_CAMERAIMAGE) {
      page.SetPageFlag(PageFlag::kCameraImage, bValue != 0);
    } else {
      page.SetPreprocFlags(Preproc::kDefaultResolution, bValue ? Preproc::kAll : 0u);
    }
    return REC_OK;
  });
}

RECERR kRecGetImgMetaData(HPAGE hPage, HSETTING* phMetaData) {
  if (phMetaData) *phMetaData = nullptr;
  return ApiCall("hPage=%p, phMetaData=%p", hPage, phMetaData)
      .Needs(phMetaData, "phMetaData")
      .WithLockedPage(hPage, [&](const CPage& page) {
        const HSETTING handle = page.ExifHandle();
        const CStsTreeNode* root = handle ? CStsTreeNode::CheckHandle(handle) : nullptr;
        if (root && root->EnumerateChildNodes(nullptr, false)) *phMetaData = handle;
      });
}

RECERR kRecDecompressImgDataStream(int sid, HPAGE hPage) {
  return ApiCall(sid, "hPage=%p", hPage).ChecksOnlyThePage().WithPage(hPage, [](CPage& page) {
    return page.DecompressDataStream();
  });
}

RECERR kRecFreeImgDataStream(int sid, HPAGE hPage) {
  return ApiCall(sid, "hPage=%p", hPage).ChecksOnlyThePage().WithPage(hPage, [](CPage& page) {
    const RECERR decoded = page.DecompressDataStream();
    if (!Failed(decoded)) RETURN_IF_FAILED(page.DeleteDataStream());
    return decoded;
  });
}
