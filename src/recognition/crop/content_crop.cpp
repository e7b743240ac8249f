/*
 * Finds the rectangle that a page's content fills by zoning the page, then crops the image to it
 * or whitens what lies outside. GetContentRect does the finding for both AutoCropImg and
 * RemoveBorders: it drops the old zones, zones the page under temporary settings, takes the
 * engine's margins or else the union of zones and frames, and clears the page's zones, lines and
 * frames again. Its rectangle is in coordinates of the current image, which has to exist
 * beforehand. The callers then widen or relax that rectangle before they change pixels.
 */
#include "recognition/crop/content_crop.h"

#include <velmora/zoning.h>

#include <algorithm>
#include <vector>

#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "engine/module.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/enhance/area_fill.h"
#include "preprocess/enhance/reshape.h"
#include "recognition/zoning/zone_locate.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr int kEvery = -1;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// No progress reports, no rotated or vertical text, no character set selection, no titles and no kind of page to
// detect: zoning only has to say where something is.
constexpr int kContentDecompFlags = 155;

// Runs before zoning, so that old zones cannot enter the union, and again once the content has
// been read from the new ones.
void ForgetZones(CPage& page) {
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
}

// The preference for the fast engine replaces only the automatic choice; a method that was set
// explicitly stands. DCM_LEGACY is refused by ByZelto, so the content then comes from zones and
// frames.
DECOMP_METHOD ContentMethod() {
  const auto method = sts_DecompMethod.As<DECOMP_METHOD>();
  return method == DCM_AUTO && sts_PreferFastEngine ? DCM_LEGACY : method;
}

bool ByZelto(DECOMP_METHOD method) { return method == DCM_AUTO || method == DCM_STANDARD; }

RECERR ZonePage(CPage& page, DECOMP_METHOD method) {
  // Has to stand before the assignments below, which are meant for this zoning alone and not for
  // the caller's settings.
  TemporaryCollection settings;
  settings.SilenceProgress();
  sts_DecompFindRotatedText = false;
  sts_DecompFlags = kContentDecompFlags;
  sts_DecompPageDesc = 0;
  if (!ByZelto(method)) return DecompLocateNew(page.Handle(), 0, false, true);
  sts_DecompMethod = DCM_STANDARD;
  return ZoneLocate(page);
}

// The margins of the engine, or nothing when it cannot give them.
bool ZeltoContent(CPage& page, RECT& content) {
  OZelto& zelto = ModuleStore().Zelto();
  const ModuleUse use(zelto);
  if (use.Result() != REC_OK) return false;
  const SavedError saved;  // a missing service sends the finder to the zones
  return zelto.GetMargins(page, content) == REC_OK;
}

// Starts from an inverted rectangle, which the first zone or frame replaces: {10, 20, 50, 60} and
// {30, 5, 90, 40} give {10, 5, 90, 60}. With nothing to unite, left stays INT32_MAX, and the
// caller takes that as no content.
RECT UnionOfZonesAndFrames(const CPage& page) {
  RECT united = kInvertedRect;
  const auto extend = [&](const RECT& r) {
    united = {std::min(united.left, r.left), std::min(united.top, r.top), std::max(united.right, r.right),
              std::max(united.bottom, r.bottom)};
  };
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    RECT zone = page.OCRZone(i)->rect;
    // A rectangle that cannot be mapped is left out, since its OCR coordinates do not fit the
    // others.
    if (Failed(page.TransOcr2Pre(zone, zone))) continue;
    extend(zone);
  }
  for (int i = 0; i < page.FrameCount(); ++i) {
    RECT frame = page.Frame(i)->rect;
    if (Failed(page.TransOcr2Pre(frame, frame))) continue;
    extend(frame);
  }
  return united;
}

}  // namespace

RECERR GetContentRect(CPage& page, bool& found, RECT& content) {
  found = false;
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetError(IMG_NOIMAGE_ERR);
  const RECT bounds = current->Bounds();
  // Until content is found, the result is the whole image with `found` false.
  content = bounds;
  ForgetZones(page);
  const DECOMP_METHOD method = ContentMethod();
  const RECERR zoned = ZonePage(page, method);
  // A page without zones goes on, because the engine's margins or the frames may still give
  // content.
  if (zoned != REC_OK && zoned != ZONE_NOTFOUND_WARN) return SetError(zoned);

  RECT united;
  if (ByZelto(method) && ZeltoContent(page, united)) {
    // The engine's mark for no content is read before mapping: scaled, it would pass for a rectangle.
    if (united.left == INT32_MAX) return SetError(ZONE_NOTFOUND_WARN);
    RETURN_IF_FAILED(page.TransOcr2Pre(united, united));
  } else {
    // Also reached when the Zelto engine did the zoning but gave no margins.
    united = UnionOfZonesAndFrames(page);
    if (united.left == INT32_MAX) return SetError(ZONE_NOTFOUND_WARN);
  }
  // Only now may the zones and frames go, as the union above is read from them.
  ForgetZones(page);
  page.DeleteLine(kEvery);
  page.DeleteFrame(kEvery);
  content = {std::max<int>(united.left, 0), std::max<int>(united.top, 0), std::min<int>(united.right, bounds.right),
             std::min<int>(united.bottom, bounds.bottom)};
  found = true;
  return REC_OK;
}

RECERR AutoCropImg(CPage& page, int margin_x, int margin_y, unsigned flags) {
  if (margin_x < 0 || margin_y < 0) return SetError(API_PARAMETER_ERR);
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetError(PAGE_HANDLE_ERR);
  // Kept from before the crop: the strips below are measured against the old edges.
  const SIZE size = current->GetSize();
  bool found = false;
  RECT content;
  const RECERR result = GetContentRect(page, found, content);
  if (!found) return result;
  // Content that fills the image leaves no room for margins, so nothing is cropped or painted.
  if (content == current->Bounds()) return REC_OK;

  // In 64 bits, so that a margin as wide as an int reaches the edge of the image rather than wrapping.
  const auto widened = [](int32_t edge, int margin) { return int64_t{edge} + margin; };
  // With a margin of 80, content that starts at 100 is cropped from 20, and content that starts at
  // 30 from 0.
  const RECT crop = {static_cast<int32_t>(std::max<int64_t>(0, widened(content.left, -margin_x))),
                     static_cast<int32_t>(std::max<int64_t>(0, widened(content.top, -margin_y))),
                     static_cast<int32_t>(std::min<int64_t>(size.cx, widened(content.right, margin_x))),
                     static_cast<int32_t>(std::min<int64_t>(size.cy, widened(content.bottom, margin_y)))};
  RETURN_IF_FAILED(ImgCrop(page, crop, II_CURRENT));
  if (!(flags & kPaintCropMargins)) return REC_OK;

  // The margins that were added around the content become white.
  const int width = crop.right - crop.left, height = crop.bottom - crop.top;
  // The strips are in coordinates of the cropped image. Each is as wide as the margin that found
  // room: content at 30 with a margin of 80 gives a left strip of 30.
  std::vector<RECT> strips;
  if (content.left > 0) strips.push_back({0, 0, std::min<int>(content.left, margin_x), height});
  if (content.top > 0) strips.push_back({0, 0, width, std::min<int>(content.top, margin_y)});
  if (content.right < size.cx)
    strips.push_back({width - std::min<int>(size.cx - content.right, margin_x), 0, width, height});
  if (content.bottom < size.cy)
    strips.push_back({0, height - std::min<int>(size.cy - content.bottom, margin_y), width, height});
  // A margin of 0 gives a strip without area.
  std::erase_if(strips, [](const RECT& strip) { return IsEmpty(strip); });
  if (strips.empty()) return REC_OK;
  return ImgFillRect(page, II_CURRENT, strips.data(), static_cast<int>(strips.size()), 255, 255, 255);
}

RECERR DoAutoCrop(CPage& page, int mode) {
  struct Margins {
    int x, y;
  };
  constexpr Margins kWide = {80, 100}, kWider = {120, 150}, kNarrow = {40, 50};
  const Margins margins = mode == 1 ? kWide : mode == 2 ? kWider : kNarrow;
  return AutoCropImg(page, margins.x, margins.y, kPaintCropMargins);
}

RECERR RemoveBorders(CPage& page, unsigned border) {
  if (border == 0) return SetError(API_PARAMETER_ERR);
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetError(IMG_NOIMAGE_ERR);
  const SIZE size = current->GetSize();
  if (!page.CreateImage(II_BW)) return GetImgErrorCode();
  bool found = false;
  RECT content;
  RETURN_IF_FAILED(GetContentRect(page, found, content));
  if (!found) return ZONE_NOTFOUND_WARN;

  // Only the band along the edges is painted; content that reaches into it keeps the band's inner part.
  const int band = static_cast<int>(std::min<unsigned>(border, INT32_MAX));
  // In an image 1000 wide with a band of 50, content from 200 to 980 becomes 50 to 980, so columns
  // 0 to 49 and 980 to 999 are painted. Content that starts at 20 keeps its left edge.
  content.left = std::min<int>(content.left, band);
  content.top = std::min<int>(content.top, band);
  // A band as wide as the image leaves the content's own edge, and all beyond it is painted.
  if (size.cx > band) content.right = std::max<int>(content.right, size.cx - band);
  if (size.cy > band) content.bottom = std::max<int>(content.bottom, size.cy - band);
  return FillImgArea(page, &content, kOpaqueWhite, kFillOutside);
}

}  // namespace velmora
