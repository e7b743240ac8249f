/*
 * Cleans a page's black-and-white image in place, in two separate passes. One has the Zelto module
 * remove rule lines over the whole image and then puts back the pixels of barcode and mark areas
 * that it saved beforehand. The other finds the page's components on a scratch copy and clears, in
 * each text zone, the strips where a component reaches in from above or below.
 */
#include "engine/form/form_cleanup.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/line_removal.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/tables/form_field_cleanup.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// How far outside a zone a component must begin to count as an intruder, and how deep it may reach in.
constexpr int kOutsideReach = 10;
constexpr int kIntrusionDepth = 12;

bool IsProtected(const CZone& zone) {
  if (zone.type == ZT_FLOW) return zone.fm == FM_BARCODE || zone.fm == FM_OMR;
  return zone.type == ZT_IGNORE && zone.GetAnchorInfo() && zone.GetAnchorInfo()->GetType() == AC_BARCODE;
}

struct KeptArea {
  RECT rect;
  CImage pixels;
};

bool IsTextZone(const CZone& zone) { return zone.fm == FM_DEFAULT || zone.fm == FM_PLIXFONT; }

// A component that starts well above the zone and ends a little inside it, less deep than it stands out above.
std::optional<RECT> SliceOverTop(const RECT& zone, const RECT& part) {
  // With the zone's top at 100, a part from 80 to 110 counts: it reaches in by 10, half of the 20
  // above. One that ends at 111 does not, though it is within the 12 allowed.
  const bool crosses = part.top < zone.top - kOutsideReach && part.right > zone.left && part.left < zone.right &&
                       zone.top < part.bottom && part.bottom <= zone.top + kIntrusionDepth &&
                       part.bottom - zone.top <= (zone.top - part.top) / 2;
  if (!crosses) return std::nullopt;
  return RECT{std::max(zone.left, part.left), zone.top, std::min(zone.right, part.right), part.bottom};
}

// The mirror image of SliceOverTop: the part begins a little above the lower edge and hangs out
// below it by at least twice as much.
std::optional<RECT> SliceOverBottom(const RECT& zone, const RECT& part) {
  const bool crosses = part.bottom > zone.bottom + kOutsideReach && part.right > zone.left && part.left < zone.right &&
                       zone.bottom - kIntrusionDepth <= part.top && part.top < zone.bottom &&
                       zone.bottom - part.top <= (part.bottom - zone.bottom) / 2;
  if (!crosses) return std::nullopt;
  return RECT{std::max(zone.left, part.left), part.top, std::min(zone.right, part.right), zone.bottom};
}

}  // namespace

RECERR ImgFormRemoveLines(CPage& page) {
  if (!page.CreateImage(II_BW) || !page.SeparateImage(II_BW)) return LastError();
  CImage& bw = *page.GetImage(II_BW);
  std::vector<KeptArea> kept;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!IsProtected(zone)) continue;
    KeptArea& area = kept.emplace_back(KeptArea{zone.rect, {}});
    // Without its pixels an entry has nothing to put back, so it goes again.
    if (!area.pixels.GetImageArea(&bw, &zone.rect)) kept.pop_back();
  }
  std::vector<RLINE> found;
  const RECERR removal = ZeltoLineRemoval(bw, bw.Bounds(), 0, {}, found);
  if (Failed(removal)) return removal;
  page.DeleteLine(-1);
  // The removal covered the whole image, so the saved areas go back before the form-field cleanup
  // works on it.
  for (const KeptArea& area : kept) {
    const RECT whole = area.pixels.Bounds();
    bw.nsW32_CopyRect(&area.rect, &area.pixels, &whole);
  }
  ImgFormFieldZonesCleanup(bw, page, kAllFormZones);
  return REC_OK;
}

RECERR ImgFormZoneCleanup(CPage& page) {
  if (!page.CreateImage(II_BW)) return LastError();
  CImage& bw = *page.GetImage(II_BW);
  std::unique_ptr<CPage> temp(new CPage(false));
  ImagePtr copy = bw.Copy();
  if (!temp || !copy || !temp->Attach(II_CURRENT, std::move(copy))) return LastError();
  DecompLayout layout;
  RETURN_IF_FAILED(DecompLegacy(temp->Handle(), kDefaultPageDescriptor, layout, 0));
  std::vector<RECT>& parts = layout.words;
  if (parts.empty()) return REC_OK;
  // The search below goes by the bottom edge, so that has to be the leading sort key.
  std::ranges::sort(
      parts, [](const RECT& a, const RECT& b) { return a.bottom != b.bottom ? a.bottom < b.bottom : a.left < b.left; });
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!IsTextZone(zone)) continue;
    const RECT box = zone.rect;
    // Parts that end above the zone's top can reach over neither edge and are skipped.
    auto part = std::ranges::lower_bound(parts, box.top, {}, [](const RECT& rect) { return rect.bottom; });
    // For a zone from 100 to 140 the scan stops at the first part whose top lies below 180, one
    // zone height under it.
    for (; part != parts.end() && part->top <= 2 * box.bottom - box.top; ++part) {
      if (const std::optional<RECT> slice = SliceOverTop(box, *part)) bw.ClearRect(&*slice);
      if (const std::optional<RECT> slice = SliceOverBottom(box, *part)) bw.ClearRect(&*slice);
    }
  }
  return REC_OK;
}

}  // namespace velmora
