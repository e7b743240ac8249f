// Zoning, the OCR image and post-processing, all over the library's own routines.
#include <algorithm>
#include <bit>

#include "core/settings/keys/layout.h"
#include "engine/entries.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/binarize/inverse_print.h"
#include "imaging/lines/rule_erasure.h"
#include "layout/decomp/decomp.h"
#include "layout/tables/table_zones.h"
#include "page/characters/page_scripts.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// Light print on a dark ground leaves most of its area black.
bool IsInverse(const CImage& image, std::span<const RECT> rects) {
  constexpr double kLeastBlackShare = 0.6;
  int64_t black = 0, all = 0;
  for (const RECT& rect : rects) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      const uint8_t* row = image.Row(y);
      for (int byte = (rect.left + 7) / 8; byte < rect.right / 8; ++byte) black += std::popcount(row[byte]), all += 8;
    }
  }
  return black > kLeastBlackShare * all;
}

bool DrawArea(const CImage& source, std::vector<RECT> rects, CImage& target) {
  for (RECT& rect : rects) rect = Intersection(rect, source.Bounds());
  std::erase_if(rects, [](const RECT& rect) { return IsEmpty(rect); });
  const bool inverse = IsInverse(source, rects);
  for (const RECT& rect : rects) {
    if (!inverse) {
      if (!target.nsW32_CopyRect(&rect, &source, &rect)) return false;
      continue;
    }
    CImage turned;
    if (!InvertPrintArea(source, rect, &turned) || !target.nsW32_CopyRect(&rect, &turned, nullptr)) return false;
  }
  return true;
}

bool DrawZone(const CImage& source, const CZone& zone, CImage& target) {
  if (zone.type != ZT_TABLE || !zone.table || zone.table->Cells().empty()) {
    return DrawArea(source, {zone.Rects().begin(), zone.Rects().end()}, target);
  }
  return std::ranges::all_of(zone.table->Cells(), [&](const CTableCell& cell) {
    return cell.type == ZT_GRAPHIC || DrawArea(source, {CellOnPage(zone, cell)}, target);
  });
}

bool IsDrawn(const CZone& zone) {
  return zone.region && zone.fm != FM_NO_OCR && zone.type != ZT_GRAPHIC && zone.type != ZT_LEFTTEXT &&
         zone.type != ZT_RIGHTTEXT;
}

}  // namespace

RECERR LocateZeltoZones(CPage* page, unsigned descriptor, unsigned /*flags*/, PROGMON_CB* /*progress*/,
                        void* /*context*/) {
  const RECERR result = DecompLocateNew(page, descriptor, false, true);
  if (Failed(result)) return result;
  POLY_BASE& region = page->GetRecord<ZeltoPageData>().region;
  for (int i = 0; i < page->OCRZoneCount(); ++i) page->SetOCRZoneRegion(i, &region);
  return result;
}

RECERR RenderOCRImage(CPage* page, bool /*has_background*/) {
  const CImage* source = page->GetImage(II_BW);
  CImage* target = page->GetImage(II_OCR);
  if (!source || !target) return SetError(IMG_NOIMAGE_ERR);
  const ImageWriteLock writing(*target);
  const ImageReadLock reading(*source);
  if (!writing || !reading) return GetImgErrorCode();
  for (const auto& zone : page->OCRZones()) {
    if (IsDrawn(*zone) && !DrawZone(*source, *zone, *target)) return GetImgErrorCode();
  }
  if (!IsArabicPage(*page)) {
    ErasePageRules(*target, page->Lines(), target->Bounds());
    return REC_OK;
  }
  // On Arabic pages the rule search also takes the strokes that stretch the joins between the letters of a word for
  // rules: erased, they would cut the words apart, so the lines stay as drawn there, but for the rules of a table's
  // grid. The Latin engine that reads an Arabic page beside the Arabic module read those as bars between the cells,
  // where the Arabic reading has no letter to take their place, and the bars stayed in the merged text.
  for (const auto& zone : page->OCRZones()) {
    if (zone->type != ZT_TABLE || !IsDrawn(*zone)) continue;
    for (const RECT& rect : zone->Rects()) EraseGridRules(*target, page->Lines(), zone->rect, rect);
  }
  return REC_OK;
}

// Tables without ruling are looked for where the page's description lets zone location find tables: a page that the
// host described as a form, as one table or as without tables gets none added from its recognised letters, and one
// without tables keeps the search to its automatic zones.
RECERR ZeltoPostProcess(int /*sid*/, CPage* page, bool /*asian*/, bool /*arabic*/, bool /*hebrew*/, int /*options*/) {
  if (sts_DecompEnableNonGrid) RETURN_IF_FAILED(FindNonGriddedTables(*page, page->GetPageDescriptor()));
  SortLettersByCells(*page);
  SetMakeUpEOFFlags(*page);
  return REC_OK;
}

}  // namespace velmora
