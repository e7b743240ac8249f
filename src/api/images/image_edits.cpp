// The exported calls that edit the pixels of a page's images in place.
#include <velmora/image_editing.h>

#include "api/page_call.h"
#include "image/image.h"
#include "page/images/page_image_edit.h"
#include "preprocess/despeckle/page_despeckle.h"
#include "preprocess/enhance/image_edits.h"
#include "preprocess/enhance/page_colors.h"
#include "preprocess/page_areas.h"
#include "recognition/crop/outer_objects.h"

using namespace velmora;

namespace {

// A null rectangle writes no line, so callers can pass on an optional area without testing it.
void TraceRect(const RECT* rect) {
  if (rect) ApiCall::Detail("\tleft=%i,top=%i,right=%i,bottom=%i", rect->left, rect->top, rect->right, rect->bottom);
}

// The source of a copy or a merge, which the call only reads. A destination without an image is refused before the
// source is looked at.
RECERR WithSource(const CPage& target, HPAGE handle, const FunctionRef<RECERR(CPage&)>& body) {
  if (!target.GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  CPage* source = CPage::CheckHandle(handle);
  // The two refusals can be told apart: a destination without a current image gives
  // IMG_NOIMAGE_ERR, a bad source handle gives PAGE_HANDLE_ERR. Whether the source has an image is
  // left to `body`.
  if (!source) return SetError(PAGE_HANDLE_ERR);
  return body(*source);
}

}  // namespace

RECERR kRecDespeckleImg(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [&](CPage& page) -> RECERR {
    // Has to succeed before the despeckling starts. On failure the reason is fetched from
    // GetImgErrorCode, as the call itself answers only yes or no.
    if (!page.DropImageAfter(II_CURRENT)) return GetImgErrorCode();
    return DespecklePage(hPage);
  });
}

RECERR kRecDespeckleImgArea(int sid, HPAGE hPage, int level, RECT* pROIs, int nROIs, IMAGEINDEX ROIlocation,
                            INTBOOL inverse) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, level=%i, pROIs=%p, nROIs=%i, ROIlocation=%i, inverse=%i"), sid,
                 hPage, level, pROIs, nROIs, ROIlocation, inverse)
      .WithPage(hPage, [&](CPage&) { return Despeckle(hPage, level, pROIs, nROIs, ROIlocation, inverse != 0, II_BW); });
}

RECERR kRecForceDespeckleImgEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, DESPECKLE_METHOD method,
                               int level) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%d, pRect=%p, method= %d, level=%d", sid, hPage, iiImg, pRect, method,
                 level)
      .WithPage(hPage, [&](CPage& page) {
        // Traced first, so the area is on record even if ForceDespeckle refuses the call.
        TraceRect(pRect);
        return ForceDespeckle(page, iiImg, pRect, method, level);
      });
}

RECERR kRecForceDespeckleImg(int sid, HPAGE hPage, const RECT* pRect, DESPECKLE_METHOD method, int level) {
  // Makes no ApiCall of its own; the Ex form traces and checks the call, so doing it here as well
  // would do it twice.
  return kRecForceDespeckleImgEx(sid, hPage, II_CURRENT, pRect, method, level);
}

RECERR kRecImgErosion(int sid, HPAGE hPage, ERO_DIL_TYPE type) {
  return ApiCall(sid, "sid=%i, hPage=%p, type=%d", sid, hPage, type).WithPage(hPage, [&](CPage& page) {
    // The last argument picks the operation: false erodes, true dilates. Both exported calls share
    // ImgMorphology and differ in this flag.
    return ImgMorphology(page, type, false);
  });
}

RECERR kRecImgDilatation(int sid, HPAGE hPage, ERO_DIL_TYPE type) {
  return ApiCall(sid, "sid=%i, hPage=%p, type=%d", sid, hPage, type).WithPage(hPage, [&](CPage& page) {
    return ImgMorphology(page, type, true);
  });
}

RECERR kRecImgAutoEnhance(HPAGE hPage, uint8_t blackPointred, uint8_t whitePointred, uint8_t blackPointgreen,
                          uint8_t whitePointgreen, uint8_t blackPointblue, uint8_t whitePointblue) {
  return ApiCall(KernelCallSite(
                     "hPage=%p, blackPointred=0x%x, whitePointred=0x%x, blackPointgreen=0x%x, whitePointgreen=0x%x, "
                     "blackPointblue=0x%x, whitePointblue=0x%x"),
                 hPage, blackPointred, whitePointred, blackPointgreen, whitePointgreen, blackPointblue, whitePointblue)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPageImageEdit edit;
        RETURN_IF_FAILED(edit.Begin(page, true));
        // The host gives black and white points channel by channel, and they are regrouped into
        // pairs with black first. Red points of 0x10 and 0xF0 arrive as {0x10, 0xF0}; swapping the
        // order inside a pair would exchange the two ends.
        return ImgAutoEnhance(page, {blackPointred, whitePointred}, {blackPointgreen, whitePointgreen},
                              {blackPointblue, whitePointblue});
      });
}

RECERR kRecInvertImgArea(int sid, HPAGE hPage, const RECT* lpRect) {
  return ApiCall(sid, "sid=%i, hPage=%p, lpRect=%p", sid, hPage, lpRect).WithPage(hPage, [&](CPage& page) -> RECERR {
    // Stands before the tracing, so a protected page is refused without any rectangle lines.
    if (page.ImgProtected()) return ApiCall::Unrecorded(IMF_PROTECTED_ERR);
    TraceRect(lpRect);
    // The area once more, as the inversion takes it.
    if (lpRect) {
      ApiCall::Detail("left=%i,top=%i,right=%i,bottom=%i", lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    // Takes the handle rather than the CPage, and gets a null lpRect as it is.
    return ImgInvertArea(hPage, lpRect);
  });
}

RECERR kRecClearImgArea(int sid, HPAGE hPage, const RECT* lpRect) {
  return ApiCall(sid, "sid=%i, hPage=%p, lpRect=%p", sid, hPage, lpRect).WithPage(hPage, [&](CPage&) {
    TraceRect(lpRect);
    return ImgClearArea(hPage, lpRect);
  });
}

RECERR kRecCopyImgArea(int sid, HPAGE hPageDst, const RECT* pRectDst, HPAGE hPageSrc, const RECT* pRectSrc) {
  return ApiCall(sid, {"sid=%i, hPageDst=%p, pRectDst=%p, hPageSrc=%p, pRectSrc=%p", "RecCopyImgArea"}, sid, hPageDst,
                 pRectDst, hPageSrc, pRectSrc)
      .ChecksOnlyThePage()
      .TracesBadPage()
      .WithPage(hPageDst, [&](CPage& target) {
        // The destination rectangle is traced before the source one, in the order of the
        // parameters. A null rectangle leaves no line, so a single line does not tell which of the
        // two it was.
        TraceRect(pRectDst);
        TraceRect(pRectSrc);
        // WithPage has resolved the destination only; the source handle is resolved here. Nothing
        // at this level refuses the same page as both, so CopyImgArea can be given one page twice.
        return WithSource(target, hPageSrc,
                          [&](CPage& source) { return CopyImgArea(target, pRectDst, source, pRectSrc); });
      });
}

RECERR kRecMergeImgArea(int sid, HPAGE hPageDst, const RECT* pRectDst, HPAGE hPageSrc, const RECT* pRectSrc,
                        COLORREF tColor) {
  return ApiCall(sid, {"sid=%i, hPageDst=%p, pRectDst=%p, hPageSrc=%p, pRectSrc=%p, tColor=0x%x", "RecMergeImgArea"},
                 sid, hPageDst, pRectDst, hPageSrc, pRectSrc, tColor)
      .ChecksOnlyThePage()
      .TracesBadPage()
      .WithPage(hPageDst, [&](CPage& target) {
        TraceRect(pRectDst);
        TraceRect(pRectSrc);
        // Follows the same path as the copy, with tColor handed on unchanged to MergeImgArea.
        return WithSource(target, hPageSrc,
                          [&](CPage& source) { return MergeImgArea(target, pRectDst, source, pRectSrc, tColor); });
      });
}

RECERR kRecEraseOuterObjects(int sid, HPAGE hPage, const RECT* pRect) {
  return ApiCall(sid, "sid=%i, hPage=%p, pRect=%p", sid, hPage, pRect).WithPage(hPage, [&](CPage& page) {
    // The page is passed on with pRect unread, so the meaning of a null area is settled by
    // EraseOuterObjects.
    return EraseOuterObjects(page, pRect);
  });
}
