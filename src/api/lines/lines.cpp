#include <velmora/lines.h>

#include "api/page_call.h"
#include "engine/line_removal.h"
#include "image/image_rows.h"
#include "page/coordinates/line_geometry.h"
#include "page/images/page_image_edit.h"
#include "support/memory.h"

using namespace velmora;

namespace {

RECERR RemoveAndKeepLines(CPage& page, CImage& image, const RECT& area) {
  std::vector<RLINE> lines;
  const RECERR result = ZeltoLineRemoval(image, area, 0, {}, lines);
  if (Failed(result)) return result;
  page.DeleteLine(-1);
  for (const RLINE& line : lines) {
    if (!page.InsertLine(-1, line)) return LastError();
  }
  return result;
}

// A black-and-white image of the page's own, and the area on it. A refusal is answered and leaves the thread's record
// as it was; only a failed removal is put on record.
RECERR PrepareBlackAndWhite(CPage& page, const RECT* rect, RECT* area) {
  const SavedError unchanged;
  if (!page.CreateImage(II_BW) || !page.SeparateImage(II_BW)) return LastError();
  return page.GetImage(II_BW)->GetValidRect(rect, area) ? REC_OK : GetImgErrorCode();
}

RECERR RemoveLinesFromCurrentImage(CPage& page, const RECT* rect) {
  const CImage* image = page.CreateImage(II_CURRENT);
  if (!image) return LastError();
  RECT area;
  if (!RequireDepth(*image, {1}) || !image->GetValidRect(rect, &area)) return GetImgErrorCode();
  if (!page.DropImageAfter(II_CURRENT)) return LastError();
  if (page.GetImage(II_BGLAYER)) page.DropImage(II_BGLAYER);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  return RemoveAndKeepLines(page, *page.GetImage(II_CURRENT), area);
}

}  // namespace

RECERR kRecLineRemoval(int sid, HPAGE hPage, const RECT* pRect) {
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, pRect=%p"), sid, hPage, pRect)
      .WithLockedPage(hPage, [&](CPage& page) {
        RECT area;
        if (const RECERR refused = PrepareBlackAndWhite(page, pRect, &area); Failed(refused)) {
          return ApiCall::Unrecorded(refused);
        }
        return RemoveAndKeepLines(page, *page.GetImage(II_BW), area);
      });
}

RECERR kRecRemoveLines(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect) {
  if (iiImg == II_BW) return kRecLineRemoval(sid, hPage, pRect);
  return ApiCall(sid, KernelCallSite("sid=%i, hPage=%p, iiImg=%i, pRect=%p"), sid, hPage, iiImg, pRect)
      .WithLockedPage(hPage, [&](CPage& page) {
        return iiImg == II_CURRENT ? RemoveLinesFromCurrentImage(page, pRect) : SetError(API_PARAMETER_ERR, "iiImg");
      });
}

RECERR kRecImgLineRemoval(int sid, void* pBWImg, const RECT* pRect, unsigned flags, const RLINE* predLines,
                          int npredLines, RLINE** ppLines, int* pnLines) {
  if (ppLines) *ppLines = nullptr;
  if (pnLines) *pnLines = 0;
  return ApiCall(sid,
                 KernelCallSite(
                     "sid=%i, pBWImg=%p, pRect=%p, flags=%x, predLines=%p, npredLines=%i, ppLines=%p, pnLines=%p"),
                 sid, pBWImg, pRect, flags, predLines, npredLines, ppLines, pnLines)
      .NeedsLibrary()
      .Needs(pBWImg, "pBWImg")
      .Needs(npredLines == 0 || (predLines && npredLines > 0), "predLines")
      .Run([&] {
        CImage& image = *static_cast<CImage*>(pBWImg);
        RECT area;
        if (!image.GetValidRect(pRect, &area)) return GetImgErrorCode();
        std::vector<RLINE> lines;
        const RECERR result = ZeltoLineRemoval(image, area, flags, std::span(predLines, npredLines), lines);
        if (Failed(result)) return result;
        if (ppLines && !(*ppLines = CopyForCaller(std::span(lines)))) return SetError(MEM_NOMEMORY_ERR);
        if (pnLines) *pnLines = static_cast<int>(lines.size());
        return result;
      });
}

RECERR kRecGetLineCount(HPAGE hPage, int* pnLines) {
  return ApiCall("hPage=%p, pnLines=%p", hPage, pnLines).WithPage(hPage, [&](CPage& page) -> RECERR {
    if (!pnLines) return API_PARAMETER_ERR;
    *pnLines = page.LineCount();
    ApiCall::Detail("nLines=%i", *pnLines);
    return REC_OK;
  });
}

// An index past the list, or no record to fill, is the host's question answered, and leaves an earlier error readable.
RECERR kRecGetLineInfo(HPAGE hPage, IMAGEINDEX iiImg, RLINE* pLine, int nLine) {
  return ApiCall("hPage=%p, iiImg=%i, pLine=%p, nLine=%i", hPage, iiImg, pLine, nLine)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!pLine || nLine < 0 || nLine >= page.LineCount()) return ApiCall::Unrecorded(API_PARAMETER_ERR);
        *pLine = *page.Line(nLine);
        const RECERR converted = TransformLineFromOcr(page, iiImg, *pLine);
        return Failed(converted) ? ApiCall::WithoutReturnLine(converted) : REC_OK;
      });
}

RECERR kRecGetFrameCount(HPAGE hPage, int* pnFrames) {
  return ApiCall("hPage=%p, pnFrames=%p", hPage, pnFrames).WithPage(hPage, [&](CPage& page) -> RECERR {
    if (!pnFrames) return API_PARAMETER_ERR;
    *pnFrames = page.FrameCount();
    ApiCall::Detail("nFrames=%i", *pnFrames);
    return REC_OK;
  });
}

RECERR kRecGetFrameInfo(HPAGE hPage, IMAGEINDEX iiImg, CELL_INFO* pFrame, int nFrame) {
  return ApiCall("hPage=%p, iiImg=%i, pFrame=%p, nFrame=%i", hPage, iiImg, pFrame, nFrame)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!pFrame || nFrame < 0 || nFrame >= page.FrameCount()) return ApiCall::Unrecorded(API_PARAMETER_ERR);
        *pFrame = *page.Frame(nFrame);
        return TransformCellInfo(page, iiImg, *pFrame, CellDirection::kOcrToImage);
      });
}
