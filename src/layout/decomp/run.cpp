// One run over an area of the page: the work image before it, and the tidying of the zones after it.
#include <algorithm>

#include "image/image.h"
#include "imaging/binarize/gray_conversion.h"
#include "layout/decomp/builders.h"
#include "layout/decomp/entry.h"
#include "layout/decomp/lines/rules.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// The part of a text zone that a picture in it takes away. A picture that stops just short of a side of the zone would
// leave a sliver beside it, too narrow to hold text, and the zone could not keep its form of stacked bands around both:
// the picture would stay whole in the zone and be read as text. The cut reaches to that side instead. Beside a picture
// no line of text fits in an eighth of an inch; above or below it, a photograph's credit or caption in small type, set
// close, does, and only a strip lower than any line's letters counts as a sliver.
RECT PictureCut(const RECT& text, const RECT& picture, SIZE resolution) {
  constexpr int kSideSliversPerInch = 8, kLineSliversPerInch = 24;
  const int across = resolution.cx / kSideSliversPerInch, down = resolution.cy / kLineSliversPerInch;
  RECT cut = picture;
  if (cut.left - text.left < across) cut.left = std::min(cut.left, text.left);
  if (text.right - cut.right < across) cut.right = std::max(cut.right, text.right);
  if (cut.top - text.top < down) cut.top = std::min(cut.top, text.top);
  if (text.bottom - cut.bottom < down) cut.bottom = std::max(cut.bottom, text.bottom);
  return cut;
}

}  // namespace

void DecompCutGraphicsOutOfText(CPage& page, SIZE resolution) {
  const PageLock lock(page);
  for (const auto& graphic : page.OCRZones()) {
    if (graphic->type != ZT_GRAPHIC) continue;
    for (const auto& text : page.OCRZones()) {
      if (text->type != ZT_FLOW || !IsOverlapRects(text->rect, graphic->rect)) continue;
      text->SubRect(PictureCut(text->rect, graphic->rect, resolution), true, true);
    }
  }
}

namespace {

// A white image that holds only the zone's rectangles.
RECERR CopyZone(DECOMPSTATE& state, const CImage& image, const CZone& zone, const RECT& area, CImage& work) {
  if (!work.CreateCleared(SizeOf(area), image.GetResolution(), 1)) return GetImgErrorCode();
  state.originX = area.left;
  state.originY = area.top;
  state.area = work.Bounds();
  for (const RECT& source : zone.Rects()) {
    const RECT target = Offset(source, -area.left, -area.top);
    if (!work.nsW32_CopyRect(&target, &image, &source)) return GetImgErrorCode();
  }
  return REC_OK;
}

RECERR MakeWorkImage(DECOMPSTATE& state, const CImage& image, const RECT& area, CImage& work) {
  const CZone* zone = state.page->UserZone(state.userZone);
  RETURN_IF_FAILED(zone && zone->RectCount() > 1 ? CopyZone(state, image, *zone, area, work)
                                                 : DecompMapArea(state, image, area, work));
  for (const RECT& known : state.clearRects) {
    const RECT blank = Intersection(Offset(known, -state.originX, -state.originY), state.area);
    if (!IsEmpty(blank) && !work.ClearRect(&blank)) return GetImgErrorCode();
  }
  return REC_OK;
}

// Adds the other zone's rectangles outward from the first that meets this one, so that each finds something to join.
bool JoinZone(CPage& page, int index, int other_index) {
  const CZone& zone = *page.OCRZone(index);
  const std::span<const RECT> rects = page.OCRZone(other_index)->Rects();
  const auto meeting = std::ranges::find_if(rects, [&](const RECT& rect) { return zone.IntersectRect(rect); });
  if (meeting == rects.end()) return false;
  const auto add = [&](const RECT& rect) { return page.AddOCRZoneRectPizzaBox(index, rect); };
  return std::all_of(meeting, rects.end(), add) && std::all_of(std::reverse_iterator(meeting), rects.rend(), add) &&
         page.DeleteOCRZone(other_index);
}

void JoinIntersectingText(CPage& page) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->type != ZT_FLOW) continue;
    const RECT box = page.OCRZone(i)->rect;
    for (int k = i + 1; k < page.OCRZoneCount();) {
      const CZone& other = *page.OCRZone(k);
      if (other.type != ZT_FLOW || !IsOverlapRects(box, other.rect) || !JoinZone(page, i, k)) ++k;
    }
  }
}

// The rules of the work image's area. Those of a page with a background layer, or of a gray page whose light rules
// its black-and-white image may have lost, are searched in the same area of an image that holds them; without them a
// ruled table, such as one of two columns that nothing else marks as a table, would be read column by column.
RECERR FindAreaLines(DECOMPSTATE& state, const CImage& image, const RECT& area, const CImage& work) {
  ImagePtr rules;
  RETURN_IF_FAILED(DecompRulesImage(*state.page, &rules));
  if (!rules || rules->GetSize() != image.GetSize()) return DecompFindLines(state, work, state.area);
  CImage rules_work;
  RETURN_IF_FAILED(MakeWorkImage(state, *rules, area, rules_work));
  const ScopedParentPage parent(rules_work, *state.page);
  state.rulesApart = true;
  // The rules of a gray page come from the gray, where the edges of its tints look like rules too.
  const CImage* current = state.page->GetImage(II_CURRENT);
  const bool of_gray = current && IsPlainGray(*current) && current->GetSize() == rules->GetSize();
  RETURN_IF_FAILED(DecompFindLines(state, rules_work, state.area, nullptr, of_gray ? current : nullptr));
  DecompDropRulesOfGrayAreas(state, rules_work);
  return REC_OK;
}

}  // namespace

RECERR DecompMapArea(DECOMPSTATE& state, const CImage& image, const RECT& area, CImage& work) {
  constexpr int kByteMask = ~7;
  const RECT mapped{area.left & kByteMask, area.top, area.right, area.bottom};
  state.originX = mapped.left;
  state.originY = mapped.top;
  if (!image.RectValidate(&area) || !work.MapImg(&image, &mapped)) return GetImgErrorCode();
  state.area = Offset(area, -mapped.left, -mapped.top);
  return REC_OK;
}

RECERR DecompRun(DECOMPSTATE& state, const CImage& image, bool single_column, const RECT* area, bool fast,
                 DECOMPRESULT* record) {
  constexpr int kDone = 100;
  state.progress = 0;
  DecompReportProgress(state);
  CImage work;
  RETURN_IF_FAILED(MakeWorkImage(state, image, area ? *area : image.Bounds(), work));
  const ScopedParentPage parent(work, *state.page);
  if (fast) {
    state.fullAnalysis = false;
    state.result = DecompBuildZonesFast(state, work, single_column, state.area);
  } else {
    RETURN_IF_FAILED(FindAreaLines(state, image, area ? *area : image.Bounds(), work));
    DecompReportProgress(state);
    state.result = DecompBuildZones(state, work, single_column, state.area, record);
    DecompFreeLines(state, record);
  }
  DecompCutGraphicsOutOfText(*state.page, {state.dpiX, state.dpiY});
  JoinIntersectingText(*state.page);
  DecompReportProgress(state, kDone);
  return state.result;
}

}  // namespace velmora
