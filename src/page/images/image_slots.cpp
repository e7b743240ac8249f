// Filling, sharing and emptying the image slots of a page.
#include <algorithm>

#include "image/image.h"
#include "page/images/held_images.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"
#include "page/ports.h"
#include "page/refusal.h"

namespace velmora {
namespace {

// A pixel of the noise map stands for a square of this side in the black-and-white image.
constexpr int kNoiseMapCell = 8;

// The default arguments are evaluated where the function is called, so the refusal names the
// calling method and its place, not this helper.
bool CheckSlot(IMAGEINDEX ii, const char* function = __builtin_FUNCTION(), SourcePlace place = SourcePlace::Here()) {
  if (IsImageSlot(ii)) return true;
  SetImgErrorCode(API_PARAMETER_ERR, place);
  return Refuse(kBadImageIndex, API_PARAMETER_ERR, function, place);
}

// Null, with the refusal recorded, for an empty slot too.
CImage* RequiredImage(const CPage& page, IMAGEINDEX ii) {
  CImage* image = IsImageSlot(ii) ? page.State().images[ii] : nullptr;
  if (!image) Refuse(kBadImageIndex);
  return image;
}

// The output image is never stored.
void OnSlotChanged(CPage& page, IMAGEINDEX ii) {
  if (ii != II_OUTPUT) page.OnPageChanged();
}

// Empties a slot whose image is held, and destroys the image unless another slot keeps it.
void Vacate(CPage& page, IMAGEINDEX ii, HeldImages& held) {
  // The image must be among those in the given holds, as Destroy also strikes it off there. After
  // this call a pointer to it may dangle.
  ImageSlots& slots = page.State().images;
  CImage* image = slots[ii];
  if (!image) return;
  slots.Set(ii, nullptr);
  OnSlotChanged(page, ii);
  // The slot is already empty here, so a hit is another slot. If an image shared by the original
  // and current slots leaves the original, its index moves from II_ORIGINAL to II_CURRENT.
  const IMAGEINDEX keeper = slots.FirstHolding(image);
  if (keeper != II_UNDEFINED) {
    if (image->GetImageIndex() == ii) image->SetImageIndex(keeper);
    return;
  }
  if (ii == II_OCR) page.SetPageFlag(PageFlag::kTablesAndLinesDetected, false);
  held.Destroy(image);
}

void DescribeOriginal(OriginalImage& original, const CImage& image) {
  original.size = image.GetSize();
  original.resolution = original.actual_resolution = image.GetResolution();
  original.has_palette = image.IsPalette();
  original.bits_per_pixel = static_cast<uint16_t>(image.GetBitsPerPixel());
}

// What follows from a slot's having another image.
void OnNewImage(CPage& page, IMAGEINDEX ii) {
  if (ii == II_CURRENT || ii == II_BW) page.SetEnhRatePre2Ocr(ii == II_BW);
  if (ii == II_OCR) page.SetPageFlag(PageFlag::kTablesAndLinesDetected, false);
}

// Tells whether a slot merely borrows the image it would be derived from. For the OCR slot only
// the nearest filled source counts: if the black-and-white slot holds a different image, sharing
// with the current one is not looked at.
bool SharesImageWithSource(const ImageSlots& slots, IMAGEINDEX ii) {
  const CImage* image = slots[ii];
  if (!image) return false;
  switch (ii) {
    case II_CURRENT: return image == slots[II_ORIGINAL];
    case II_BW:
    case II_THUMBNAIL: return image == slots[II_CURRENT] || image == slots[II_ORIGINAL];
    case II_OCR:
      for (const IMAGEINDEX source : {II_BW, II_CURRENT, II_ORIGINAL}) {
        if (slots[source]) return image == slots[source];
      }
      return false;
    default: return false;
  }
}

bool IsBackgroundHidden(const CPage& page) {
  const int mode = page.GetPdfGraphicsMode();
  return page.GetPreprocFlags(Preproc::kBackgroundHidden) || page.Has(PageFlag::kBackgroundAttached) ||
         page.PdfModeIsGraphicsonly() || mode == PdfGraphicsMode::kAsImage || mode > 0;
}

// Only the black-and-white, thumbnail and output images can be derived. Without an installed port
// there is one case left: a current image of one bit per pixel is its own black-and-white version
// and is shared, not copied.
RECERR MakeDerivedImage(CPage& page, IMAGEINDEX ii) {
  if (ii != II_BW && ii != II_THUMBNAIL && ii != II_OUTPUT) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (const DerivedImagePort* port = InstalledPagePorts().derived_images) return port->MakeImage(page, ii);
  CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (ii != II_BW || current->GetBitsPerPixel() != 1) return ServiceNotConnected("the making of derived page images");
  return ImgResult(page.Attach(II_BW, current));
}

// Cuts off cells beyond the page, rounding up so that a partly covered cell stays: a width of 2480
// needs 310 cells, 2481 needs 311. If the page size is unknown the map is left whole, and the
// error from asking for it is not passed on.
bool CutToPage(CImage& map, const CPage& page) {
  SIZE page_size;
  if (const SavedError saved; Failed(GetImgSize(page, II_BW, page_size))) return true;
  const RECT kept{0, 0, std::min(map.Width(), (page_size.cx + kNoiseMapCell - 1) / kNoiseMapCell),
                  std::min(map.Height(), (page_size.cy + kNoiseMapCell - 1) / kNoiseMapCell)};
  if (kept.right == map.Width() && kept.bottom == map.Height()) return true;
  CImage cut;
  return cut.GetImageArea(&map, &kept) && map.Attach(cut);
}

}  // namespace

CImage* CPage::GetImage(IMAGEINDEX ii) const {
  if (!CheckSlot(ii)) return nullptr;
  const PageLock lock(*this);
  const ImageSlots& slots = state_->images;
  // This must come before the next test. In graphics-only mode the background layer stands in for
  // the current image, yet asking for the layer itself gives null.
  if (ii == II_CURRENT && PdfModeIsGraphicsonly() && slots[II_BGLAYER]) return slots[II_BGLAYER];
  if (ii == II_BGLAYER && IsBackgroundHidden(*this)) return nullptr;
  return slots[ii];
}

// Returns the image already in the slot or has one derived. The maker puts its result into the
// slot, so it is read from there afterwards.
CImage* CPage::CreateImage(IMAGEINDEX ii) {
  if (!CheckSlot(ii)) return nullptr;
  if (CImage* image = state_->images[ii]) return image;
  if (const RECERR made = MakeDerivedImage(*this, ii); Failed(made)) {
    Refuse(nullptr, made);
    return nullptr;
  }
  OnSlotChanged(*this, ii);
  return state_->images[ii];
}

bool CPage::Create(IMAGEINDEX ii, SIZE size, SIZE resolution, uint16_t bits_per_pixel) {
  if (!CheckSlot(ii)) return false;
  const HeldImages held(*this, ii);
  if (!held) return false;
  ImageSlots& slots = state_->images;
  // An image already in the slot is reused, so pointers to it stay valid. A new one enters the
  // slot only once its pixels exist; until then the smart pointer frees it on failure.
  ImagePtr fresh = slots[ii] ? nullptr : std::make_unique<CImage>();
  CImage* image = fresh ? fresh.get() : slots[ii];
  if (!image->Create(size, resolution, bits_per_pixel)) return false;
  if (fresh) slots.Set(ii, fresh.release());
  image->SetImageIndex(ii);
  image->SetParentPage(this);
  if (image == slots[II_ORIGINAL]) {
    DescribeOriginal(state_->original, *image);
    // A newly created image is recorded as having no palette, whatever its depth. SetPalette
    // brings the record up to date.
    state_->original.has_palette = false;
  } else {
    OnNewImage(*this, ii);
  }
  OnSlotChanged(*this, ii);
  return true;
}

// On success the page owns the image; on failure it stays with the caller. An image of another
// page is refused, but one of this page may be attached to further slots and is then shared.
bool CPage::Attach(IMAGEINDEX ii, CImage* image) {
  if (!IsImageSlot(ii) || !image) {
    SetImgErrorCode(API_PARAMETER_ERR);
    return Refuse("Imageindex or lpImage is not valid - API_PARAMETER_ERR\n");
  }
  // Locked before the page is taken, so that the page is not held while waiting for this image.
  const ImageLock newcomer(*image, ImageLock::Kind::kDescription);
  if (!newcomer) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  const CPage* owner = image->GetParentPage();
  if (owner && owner != this) return SetImgErrorCodeB(API_PARAMETER_ERR);
  // A new original also becomes the current image, so both slots are held from the start.
  HeldImages held(*this, ii, ii == II_ORIGINAL ? II_CURRENT : ii);
  if (!held) return false;
  ImageSlots& slots = state_->images;
  if (slots[ii] == image) return true;

  Vacate(*this, ii, held);
  slots.Set(ii, image);
  OnSlotChanged(*this, ii);
  // A shared image keeps the index of the first slot that holds it. Attaching the current image as
  // black-and-white leaves its index at II_CURRENT.
  if (slots.FirstHolding(image) == ii) image->SetImageIndex(ii);
  if (!owner) {
    image->SetParentPage(this);
    image->SetChanged(true);
  }
  if (ii == II_ORIGINAL) {
    // If the current slot already holds this image, vacating it would be needless. Otherwise its
    // former image goes, unless yet another slot keeps it.
    if (slots[II_CURRENT] != image) Vacate(*this, II_CURRENT, held);
    slots.Set(II_CURRENT, image);
    DescribeOriginal(state_->original, *image);
  }
  OnNewImage(*this, ii == II_ORIGINAL ? II_CURRENT : ii);
  return true;
}

bool CPage::Attach(IMAGEINDEX ii, std::unique_ptr<CImage> image) {
  // Once in its slot, the image may be replaced by another thread at any moment, so it is let go beforehand.
  CImage* offered = image.release();
  if (Attach(ii, offered)) return true;
  image.reset(offered);
  return false;
}

ImagePtr CPage::Detach(IMAGEINDEX ii) {
  if (!CheckSlot(ii)) return nullptr;
  // This hold stays in place during the inner Detach, which locks the same image and page again on
  // the same thread.
  const HeldImages held(*this, ii);
  return held ? Detach(state_->images[ii]) : nullptr;
}

ImagePtr CPage::Detach(CImage* image) {
  if (!image || image->GetParentPage() != this) return nullptr;
  // The write lock fetches pixels that only this page can supply; it is no change of them.
  const bool was_changed = image->IsChanged();
  const ImageWriteLock writing(*image);
  if (!writing) return nullptr;
  image->SetChanged(was_changed);

  const PageLock lock(*this);
  ImageSlots& slots = state_->images;
  // Looked up again under the page lock, because the slots may have changed while this thread
  // waited to write.
  if (slots.FirstHolding(image) == II_UNDEFINED) return nullptr;
  for (const IMAGEINDEX ii : kImageSlots) {
    // A shared image leaves all its slots at once, since a single owner gets it.
    if (slots[ii] != image) continue;
    slots.Set(ii, nullptr);
    OnSlotChanged(*this, ii);
  }
  image->SetParentPage(nullptr);
  image->SetImageIndex(II_UNDEFINED);
  return ImagePtr(image);
}

bool CPage::DropImage(IMAGEINDEX ii, bool delete_data_stream) {
  if (!CheckSlot(ii)) return false;
  HeldImages held(*this, ii);
  if (!held) return false;
  // A stream kept only for saving goes with the original, even if the caller did not ask for that.
  if (ii == II_ORIGINAL && (delete_data_stream || GetDataStreamFlag(StreamFlag::kKeptForSaving))) DeleteDataStream2();
  Vacate(*this, ii, held);
  return true;
}

bool CPage::DropOriginalImage(bool delete_data_stream) { return DropImage(II_ORIGINAL, delete_data_stream); }

bool CPage::ReleasePixels() {
  // A page file would fetch dropped pixels again, and lose those that were never saved.
  if (IsOpened()) return false;
  const PageLock lock(*this);
  for (const IMAGEINDEX ii : kImageSlots) {
    if (CImage* image = state_->images.Distinct(ii)) image->FreeBitmap();
  }
  if (CImage* map = state_->images[II_NOISEMAP]) map->FreeBitmap();
  return true;
}

// Keeps the image of the given slot and empties the later ones. The extra image is not counted as
// derived, so it is named here for the original and current slots.
bool CPage::DropImageAfter(IMAGEINDEX ii) {
  if (!CheckSlot(ii)) return false;
  const IMAGEINDEX last = ii == II_ORIGINAL || ii == II_CURRENT ? II_EXTRA : LastDerivedSlot(ii);
  HeldImages held(*this, ii, last);
  // The slot gets an image of its own first, so that it no longer depends on an earlier slot.
  if (!held || !SeparateImage(ii)) return false;
  for (int slot = last; slot > ii; --slot) Vacate(*this, static_cast<IMAGEINDEX>(slot), held);
  return true;
}

// Gives a slot that shares its source's image a copy of its own. With one image in the original,
// current and black-and-white slots, separating the current one leaves the original alone, and the
// other two then share the copy.
bool CPage::SeparateImage(IMAGEINDEX ii) {
  if (!CheckSlot(ii)) return false;
  ImageSlots& slots = state_->images;
  // An image that is its slot's own need not be waited for.
  if (const PageLock lock(*this); !SharesImageWithSource(slots, ii)) return true;
  const HeldImages held(*this, ii);
  if (!held) return false;
  // The page was unlocked between the first test and the hold, so another thread may have
  // separated or replaced the image meanwhile.
  if (!SharesImageWithSource(slots, ii)) return true;

  CImage* shared = slots[ii];
  CImage* copy = shared->Copy().release();
  if (!copy) return false;
  copy->SetParentPage(this);
  copy->SetImageIndex(ii);
  copy->SetChanged(true);
  for (const IMAGEINDEX slot : kImageSlots) {
    if (slot >= ii && slots[slot] == shared) slots.Set(slot, copy);
  }
  // The former image may have carried an index from the slots just given the copy; it takes that
  // of the first slot still holding it.
  if (shared->GetImageIndex() >= ii) shared->SetImageIndex(slots.FirstHolding(shared));
  OnPageChanged();
  return true;
}

// Looks at the slot itself and not through GetImage, so the PDF mode does not swap in or hide the
// background layer.
bool CPage::IsPalette(IMAGEINDEX ii) const {
  const PageLock lock(*this);
  const CImage* image = RequiredImage(*this, ii);
  return image && image->IsPalette();
}

bool CPage::GetPalette(IMAGEINDEX ii, uint8_t* palette) const {
  const PageLock lock(*this);
  const CImage* image = RequiredImage(*this, ii);
  return image && image->GetPalette(palette);
}

// The page lock ends on return. The caller needs a hold of its own on the image for as long as it
// uses the address.
uint8_t* CPage::GetLineAddress(IMAGEINDEX ii, int line) const {
  const PageLock lock(*this);
  const CImage* image = RequiredImage(*this, ii);
  return image ? image->GetLineAddress(line) : nullptr;
}

bool CPage::SetPalette(IMAGEINDEX ii, const uint8_t* palette) {
  if (!CheckSlot(ii)) return false;
  const HeldImages held(*this, ii);
  if (!held) return false;
  CImage* image = RequiredImage(*this, ii);
  if (!image || !image->SetPalette(palette)) return false;
  OnPageChanged();
  // Tested by image and not by slot, since the original may have been changed through another slot
  // that shares it.
  if (image == state_->images[II_ORIGINAL]) state_->original.has_palette = image->IsPalette();
  return true;
}

// The page takes over the map on success, and null removes the present one. Setting the same map
// again neither cuts it nor marks the page changed.
RECERR CPage::SetNoiseMap(CImage* map) {
  ImageLock newcomer;
  if (map) {
    newcomer = ImageLock(*map, ImageLock::Kind::kDescription);
    if (!newcomer) return SetImgErrorCode(IMG_LOCKED_ERR);
  }
  HeldImages held(*this, II_NOISEMAP);
  if (!held) return IMG_LOCKED_ERR;
  CImage* former = state_->images[II_NOISEMAP];
  if (map != former) {
    // Cut before the slot is touched, so a failure leaves the former map in place and the new one
    // with the caller.
    if (map && !CutToPage(*map, *this)) return GetImgErrorCode();
    state_->images.Set(II_NOISEMAP, map);
    if (former) held.Destroy(former);
    OnPageChanged();
  }
  if (map) {
    map->SetPaddingValue(0);
    map->SetParentPage(this);
    map->SetImageIndex(II_NOISEMAP);
  }
  SetPreprocFlags(Preproc::kHasNoiseMap, map ? Preproc::kAll : 0u);
  return REC_OK;
}

CImage* CPage::GetNoiseMap() const { return state_->images[II_NOISEMAP]; }

// Goes by what the slots hold, not by the parent the image names. The noise map is compared
// separately, as the search does not cover it.
bool CPage::IsBloodChild(const CImage* image) const {
  return image && (state_->images.FirstHolding(image) != II_UNDEFINED || image == GetNoiseMap());
}

bool CPage::AttachHIMGF(std::shared_ptr<tagIMGFILEHANDLE> file) {
  const PageLock lock(*this);
  state_->image_file = std::move(file);
  return true;
}

// Refers to the page's own pointer, so a later AttachHIMGF shows through it. A caller that must
// keep the handle alive has to copy it.
const std::shared_ptr<tagIMGFILEHANDLE>& CPage::GetHIMGF() const { return state_->image_file; }

}  // namespace velmora
