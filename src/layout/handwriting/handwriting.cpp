/*
 * Has a neural engine pick the handwriting out of the black-and-white image of a page, then
 * removes it, isolates it, or turns it into zones or a new page, as the bits of `ops` ask.
 * LocateHandwritingZones checks the request, settles the working area and gets an image of the
 * written ink as large as the page image. Zones are derived from that ink before the page image is
 * altered. Failures come back as result codes, including those thrown further down.
 */
#include "layout/handwriting/handwriting.h"

#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "image/neural/neural_net.h"
#include "layout/handwriting/written_zones.h"
#include "page/images/page_geometry.h"
#include "page/zones/zone_lists.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr unsigned kChangesImage = kRemoveHandwriting | kKeepOnlyHandwriting;

bool AreValid(unsigned ops, bool has_page_output) {
  if ((ops & kChangesImage) == kChangesImage) return false;
  // Zones for a new page need the page as well: 8 alone is refused, while 4 or 12 passes if there
  // is somewhere to put the page.
  return ops & kMakeHandwritingPage ? has_page_output : !(ops & kMakeHandwritingZones);
}

RECERR WorkingArea(const CPage& page, IMAGEINDEX rect_image, const RECT* rect, RECT& area) {
  const RECT whole = area = page.GetImage(II_BW)->Bounds();
  if (!rect) return REC_OK;
  SIZE size = {};
  RETURN_IF_FAILED(GetImgSize(page, rect_image, size));
  if (IsEmpty(*rect) || !Contains(RectOfSize(size), *rect)) return SetImgErrorCode(IMG_RECT_ERR);
  area = *rect;
  RETURN_IF_FAILED(ImgTransformRect(page, II_BW, rect_image, area));
  // The rectangle was checked in the coordinates of its own image, so after the transform it is
  // clipped to the black-and-white one.
  area = Intersection(area, whole);
  return REC_OK;
}

// `handwriting` gets the size of the whole image.
RECERR FindWrittenInk(CImage& image, const RECT& area, int option, CImage& handwriting) {
  // The lock is held until the function returns, and so covers both the set-up of the engine and
  // its run.
  const std::lock_guard lock(NeuralEngineLock());
  CLNNet* engine = nullptr;
  if (const RECERR result = IniNN(NeuralPurpose::kHandwriting, &engine); result != REC_OK) return result;
  if (area == image.Bounds()) return engine->LocateHandwriting(&image, &handwriting, option);

  CImage part, found;
  if (!part.GetImageArea(&image, &area)) return GetImgErrorCode();
  if (const RECERR result = engine->LocateHandwriting(&part, &found, option); result != REC_OK) return result;
  // What was found in the part is pasted back at its place in a blank full-size image, so that the
  // ink lines up with the page when it is copied or XORed.
  return ImgResult(handwriting.CreateCleared(image.GetSize(), image.GetResolution(), 1) &&
                   handwriting.nsW32_CopyRect(&area, &found, nullptr));
}

RECERR ReplaceZones(CPage& page, std::span<const RECT> rects) {
  // The old zones go first, so a failed insert leaves the page with just the new zones added
  // before it.
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  for (const RECT& rect : rects) {
    const ZONE zone = {.rect = rect, .type = ZT_FLOW, .fm = FM_HANDPRINT};
    RETURN_IF_FAILED(UserZoneInsertRecord(page, II_BW, zone, page.UserZoneCount()));
  }
  return REC_OK;
}

RECERR MakePage(ImagePtr handwriting, std::span<const RECT> zones, std::unique_ptr<CPage>& result) {
  auto page = std::make_unique<CPage>();
  // One image serves as both the current and the black-and-white image of the new page.
  if (!page->Attach(II_CURRENT, std::move(handwriting)) || !page->Attach(II_BW, page->GetImage(II_CURRENT)))
    return LastError();
  RETURN_IF_FAILED(ReplaceZones(*page, zones));
  result = std::move(page);
  return REC_OK;
}

}  // namespace

RECERR LocateHandwritingZones(CPage& page, IMAGEINDEX rect_image, const RECT* rect, unsigned ops, int engine_option,
                              std::unique_ptr<CPage>* new_page, std::unique_ptr<CImage>* clean_image) try {
  // Refused operations return before the reset below, so the caller's `new_page` keeps what it
  // held.
  if (!AreValid(ops, new_page)) return SetError(API_PARAMETER_ERR);
  if (new_page) new_page->reset();
  if (!page.CreateImage(II_BW) || ((ops & kChangesImage) && !page.SeparateImage(II_BW))) return GetImgErrorCode();
  CImage& image = *page.GetImage(II_BW);
  RECT area = {};
  RETURN_IF_FAILED(WorkingArea(page, rect_image, rect, area));

  auto handwriting = std::make_unique<CImage>();
  if (const RECERR result = FindWrittenInk(image, area, engine_option, *handwriting); result != REC_OK) return result;
  std::vector<RECT> zones;
  if (ops & (kMakeHandwritingZones | kZoneHandwritingOnPage))
    RETURN_IF_FAILED(CreateZonesFromTextLines(*handwriting, zones));

  // Only `area` is overwritten; print outside it stays.
  if ((ops & kKeepOnlyHandwriting) && !image.nsW32_CopyRect(&area, handwriting.get(), &area)) return GetImgErrorCode();
  if (ops & kRemoveHandwriting) {
    if (clean_image) *clean_image = image.Copy();
    CImage* cleaned = clean_image ? clean_image->get() : &image;
    // XOR turns white what is black in both images. This relies on the found ink being part of the
    // image: a pixel black in the ink alone would turn black.
    if (!cleaned || !XorImgs(cleaned, handwriting.get())) return GetImgErrorCode();
  }
  if (ops & kZoneHandwritingOnPage) RETURN_IF_FAILED(ReplaceZones(page, zones));
  // Zones found just for the given page must not reach the new one: with 4 and 16 set, the new
  // page gets the ink and no zones.
  if (!(ops & kMakeHandwritingZones)) zones.clear();
  return ops & kMakeHandwritingPage ? MakePage(std::move(handwriting), zones, *new_page) : REC_OK;
} catch (RECERR error) {
  // Seed throws such a code when it cannot copy the image.
  return error;
} catch (...) {
  LogError(LogModule::kApi, "kRecLocateHandwriting");
  return SetError(API_INTERNAL_ERR);
}

}  // namespace velmora
