// The entries that make zones, and the choice of a road by the page description.
#include <algorithm>

#include "core/library_state.h"
#include "layout/decomp/builders.h"
#include "layout/decomp/decomp.h"
#include "layout/decomp/entry.h"
#include "layout/decomp/lines/rule_axis.h"
#include "layout/decomp/lines/rules.h"
#include "layout/page_description.h"
#include "page/page_ref.h"
#include "page/zones/zone.h"
#include "support/log.h"

namespace velmora {
namespace {

// Clears the edited flag. The entries that make zones call it themselves, except
// DecompLocateParams, which leaves the flag as it was.
void MarkZonesCurrent(CPage& page) { page.SetPageFlag(PageFlag::kUserZonesEdited, false); }

// An index without a user zone gives ZONE_INDEX_ERR and leaves the OCR zones alone. The copy stays
// tied to its source by order, index and flag; a user zone index of 0 or more is what tells it
// from a zone that was found.
RECERR DecompCopyUserZone(CPage& page, int index) {
  if (!page.UserZone(index)) return SetError(ZONE_INDEX_ERR);
  // The count before the insertion is the index of the new zone: with three zones present, the
  // copy becomes zone 3.
  const int copy = page.OCRZoneCount();
  if (!page.InsertOCRZone(copy, *page.UserZone(index))) return LastError();
  page.SetOCRZoneOrder(copy, index);
  page.SetOCRZoneUserZoneIndex(copy, index);
  page.SetOCRZoneZflags(copy, kZoneFromUser, true);
  return REC_OK;
}

// The zone must be a single rectangle that equals the image bounds to the pixel; one that is a
// pixel short goes through LocateByUserZones instead.
bool IsOneAutoZone(const CPage& page, const CImage& image) {
  const CZone* zone = page.UserZoneCount() == 1 ? page.UserZone(0) : nullptr;
  return zone && zone->type == ZT_AUTO && zone->RectCount() == 1 && zone->rect == image.Bounds();
}

// Goes through the user zones in their order and stops at the first failure, with the zones
// appended so far still on the page. Ignore and form zones give nothing, and `keepUserZones` holds
// back the copies but not the automatic zones.
RECERR LocateByUserZones(DECOMPSTATE& state, const CImage& image, bool fast) {
  CPage& page = *state.page;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type == ZT_AUTO) {
      // Must be set before the run, which takes from the state the user zone that it works within.
      state.userZone = i;
      RETURN_IF_FAILED(DecompRun(state, image, false, &zone.rect, fast));
    } else if (zone.type != ZT_IGNORE && zone.type != ZT_FORM && !state.keepUserZones) {
      RETURN_IF_FAILED(DecompCopyUserZone(page, i));
    }
  }
  return REC_OK;
}

void DropFoundGraphics(CPage& page) {
  // Runs from the last zone to the first, so that a deletion cannot shift a zone that is still to
  // be looked at past the loop.
  for (int i = page.OCRZoneCount() - 1; i >= 0; --i) {
    if (page.OCRZone(i)->type == ZT_GRAPHIC && page.OCRZone(i)->u_zone_ind < 0) page.DeleteOCRZone(i);
  }
}

// A host that wants no tables gets the text that the decomposition took for one as plain text, read line by line
// across the zone instead of cell by cell.
void TurnFoundTablesIntoText(CPage& page) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->type != ZT_TABLE || page.OCRZone(i)->u_zone_ind >= 0) continue;
    page.AttachTable2OCRZone(i, nullptr);
    page.SetOCRZoneType(i, ZT_FLOW);
  }
}

// The whole page is decomposed for any mix of found or single columns, found or unwanted tables, and found or
// unwanted graphics.
bool IsWholePageLayout(unsigned layout) {
  // Each group of bits is tested by itself, so two accepted values in each of three groups make
  // eight accepted layouts, such as one column with found tables and no graphics.
  const unsigned columns = layout & LZ_COLUMN_MASK, tables = layout & LZ_TABLE_MASK,
                 graphics = layout & LZ_GRAPHICS_MASK;
  return (columns == LZ_COLUMN_AUTO || columns == LZ_COLUMN_ONE) &&
         (tables == LZ_TABLE_AUTO || tables == LZ_TABLE_NO) &&
         (graphics == LZ_GRAPHICS_AUTO || graphics == LZ_GRAPHICS_NO);
}

// The order of the cases matters. A form description ends at once without zones, and one automatic
// zone over the whole image overrides the rest of the description. Other user zones are served
// only for an undescribed or text-only page; with any other layout they fall through to the error
// at the end.
RECERR DecompLocateByDesc(DECOMPSTATE& state, const CImage& image, unsigned descriptor, bool fast) {
  if (descriptor & LZ_FORM) return REC_OK;
  CPage& page = *state.page;
  const unsigned layout = descriptor & kLayoutBits;
  const bool undescribed = layout == 0 || layout == kFindNothing;
  if (IsOneAutoZone(page, image)) {
    RETURN_IF_FAILED(DecompRun(state, image, false, nullptr, fast));
    // The run got no `userZone` in the state, so the link to the page's one user zone, index 0, is
    // set here.
    for (int i = 0; i < page.OCRZoneCount(); ++i) page.SetOCRZoneUserZoneIndex(i, 0);
    return REC_OK;
  }
  if (page.UserZoneCount() > 0) {
    if (undescribed || layout == kFindTextOnly) return LocateByUserZones(state, image, fast);
  } else if (layout == kPageIsOneGraphic) {
    return InsertWholePageGraphic(page);
  } else if (undescribed || IsWholePageLayout(layout)) {
    RETURN_IF_FAILED(DecompRun(state, image, (layout & LZ_COLUMN_MASK) == LZ_COLUMN_ONE, nullptr, fast));
    // An undescribed page keeps all that was found; the two filters below are for layouts that say
    // what is unwanted.
    if (undescribed) return REC_OK;
    if ((layout & LZ_GRAPHICS_MASK) == LZ_GRAPHICS_NO) DropFoundGraphics(page);
    if ((layout & LZ_TABLE_MASK) == LZ_TABLE_NO) TurnFoundTablesIntoText(page);
    return REC_OK;
  }
  Trace(LogModule::kLayout,
        "Legacy/Fast Decomp: unhandled PageDescriptor/UserZone combination. PageDescriptor=%X, # of user zones: %d\n",
        descriptor, page.UserZoneCount());
  return SetError(API_INTERNAL_ERR, "Legacy/Fast Decomp: unhandled PageDescriptor/UserZone combination");
}

// The rectangle is only a carrier for two end points: left and top are the first, right and bottom
// the second. It need not be normalized.
RECLINE LineOf(const RECT& ends, uint16_t width) {
  return {.x1 = ends.left, .y1 = ends.top, .x2 = ends.right, .y2 = ends.bottom, .width = width, .link = 0};
}

// Moves the words, lines and frames out of `copies`, so it can be called once for a run. The rules
// are only read, and each adds one entry to `rules` and one to `axes`, so the same index means the
// same rule in both.
DecompLayout DecompTakeResults(DecompCopies& copies) {
  DecompLayout layout{std::move(copies.outWords), std::move(copies.outLines), std::move(copies.outFrames), {}, {}};
  for (const RuleAxis& axis : kRuleAxes) {
    for (const DECOMPRULE& rule : axis.vertical ? copies.outVRules : copies.outHRules) {
      // The far end takes its place across the rule from the same field as the near end, which
      // makes the line exact: a level rule from (100, 50) that reaches x = 900 ends at (900, 50),
      // even if its box is several pixels high.
      const POINT end = axis.Point(axis.To(rule), rule.*axis.position);
      layout.rules.push_back(LineOf(rule, rule.width));
      layout.axes.push_back(LineOf({rule.x, rule.y, end.x, end.y}, rule.width));
    }
  }
  return layout;
}

bool HasZoneOfType(const CPage& page, ZONETYPE type) {
  return std::ranges::any_of(page.UserZones(), [&](const auto& zone) { return zone->type == type; });
}

// Visits the single rectangles of a zone and not its bounding box, so an irregular zone does not
// affect the area between its parts.
void ForRectsOfType(const CPage& page, ZONETYPE type, FunctionRef<void(const RECT&)> visit) {
  for (const auto& zone : page.UserZones()) {
    if (zone->type == type) std::ranges::for_each(zone->Rects(), visit);
  }
}

}  // namespace

// The library is checked before the handle is looked up, and the body runs only if both are good.
// The page reference lives until the body has returned.
RECERR WithPage(HPAGE handle, FunctionRef<RECERR(CPage&)> body) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef page(handle);
  return page ? body(*page) : PAGE_HANDLE_ERR;
}

// Each call gets a fresh state, so no option or result carries over to the next one. The state is
// built inside the try block, so that an exception from its constructor also becomes an error code
// instead of leaving the API.
RECERR WithDecompState(HPAGE handle, EntryBody body) {
  return WithPage(handle, [&](CPage& page) {
    CImage* image = page.CreateImage(II_BW);
    if (!image) return GetImgErrorCode();
    try {
      DECOMPSTATE state(page);
      return body(state, *image);
    } catch (const std::exception&) {
      return CodeOfCurrentException();
    }
  });
}

RECT AreaInImage(const DECOMPSTATE& state, const CImage& image, const RECT* area) {
  RECT converted = image.Bounds();
  if (area) state.page->TransPre2Ocr(*area, converted);
  return converted;
}

RECERR DecompGetVer(unsigned* version) {
  *version = kLibraryVersion;
  return REC_OK;
}
RECERR DecompInit() { return REC_OK; }
RECERR DecompQuit() { return REC_OK; }

// WithPage comes first so that a bad handle changes nothing. The flag is cleared before the work,
// and therefore also when the decomposition then fails.
RECERR DecompLocate(HPAGE page, bool single_column, const RECT* area) {
  return WithPage(page, [&](CPage& checked) {
    MarkZonesCurrent(checked);
    return DecompLocateParams({.singleColumn = single_column, .area = area}, page);
  });
}

RECERR DecompLocateParams(const DecompParams& params, HPAGE page) {
  return WithDecompState(page, [&](DECOMPSTATE& state, CImage& image) {
    state.usePageLines = params.usePageLines;
    // The old zones go only once the image is at hand: without an image they survive, while a
    // failed run has already lost them.
    state.page->FreeOCRZoneBuffer();
    return DecompRun(state, image, params.singleColumn, params.area, params.fast);
  });
}

RECERR DecompLocateFast(HPAGE page, bool single_column, const RECT* area, unsigned flags) {
  return WithDecompState(page, [&](DECOMPSTATE& state, CImage& image) {
    state.fullAnalysis = false;
    // The flags switch stages off, so 0 runs both ordering and columns, and 3 runs neither.
    state.runRend = !(flags & kFastWithoutOrder);
    state.doColumns = !(flags & kFastWithoutColumns);
    CImage work;
    // Sets `state.area` to match the mapped view, so the builder below must be given that area and
    // not the caller's.
    RETURN_IF_FAILED(DecompMapArea(state, image, AreaInImage(state, image, area), work));
    // Declared after `work`, so it is destroyed first and resets the parent page while the image
    // still exists.
    const ScopedParentPage parent(work, *state.page);
    // A page that could not be read, or whose zones could not be placed, is reported as such, not as zoned.
    const RECERR result = DecompBuildZonesFast(state, work, single_column, state.area);
    MarkZonesCurrent(*state.page);
    return result;
  });
}

RECERR DecompLocateNew(HPAGE page, unsigned descriptor, bool fast, bool lines_to_page) {
  return WithDecompState(page, [&](DECOMPSTATE& state, CImage& image) {
    state.linesBorrowed = lines_to_page;
    const RECERR result = DecompLocateByDesc(state, image, descriptor, fast);
    // Done whatever the result, so after a failure the page's lines are still replaced by what the
    // state holds.
    if (lines_to_page) DecompLinesToPage(state, *state.page);
    MarkZonesCurrent(*state.page);
    return result;
  });
}

RECERR DecompLocateMICR(HPAGE page, unsigned descriptor) {
  return WithDecompState(page, [&](DECOMPSTATE& state, CImage& image) {
    // The rectangles must be collected before the decomposition, which appends OCR zones of its
    // own; those must not be blanked.
    const auto blank = [&](const CZone& zone) {
      std::ranges::copy(zone.Rects(), std::back_inserter(state.clearRects));
    };
    for (const auto& zone : state.page->OCRZones()) blank(*zone);
    for (const auto& zone : state.page->UserZones()) {
      if (zone->type != ZT_AUTO) blank(*zone);
    }
    const RECERR result = DecompLocateByDesc(state, image, descriptor, false);
    MarkZonesCurrent(*state.page);
    return result;
  });
}

RECERR ConvertUserZoneToOCRZone(HPAGE page, int user_zone) {
  return WithPage(page, [&](CPage& checked) {
    const RECERR result = DecompCopyUserZone(checked, user_zone);
    MarkZonesCurrent(checked);
    return result;
  });
}

RECERR DecompPdfWordZones(HPAGE page, int* line_count) {
  const auto zone_words = [&](DECOMPSTATE& state, CImage& image) -> RECERR {
    DECOMPRESULT found;
    // Must not be a fast run, since only the full one fills `found`. The zones that it appends are
    // a by-product, thrown away below together with the older ones.
    RETURN_IF_FAILED(DecompRun(state, image, false, nullptr, false, &found));
    if (line_count) *line_count = static_cast<int>(found.textLines.size());
    state.page->FreeOCRZoneBuffer();
    CZone zone;
    zone.type = ZT_FLOW;
    for (const DECOMPWORD& word : found.words) {
      zone.rect = word.rect;
      if (!state.page->InsertOCRZone(state.page->OCRZoneCount(), zone)) return LastError();
    }
    return REC_OK;
  };
  return WithPage(page, [&](CPage& checked) {
    // Pages without pixels are turned away before WithDecompState, which would ask for their
    // image.
    return checked.GetPreprocFlags(Preproc::kNoPixels) ? ZONE_NOTFOUND_WARN : WithDecompState(page, zone_words);
  });
}

RECERR DecompLegacy(HPAGE page, unsigned descriptor, DecompLayout& layout, unsigned flags) {
  return WithDecompState(page, [&](DECOMPSTATE& state, CImage& image) -> RECERR {
    // The options must be in the state before the run. Unlike DecompLocateNew, this entry does not
    // clear the edited flag of the user zones.
    state.keepResults = true;
    state.doEdgeColumns = !(flags & kKeepEdgeColumns);
    state.doGrids = !(flags & kWithoutGrids);
    RETURN_IF_FAILED(DecompLocateByDesc(state, image, descriptor, false));
    layout = DecompTakeResults(state.copies);
    return REC_OK;
  });
}

RECERR DecompForTitle(HPAGE page, unsigned descriptor, std::vector<RECT>& words, std::vector<RECT>& lines) {
  DecompLayout layout;
  RETURN_IF_FAILED(DecompLegacy(page, descriptor, layout, 0));
  words = std::move(layout.words);
  lines = std::move(layout.lines);
  return REC_OK;
}

bool DecompHasAutoZone(const CPage& page) { return HasZoneOfType(page, ZT_AUTO); }
// Also true for a page without user zones.
bool DecompNoAutoOrIgnoreZone(const CPage& page) { return !DecompHasAutoZone(page) && !HasZoneOfType(page, ZT_IGNORE); }

void DecompClearIgnoreZones(const CPage& page, CImage& image) {
  ForRectsOfType(page, ZT_IGNORE, [&](const RECT& rect) { image.ClearRect(&rect); });
}

void DecompCopyAutoZones(const CPage& page, const CImage& source, CImage& target) {
  // The whole target is cleared first, then each rectangle is copied to the same coordinates, so
  // both images must share one pixel grid.
  target.ClearRect(nullptr);
  ForRectsOfType(page, ZT_AUTO, [&](const RECT& rect) { target.nsW32_CopyRect(&rect, &source, &rect); });
}

RECERR InsertWholePageGraphic(CPage& page) {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  CZone zone;
  zone.rect = image->Bounds();
  zone.type = ZT_GRAPHIC;
  zone.fm = FM_NO_OCR;
  // Index 0 puts the graphic before the existing zones, whose indexes all move up by one.
  return page.InsertOCRZone(0, zone) ? REC_OK : LastError();
}

}  // namespace velmora
