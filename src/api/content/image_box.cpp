#include <velmora/page_content.h>

#include "api/content/content_boxes.h"
#include "api/page_call.h"
#include "page/page.h"
#include "preprocess/enhance/image_edits.h"

using namespace velmora;

namespace velmora {

RECERR AddImageBox(CPage& page, const RECT* box, CPage& source, const RECT* source_box) {
  if (!box) return SetError(API_PARAMETER_ERR, "pRect");
  RETURN_IF_FAILED(CopyImgArea(page, box, source, source_box));
  return AppendOCRZone(page, ContentZone(*box, ZT_GRAPHIC));
}

}  // namespace velmora

RECERR kRecAddImageBox(int sid, HPAGE hPage, const RECT* pRect, int flags, HPAGE hPageSrc, const RECT* pRectSrc) {
  return ApiCall(sid, "sid=%d, hPage=%p, pRect=%p, flags=%d, hPageSrc=%p, pRectSrc=%p", sid, hPage, pRect, flags,
                 hPageSrc, pRectSrc)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        CPage* source = CPage::CheckHandle(hPageSrc);
        if (!source) return SetError(PAGE_HANDLE_ERR, "hPageSrc");
        return AddImageBox(page, pRect, *source, pRectSrc);
      });
}

RECERR kRecAddLine(int sid, HPAGE hPage, RLINE* pLine) {
  return ApiCall(sid, "sid=%d, hPage=%p, pLine=%p", sid, hPage, pLine)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!pLine) return SetError(API_PARAMETER_ERR, "pLine");
        // The record is packed: its fields are read as values, never bound by reference.
        ApiCall::Detail("pLine: start=[%i,%i] end=[%i,%i] width=%i style=%i color=0x%x", +pLine->x1, +pLine->y1,
                        +pLine->x2, +pLine->y2, +pLine->width, +pLine->style, +pLine->colour);
        return page.InsertLine(-1, *pLine) ? REC_OK : LastError();
      });
}

RECERR kRecAddFrame(int sid, HPAGE hPage, CELL_INFO* pFrame) {
  return ApiCall(sid, "sid=%d, hPage=%p, pFrame=%p", sid, hPage, pFrame)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!pFrame) return SetError(API_PARAMETER_ERR, "pFrame");
        const CELL_INFO& f = *pFrame;
        ApiCall::Detail(
            "pFrame: rect=[%i,%i,%i,%i]\n  colors[cell,l,t,r,b]=[0x%x,0x%x,0x%x,0x%x,0x%x]\n  "
            "styles[l,t,r,b]=[%i,%i,%i,%i]"
            "\n  widths[l,t,r,b]=[%i,%i,%i,%i]",
            f.rect.left, f.rect.top, f.rect.right, f.rect.bottom, f.color, f.borderColor[0], f.borderColor[1],
            f.borderColor[2], f.borderColor[3], f.borderStyle[0], f.borderStyle[1], f.borderStyle[2], f.borderStyle[3],
            f.borderWidth[0], f.borderWidth[1], f.borderWidth[2], f.borderWidth[3]);
        return page.InsertFrame(-1, *pFrame) ? REC_OK : LastError();
      });
}
