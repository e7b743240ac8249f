/*
 * Brackets an edit of the current image: Begin prepares the page, the caller edits, and the
 * destructor runs Finish. The kChanged flag of the image carries the news between them. When the
 * original need not be kept, Begin clears the flag, so that finding it set afterwards means that
 * this very edit has set it. An object whose Begin was not called does nothing at the end.
 */
#include "page/images/page_image_edit.h"

#include "core/settings/keys/image.h"
#include "image/image.h"
#include "page/images/image_slots.h"

namespace velmora {

bool GetPreserveOriginalImg(const CPage& page) { return page.PdfModeIsGraphicsonly() || sts_imgKeepOriginalImage; }

RECERR CPageImageEdit::Begin(CPage& page, bool modified) {
  page_ = &page;
  modified_ = modified;
  active_ = false;
  CImage* target = page.GetImage(II_CURRENT);
  image_ = target;
  if (!target) return REC_OK;
  was_changed_ = target->GetFlag(CImageFlags::kChanged);

  // Only an original that is also the current image needs a copy; otherwise the edit cannot reach
  // it. active_ stays false on this path, so Finish does not drop the original.
  if (GetPreserveOriginalImg(page))
    return target == page.GetImage(II_ORIGINAL) ? SeparateFromOriginal(*target) : REC_OK;
  target->SetFlag(CImageFlags::kChanged, false);
  active_ = true;
  return REC_OK;
}

// One copy serves all the slots that shared the original.
RECERR CPageImageEdit::SeparateFromOriginal(const CImage& original) {
  const bool undecoded = page_->GetDataStreamInfo(false) == DataStreamInfo::kNotDecoded;
  ImagePtr unattached = undecoded ? std::make_unique<CImage>(original, true, false) : original.Copy();
  CImage* copy = unattached.get();
  if (!copy) return GetImgErrorCode();
  for (const IMAGEINDEX ii : kImageSlots) {
    if (ii < II_CURRENT || page_->GetImage(ii) != &original) continue;
    // The first matching slot takes ownership, which empties `unattached`; the slots after it get
    // the plain pointer to the same copy.
    const bool attached = unattached ? page_->Attach(ii, std::move(unattached)) : page_->Attach(ii, copy);
    if (!attached) return GetImgErrorCode();
  }
  return REC_OK;
}

CPageImageEdit::~CPageImageEdit() {
  try {
    if (page_) Finish();
  } catch (...) {
    CodeOfCurrentException();
  }
}

void CPageImageEdit::Finish() {
  CImage* target = page_->GetImage(II_CURRENT);
  // A different image in the slot counts as a change whatever its flag says; the same image counts
  // only with the flag set.
  if (!target || (target == image_ && !target->GetFlag(CImageFlags::kChanged))) return;
  if (active_) page_->DropOriginalImage(modified_);
  if (modified_) page_->SetDataStreamFlag(StreamFlag::kCurrentImageEdited, true);
  // Puts back the value from before the edit, so the flag used for this check does not outlast it.
  target->SetFlag(CImageFlags::kChanged, was_changed_);
}

}  // namespace velmora
