// The checks with which the functions on a page's images begin.
#pragma once

#include "core/library_state.h"
#include "image/image.h"
#include "page/page.h"
#include "page/page_ref.h"

namespace velmora {

// Runs `body(CPage&)` on a live page, which is kept alive meanwhile.
template <class Body>
RECERR WithLivePage(HPAGE handle, Body body, SourcePlace place = SourcePlace::Here()) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef page(handle);
  return page ? body(*page) : SetImgErrorCode(PAGE_HANDLE_ERR, place);
}

// The same with `body(CPage&, CImage&)` for a slot that must be filled.
template <class Body>
RECERR WithPageImage(HPAGE handle, IMAGEINDEX ii, Body body, SourcePlace place = SourcePlace::Here()) {
  const auto with_image = [&](CPage& page) -> RECERR {
    CImage* image = page.GetImage(ii);
    return image ? body(page, *image) : SetImgErrorCode(IMG_NOIMAGE_ERR, place);
  };
  return WithLivePage(handle, with_image, place);
}

// Records the code for a getter that answers null.
inline std::nullptr_t NoImage(RECERR code, SourcePlace place = SourcePlace::Here()) {
  SetImgErrorCode(code, place);
  return nullptr;
}

// The slot's new image; null when it is refused or `image` is null.
inline CImage* FillSlot(CPage& page, IMAGEINDEX ii, ImagePtr image) {
  return image && page.Attach(ii, std::move(image)) ? page.GetImage(ii) : nullptr;
}

// A new page that holds `image` in the slot.
RECERR MakePageOf(ImagePtr image, IMAGEINDEX ii, std::unique_ptr<CPage>* page);

}  // namespace velmora
