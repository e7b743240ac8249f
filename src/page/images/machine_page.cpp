// Machine print apart from what else lies on a page: the background layer, and the handprint of the extra image.
#include "page/images/machine_page.h"

#include "image/combine/bitmap_logic.h"
#include "image/image.h"
#include "page/zones/zone.h"

namespace velmora {

CMachinePage::CMachinePage(CPage& page) : page_(page) {}

// prepared_ is set before any work, so a later machine() call goes to pending() and the swap is
// tried once. It takes place for a page with a background layer, or a textual PDF without a
// black-and-white image; another page is handed out as it is, and the destructor then does
// nothing.
CPage& CMachinePage::first() {
  prepared_ = true;
  former_flag_ = page_.GetPreprocFlags(Preproc::kBackgroundHidden);
  swapped_ = page_.GetImage(II_BGLAYER) || (page_.isTextualPdf() && !page_.GetImage(II_BW));
  if (!swapped_) return page_;

  // Detaching takes an image out of every slot, and the black-and-white image may be the current one.
  if (page_.SeparateImage(II_BW)) former_image_ = page_.Detach(II_BW);
  page_.SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kAll);
  const CImage* handprint = page_.GetImage(II_EXTRA);
  // Xor clears a pixel that is set in both images (1 ^ 1 = 0) and keeps one set in the print alone
  // (1 ^ 0 = 1). It writes in place, so SeparateImage comes first to spare other slots that share
  // the image.
  if (page_.CreateImage(II_BW) && handprint && page_.SeparateImage(II_BW)) XorImgs(page_.GetImage(II_BW), handprint);
  return page_;
}

// An exception that left a destructor would end the program, so errors are only recorded here.
CMachinePage::~CMachinePage() {
  if (!swapped_) return;
  try {
    page_.SetPreprocFlags(Preproc::kBackgroundHidden, former_flag_);
    page_.DropImage(II_BW);
    if (former_image_) page_.Attach(II_BW, std::move(former_image_));
  } catch (...) {
    CodeOfCurrentException();
  }
}

// Works on cut-out copies, which leaves the page's own images alone. The cut is already limited to
// the area, hence the null area in the last call.
bool CPage::CreateMachineprintVerticalTempBWImg(CImage& target, const RECT& area, IMG_ROTATE turn) const {
  const CImage* black_and_white = GetImage(II_BW);
  if (!black_and_white) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  const CImage* extra = GetImage(II_EXTRA);
  if (!extra) return target.RotateImageArea(black_and_white, &area, turn);
  CImage print;
  CImage handprint;
  return print.GetImageArea(black_and_white, &area) && handprint.GetImageArea(extra, &area) &&
         XorImgs(&print, &handprint) && target.RotateImageArea(&print, nullptr, turn);
}

// One copy of the extra image serves three slots: the first Attach takes ownership, the others get
// the plain pointer. Null when there is no extra image.
std::unique_ptr<CPage> CPage::SeparateHPAGEAutoHandprintProcess() const {
  const CImage* extra = GetImage(II_EXTRA);
  if (!extra) return nullptr;
  auto page = std::make_unique<CPage>();
  if (!page) ThrowError(MEM_NOMEMORY_ERR);
  if (!page->Attach(II_CURRENT, extra->Copy())) return nullptr;
  CImage* handprint = page->GetImage(II_CURRENT);
  if (!page->Attach(II_BW, handprint) || !page->Attach(II_OCR, handprint)) return nullptr;

  const PageLock lock(*this);
  page->SetPathName(GetPathName(), GetPage());
  page->CopyLangDataFrom(*this);
  for (const auto& zone : OCRZones()) page->InsertOCRZone(page->OCRZoneCount(), *zone);
  return page;
}

}  // namespace velmora
