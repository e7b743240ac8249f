// Making one page the independent copy of another.
#include "image/image.h"
#include "page/page_state.h"
#include "page/zone_lists/zone_edit.h"

namespace velmora {
namespace {

CImage* CopyImage(const CImage& source, bool format_only, CPage& owner, IMAGEINDEX ii) {
  ImagePtr copy = source.Copy(format_only);
  if (!copy) ThrowError(GetImgErrorCode());
  copy->SetParentPage(&owner);
  copy->SetImageIndex(ii);
  copy->SetChanged(true);
  return copy.release();
}

// An image that stands in several slots does so in the copy too.
void CopyImages(const CPage& source, bool format_only, CPage& page) {
  const ImageSlots& from = source.State().images;
  ImageSlots& to = page.State().images;
  for (const IMAGEINDEX ii : kImageSlots) {
    const CImage* image = from[ii];
    if (!image) continue;
    const IMAGEINDEX first = from.FirstHolding(image);
    to.Set(ii, first < ii ? to[first] : CopyImage(*image, format_only, page, ii));
  }
  if (const CImage* map = from[II_NOISEMAP]) to.Set(II_NOISEMAP, CopyImage(*map, format_only, page, II_NOISEMAP));
}

std::unique_ptr<CZone> CopyZone(const CZone& zone) {
  auto copy = std::make_unique<CZone>(zone);
  copy->region = nullptr;  // it belongs to the source's engine data, which the copy may outlive
  return copy;
}

void CopyZones(const CPage& source, CPage& page) {
  CPageParts& parts = page.State().parts;
  for (const auto& zone : source.UserZones()) {
    const auto& copy = parts.user_zones.emplace_back(zone ? CopyZone(*zone) : nullptr);
    if (!copy) continue;
    copy->u_zone_ind = CZone::kNoZone;
    copy->zoneid = page.CreateZoneId();
  }
  for (const auto& zone : source.OCRZones()) {
    CZone& copy = *parts.ocr_zones.emplace_back(CopyZone(*zone));
    if (!ShareUserZoneId(page, copy)) copy.zoneid = page.CreateZoneId();
  }
  parts.template_attributes = source.GetZoneAttributes();
}

template <class Item>
std::vector<std::remove_const_t<Item>> ToVector(std::span<Item> items) {
  return {items.begin(), items.end()};
}

// Each part is asked for through its accessor, which fetches it when it is still in the source's page file.
void CopyStoredParts(const CPage& source, CPage& page) {
  const CPageParts& from = source.State().parts;
  CPageParts& to = page.State().parts;
  CopyZones(source, page);
  to.lines = ToVector(source.Lines());
  to.frames = ToVector(source.Frames());
  to.text_rects = ToVector(source.GetTxtRects());
  if (source.ExifHandle()) to.exif = from.exif;
  if (source.GetDCProject()) to.classification = from.classification;
}

void CopyPdf(const CPage& source, CPage& page) {
  PagePdf& pdf = page.State().pdf;
  if (source.isPdfInfo()) pdf.info = source.CopyPdfInfo();
  pdf.graphics_mode = source.GetPdfGraphicsMode();
  pdf.graphics_rects = ToVector(source.GetPdfGraphicsRects());
}

void ShareDataStream(const CPage& source, CPage& page) {
  const PageDataStream& from = source.State().stream;
  PageDataStream& to = page.State().stream;
  if (from.compression != SC_NONE && source.GetLoaded(NotLoaded::kDataStream)) {
    const_cast<CPage&>(source).LoadDataStream();
  }
  to.compression = from.compression.load();
  to.flags.Assign(from.flags.Get());
  to.bytes = from.bytes;
}

}  // namespace

void CPage::CopyFrom(const CPage& source, bool format_only) {
  // Before the source is locked: a thread that holds a page may not wait for its images.
  CopyImages(source, format_only, *this);

  const PageLock lock(source);
  const PageState& from = *source.state_;
  state_->names = from.names;
  state_->settings = from.settings;
  state_->original = from.original;
  state_->measures = from.measures;
  state_->page_flags.Assign(from.page_flags.Get());
  state_->preproc_flags.Assign(from.preproc_flags.Get());
  state_->serialization_flags.Assign(from.serialization_flags.Get());
  state_->user_lines = from.user_lines;
  state_->user_frames = from.user_frames;
  state_->letters.CopyFrom(from.letters);
  CopyStoredParts(source, *this);
  CopyPdf(source, *this);
  ShareDataStream(source, *this);
  CopyLangDataFrom(source);
}

}  // namespace velmora
