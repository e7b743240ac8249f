/*
 * Finds where the picture of an open book is to be cut and turns that one page into as many as two
 * new ones. kRecDetectBook fills a CUT_INFO, which the caller passes to kRecCreateBookPages to cut
 * the current image. Each half that is kept becomes the original image of a new page, which also
 * takes over the spread's language data and is marked with its side.
 */
#include <velmora/books.h>

#include "api/page_call.h"
#include "image/image.h"
#include "layout/book/book.h"
#include "page/characters/page_languages.h"

using namespace velmora;

namespace {

RECERR MakeBookPage(const CPage& spread, ImagePtr half, uint32_t side, std::unique_ptr<CPage>& page) {
  // A dropped half counts as success and leaves `page` empty, so the caller can treat both sides
  // alike.
  if (!half) return REC_OK;
  page.reset(new CPage);
  if (!page) return SetError(MEM_NOMEMORY_ERR);
  if (!page->Attach(II_ORIGINAL, std::move(half))) return LastError();
  page->CopyLangDataFrom(spread);
  page->SetBookSide(side);
  return REC_OK;
}

}  // namespace

RECERR kRecDetectBook(int sid, HPAGE hPage, CUT_INFO* pInfo) {
  return ApiCall(sid, "sid=%i, hPage=%p, pInfo=%p", sid, hPage, pInfo)
      .NeedsLibrary()
      .Needs(pInfo)
      .WithPage(hPage, [&](CPage& page) {
        const RECERR result = DetectBook(page, *pInfo);
        // The cut is traced whatever the result was, so the trace shows the record even after a
        // failed detection.
        ApiCall::Detail("first_x=%i, x=%i, last_x=%i, info=%i", pInfo->first_x, pInfo->x, pInfo->last_x, pInfo->info);
        return result;
      });
}

RECERR kRecCreateBookPages(int sid, HPAGE hPage, HPAGE* phPage1, HPAGE* phPage2, const CUT_INFO* pInfo) {
  return ApiCall(sid, "sid=%i, hPage=%p, phPage1=%p, phPage2=%p, pInfo=%p", sid, hPage, phPage1, phPage2, pInfo)
      .WithPage(hPage, [&](CPage& spread) -> RECERR {
        // The page is checked before what it is to be cut by.
        if (!phPage1 || !phPage2 || !pInfo || pInfo->x < 0) return API_PARAMETER_ERR;
        const CImage* image = spread.GetImage(II_CURRENT);
        if (!image) return IMG_NOIMAGE_ERR;
        ImagePtr left, right;
        RETURN_IF_FAILED(ImgCutInTwo(*pInfo, *image, left, right));
        // The languages must be filled in on the spread before the halves are made, because
        // MakeBookPage copies them from there.
        RETURN_IF_FAILED(FillPageLanguage(spread, LanguageLevel::kRecognition, false));
        // CUT_SECOND_PAGE drops the left half here and keeps the right one on the next line. The
        // right half survives only for the two values named there.
        if (pInfo->info >= CUT_SECOND_PAGE) left.reset();
        if (pInfo->info != CUT_BOTH_PAGES && pInfo->info != CUT_SECOND_PAGE) right.reset();

        // Both pages stay owned here until both exist. If the second fails, the first is freed and
        // the caller's handles are untouched; on success a dropped half gives a null handle.
        std::unique_ptr<CPage> first, second;
        RETURN_IF_FAILED(MakeBookPage(spread, std::move(left), Preproc::kFirstBookPage, first));
        RETURN_IF_FAILED(MakeBookPage(spread, std::move(right), Preproc::kSecondBookPage, second));
        *phPage1 = first.release();
        *phPage2 = second.release();
        ApiCall::Detail("hPage1=%p, hPage2=%p", *phPage1, *phPage2);
        return REC_OK;
      });
}

RECERR kRecResetBookSize(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([] { ImgResetBookSize(); });
}
