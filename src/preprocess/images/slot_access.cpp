/*
 * Resolves a page and a slot number to an image. Two private lookups differ on an empty slot: one
 * hands the page's null on as it is, the other records an error code for it. GetSlotImg sends the
 * derived slots to their own getters, and ImgDetachOriginal parts the current image from the
 * original when both slots hold one object.
 */
#include "preprocess/images/slot_access.h"

#include "page/images/page_image_edit.h"
#include "preprocess/derived_images.h"

namespace velmora {
namespace {

CImage* Optional(CPage* page, IMAGEINDEX ii) { return page ? page->GetImage(ii) : NoImage(PAGE_NOPAGE_ERR); }

// A null page keeps the code that Optional has recorded; `missing` is for a page whose slot is
// empty.
CImage* Required(CPage* page, IMAGEINDEX ii, RECERR missing = IMG_NOIMAGE_ERR) {
  CImage* image = Optional(page, ii);
  return image || !page ? image : NoImage(missing);
}

}  // namespace

CImage* GetPreImg(CPage* page) { return Required(page, II_CURRENT); }
CImage* GetOCRImg(CPage* page) { return Required(page, II_OCR); }
CImage* GetOrigImg(CPage* page) { return Optional(page, II_ORIGINAL); }
CImage* GetBGLImg(CPage* page) { return Optional(page, II_BGLAYER); }

CImage* GetSlotImg(CPage* page, IMAGEINDEX ii) {
  switch (ii) {
    case II_BGLAYER:
    case II_ORIGINAL:
    case II_CURRENT:
    case II_OCR: return Required(page, ii);
    case II_BW: return GetBWImg(page);
    case II_THUMBNAIL: return GetTNImg(page);
    case II_OUTPUT: return GetOutImg(page);
    case II_EXTRA: return Required(page, ii, API_PARAMETER_ERR);
    default: return NoImage(API_PARAMETER_ERR);
  }
}

RECERR ImgGetImg(HPAGE handle, IMAGEINDEX ii, CImage** image) {
  *image = nullptr;
  return WithLivePage(handle, [&](CPage& page) {
    *image = GetSlotImg(&page, ii);
    return ImgResult(*image);
  });
}

RECERR MakePageOf(ImagePtr image, IMAGEINDEX ii, std::unique_ptr<CPage>* page) {
  std::unique_ptr<CPage> made(new CPage);
  if (!made) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  if (!FillSlot(*made, ii, std::move(image))) return GetImgErrorCode();
  *page = std::move(made);
  return REC_OK;
}

RECERR ImgMapImg(const CImage* source, const RECT* rect, CImage* view, bool align64) {
  return source && view ? ImgResult(view->MapImg(source, rect, align64)) : SetImgErrorCode(IMG_NOIMAGE_ERR);
}

RECERR ImgUnmapImg(const CImage* source, CImage* view) {
  return source && view ? ImgResult(view->Free()) : SetImgErrorCode(IMG_NOIMAGE_ERR);
}

RECERR ImgDetachOriginal(CPage* page) {
  const CImage* current = GetPreImg(page);
  if (!current) return GetImgErrorCode();
  // Without the wish to preserve it, the original is simply dropped and the current image stays
  // where it is.
  if (!GetPreserveOriginalImg(*page)) return ImgResult(page->DropImage(II_ORIGINAL));
  if (current != page->GetImage(II_ORIGINAL)) return REC_OK;
  CImage* copy = FillSlot(*page, II_CURRENT, current->Copy());
  if (!copy) return GetImgErrorCode();
  // Slots that shared the old object must follow to the copy, or they would go on showing the
  // original. Comparing with `current` still works here, as the original's slot holds that object.
  for (const IMAGEINDEX ii : {II_BW, II_OCR, II_THUMBNAIL, II_OUTPUT, II_EXTRA}) {
    if (page->GetImage(ii) == current && !page->Attach(ii, copy)) return GetImgErrorCode();
  }
  return REC_OK;
}

}  // namespace velmora
