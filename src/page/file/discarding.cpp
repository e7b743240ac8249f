// Giving back the memory of what a page's file holds.
#include "page/file/serializer.h"
#include "page/page_state.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// The caller holds the image exclusively. Pixels that could not be fetched again stay.
void DropPixels(CPage& page, CImage& image) {
  CPageSer& serializer = *page.State().file.serializer;
  const auto file_lock = serializer.LockFile();
  const bool stored = !image.IsChanged() && (serializer.homes.contains(&image) || ComesFromDataStream(page, image));
  if (!image.HasPixels() || !(stored || image.GetImageIndex() == II_OUTPUT)) return;
  image.FreeBitmap();
  image.ClearLoaded();
}

void DropPixelsUnlessBusy(CPage& page, CImage* image) {
  if (!image || !image->TryLock()) return;
  const ScopeExit release([&] { image->UnlockBitmapFor(); });
  DropPixels(page, *image);
}

// Callbacks, form pages and what engines leave in a zone have no place in a zone file.
bool SurviveStoring(const ZoneVector& zones) {
  return std::ranges::all_of(zones, [](const auto& zone) {
    return zone && !zone->chkfn && !zone->cbData && !zone->formPage && zone->formLines.empty() && !zone->region;
  });
}

void DropStoredParts(CPage& page) {
  CPageParts& parts = page.State().parts;
  const auto drop = [&](auto& part, uint32_t changed, uint32_t not_loaded) {
    if (parts.changed.Get(changed)) return;
    part = std::remove_reference_t<decltype(part)>();
    parts.not_loaded.Raise(not_loaded);
  };
  if (SurviveStoring(parts.user_zones)) drop(parts.user_zones, Changed::kUserZones, NotLoaded::kUserZones);
  if (SurviveStoring(parts.ocr_zones)) drop(parts.ocr_zones, Changed::kOcrZones, NotLoaded::kOcrZones);
  drop(parts.exif, Changed::kExif, NotLoaded::kExif);
  drop(parts.lines, Changed::kLines, NotLoaded::kLines);
  drop(parts.frames, Changed::kFrames, NotLoaded::kFrames);
  drop(parts.text_rects, Changed::kTextRects, NotLoaded::kTextRects);
  page.FreeTZoneBuffer();

  PagePdf& pdf = page.State().pdf;
  if (!pdf.info || parts.changed.Get(Changed::kPage)) return;
  pdf.info.reset();
  pdf.in_page_file = true;
}

}  // namespace

RECERR CPage::Discard(IMAGEINDEX ii) {
  const PageLock lock(*this);
  CImage* image = IsImageSlot(ii) && IsOpened() ? state_->images[ii] : nullptr;
  if (!image || !image->TryLock()) return API_PARAMETER_ERR;
  const ScopeExit release([&] { image->UnlockBitmapFor(); });
  if (!image->HasPixels()) return REC_OK;
  if (image->IsChanged() && image->GetImageIndex() != II_OUTPUT) {
    OnPageChanged();
    RETURN_IF_FAILED(Save(ii));
  }
  // The memory is given back only with the last image that shows it.
  for (const IMAGEINDEX lower : std::span(kImageSlots).first(ii)) {
    CImage* other = state_->images[lower];
    if (other && other != image && image->BitmapIsSharedWith(other)) DropPixelsUnlessBusy(*this, other);
  }
  DropPixels(*this, *image);
  return REC_OK;
}

RECERR CPage::Discard() {
  const PageLock lock(*this);
  if (!IsOpened()) return API_PARAMETER_ERR;
  const bool has_changes = GetChanged(Changed::kAll) != 0;
  const RECERR saved = state_->file.read_only && !has_changes ? REC_OK : Save();
  for (const StoredSlot& slot : kStoredSlots) DropPixelsUnlessBusy(*this, state_->images[slot.index]);
  // Whoever else holds the page may be looking at its parts.
  if (Block()) {
    const ScopeExit unblock([&] { UnBlock(); });
    DropStoredParts(*this);
  }
  return has_changes ? saved : REC_OK;
}

}  // namespace velmora
