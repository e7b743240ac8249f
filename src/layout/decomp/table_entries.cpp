// The entries that make tables: of one zone, or of the page's rule lines.
#include <algorithm>

#include "imaging/binarize/gray_conversion.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/builders.h"
#include "layout/decomp/decomp.h"
#include "layout/decomp/entry.h"
#include "layout/decomp/grids/ruled_cells.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/lines/rules.h"
#include "layout/decomp/refine/refine.h"
#include "layout/page_description.h"
#include "page/page.h"
#include "page/table/zone_tables.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// These are small steps of a larger job, and report no progress of their own.
RECERR WithTableState(const char* entry, HPAGE handle, EntryBody body) {
  const RECERR result = WithDecompState(handle, [&](DECOMPSTATE& state, CImage& image) {
    state.progressCallback = nullptr;
    return body(state, image);
  });
  if (Failed(result)) LogError(LogModule::kApi, "[%i] %s Return 0x%x", RmGetSID(), entry, result);
  return result;
}

RECERR RefuseZone(const char* entry, const char* reason) {
  LogError(LogModule::kApi, "[%i] %s:%s", RmGetSID(), entry, reason);
  return SetError(API_PARAMETER_ERR);
}

// Changes a user or an OCR zone.
class ZoneEditor {
 public:
  ZoneEditor(CPage& page, ZoneList list, int index) : page_(page), user_(list == ZoneList::kUser), index_(index) {}

  // Forgets what the zone has been taken for so far.
  void MakePlain() {
    const CZone& zone = user_ ? *page_.UserZone(index_) : *page_.OCRZone(index_);
    // Copied before anything changes, because the tests below ask what the zone was, not what the
    // calls between them make of it.
    const ZONETYPE type = zone.type;
    Attach(nullptr);
    if (type == ZT_TABLE || type == ZT_GRAPHIC) SetType(ZT_FLOW);
    if (type == ZT_GRAPHIC && zone.fm == FM_NO_OCR) SetMethod(FM_DEFAULT);
  }
  void MakeTable(const CTable& grid) {
    // The zone gets a copy of its own, so the grid in the block table stays with its block.
    Attach(std::make_unique<CTable>(grid));
    SetType(ZT_TABLE);
  }
  void SetType(ZONETYPE type) { user_ ? page_.SetUserZoneType(index_, type) : page_.SetOCRZoneType(index_, type); }
  void SetMethod(FILLINGMETHOD method) {
    // The cast makes both arms of the conditional void, which the operator needs when one of them
    // is.
    user_ ? page_.SetUserZoneFM(index_, method) : void(page_.SetOCRZoneFM(index_, method));
  }

 private:
  void Attach(std::unique_ptr<CTable> grid) {
    // The page owns the grid once it accepts it, so the pointer lets go only then; a grid that is
    // turned down is freed here.
    if (user_ ? page_.AttachTable2UserZone(index_, grid.get()) : page_.AttachTable2OCRZone(index_, grid.get())) {
      std::ignore = grid.release();
    }
  }

  CPage& page_;
  const bool user_;
  const int index_;
};

// Makes the rectangle the only block: a table, which is locked when its rules form a grid.
DECOMPBLOCK& StartOneTable(DECOMPSTATE& state, CImage& image, const RECT& rect) {
  DecompSetGeometry(state, image.GetSize(), image.GetResolution());
  state.area = state.curRect = rect;
  // Setting the geometry has emptied the table, so this is record 0, and as `fixedCount` stays 0
  // it is an open block. The table is not resized, so the returned reference remains good through
  // the later stages.
  DECOMPBLOCK& block = state.blocks[state.blockCount++];
  block.rect = rect;
  block.type = BlockKind::kTable;
  block.level = DecompTestTableGrid(state, image, rect, false) ? kLevelLocked : kLevelLive;
  DecompInitWordArrays(state, image, nullptr);
  return block;
}

RECERR BuildOneGrid(DECOMPSTATE& state, bool force, ZoneEditor& zone) {
  state.inGridStage = true;
  RETURN_IF_FAILED(DecompBuildTableGrids(state, GridScope::kOneZone, force));
  // Only record 0 stands for the zone. If it ends as neither a graphic nor a table with a grid,
  // the zone keeps the type it had before this call.
  const DECOMPBLOCK& block = state.blocks[0];
  if (block.type == BlockKind::kTable && block.table) zone.MakeTable(*block.table);
  if (block.type == BlockKind::kGraphic) zone.SetType(ZT_GRAPHIC);
  return REC_OK;
}

RECERR BuildUserZoneTable(DECOMPSTATE& state, CImage& image, int index, bool table_mode, bool segment) {
  constexpr int kSureText = 10, kTextScore = 2, kGraphicScore = -2;
  const RECT rect = state.page->UserZone(index)->rect;
  ZoneEditor zone(*state.page, ZoneList::kUser, index);
  zone.MakePlain();
  DECOMPBLOCK& block = StartOneTable(state, image, rect);
  // Table mode and a locked grid skip the projection test and count as sure text. Otherwise -2 or
  // less makes the zone a graphic at once, 2 or more allows a grid, and a score between them, such
  // as 0, gets at most the segmentation.
  const int score = table_mode || block.IsLocked() ? kSureText : DecompProjectionTest(state, image, rect);
  if (score <= kGraphicScore) {
    zone.SetType(ZT_GRAPHIC);
    zone.SetMethod(FM_NO_OCR);
    return REC_OK;
  }

  if (segment) RETURN_IF_FAILED(DecompSegmentBlocks(state, table_mode));
  // Drops any blocks that the segmentation added, so that the grid stage works on the whole zone
  // as one table.
  if (table_mode) state.blockCount = 1;
  // `block` refers to the live record, so its type is read here as the segmentation left it, not
  // as it was when the score was taken.
  if (table_mode || (score >= kTextScore && block.type != BlockKind::kPhoto)) {
    RETURN_IF_FAILED(BuildOneGrid(state, table_mode, zone));
  } else if (block.IsGraphic()) {
    zone.SetType(ZT_GRAPHIC);
  }
  // Table mode must end in a table: when the grid stage built no grid, or took the zone for a
  // graphic, the zone gets a grid made from its rectangle alone.
  if (table_mode && state.page->UserZone(index)->type != ZT_TABLE) zone.MakeTable(*DecompNewGrid(state, {rect}));
  return REC_OK;
}

// The black-and-white image of a page with a background layer, or of a gray page with light rules, may lack the
// rules, so they are searched in one that is made from the current image.
RECERR FindZoneLines(DECOMPSTATE& state, const CImage& image, const RECT& rect) {
  ImagePtr rules;
  RETURN_IF_FAILED(DecompRulesImage(*state.page, &rules));
  // The rules of a gray page come from the gray, where the edges of its tints look like rules too.
  const CImage& source = rules ? *rules : image;
  const CImage* current = state.page->GetImage(II_CURRENT);
  // The gray image serves only when its size equals that of the searched image, since a place in
  // one must be the same place in the other.
  const bool of_gray = current && IsPlainGray(*current) && current->GetSize() == source.GetSize();
  return DecompFindLines(state, source, rect, nullptr, of_gray ? current : nullptr);
}

// The text lines from the top, those that overlap in height as one row.
std::vector<RECT> RowsOfLines(std::vector<RECT> lines) {
  constexpr int kMinOverlap = 4;
  std::ranges::stable_sort(lines, {}, &RECT::top);
  std::vector<RECT> rows;
  for (const RECT& line : lines) {
    // Sorting by top means that only the last row can take the line. With a row from 100 to 140, a
    // line starting at 130 joins it and one at 138 starts a new row. A joined line can lower the
    // row's bottom, so rows may grow by a chain of lines.
    if (!rows.empty() && line.top <= rows.back().bottom - kMinOverlap) {
      rows.back() = BoundingBox(rows.back(), line);
    } else {
      rows.push_back(line);
    }
  }
  return rows;
}

}  // namespace

RECERR DecompLocateTable(HPAGE page, int user_zone, bool table_mode, bool segment) {
  // Taken outside the lambda, where `__func__` would name the lambda's call operator instead of
  // this entry.
  const char* const entry = __func__;
  return WithTableState(entry, page, [&](DECOMPSTATE& state, CImage& image) {
    const CZone* zone = state.page->UserZone(user_zone);
    if (!zone) return RefuseZone(entry, "xZone is not valid\n");
    if (zone->RectCount() != 1) return RefuseZone(entry, "Zone is not rectangular\n");
    RECT rect = zone->rect;
    RETURN_IF_FAILED(FindZoneLines(state, image, rect));
    DecompSnapTableRect(state, rect);
    // The snapped rectangle has to be stored before the next call, which reads the zone's
    // rectangle anew. When snapping leaves nothing, the zone keeps its old rectangle and the table
    // is built from that.
    if (!IsEmpty(rect)) state.page->SetUserZoneRect(user_zone, rect);
    return BuildUserZoneTable(state, image, user_zone, table_mode, segment);
  });
}

RECERR DecompFindGriddedTables(HPAGE page, const RECT* area) {
  // A page without rules has no ruled table, and its black-and-white image is not made for nothing.
  return WithPage(page, [&](CPage& checked) -> RECERR {
    if (checked.LineCount() == 0) return REC_OK;
    return WithTableState("DecompFindGriddedTables", page, [&](DECOMPSTATE& state, CImage& image) -> RECERR {
      const RECT searched = AreaInImage(state, image, area);
      const RawLines lines = DecompSplitPageLines(state.page->Lines());
      RETURN_IF_FAILED(DecompPrepareTableLines(state, image, searched, lines.horizontal, lines.vertical));
      return DecompBuildTableZones(state, image, searched);
    });
  });
}

RECERR DecompLocateTableFromWords(HPAGE page, int ocr_zone, bool force, std::span<const RECLINE> horizontal,
                                  std::span<const RECLINE> vertical, std::span<const RECT> words) {
  const char* const entry = __func__;
  return WithTableState(entry, page, [&](DECOMPSTATE& state, CImage& image) {
    if (!state.page->OCRZone(ocr_zone)) return RefuseZone(entry, "xZone is not valid\n");
    const RECT rect = state.page->OCRZone(ocr_zone)->rect;
    // Rules and words both come from the caller, so neither the search for rules nor the
    // projection test of the user zone's entry is run. A failure here returns before the zone's
    // table and type are reset.
    RETURN_IF_FAILED(DecompPrepareTableLines(state, image, rect, horizontal, vertical));
    ZoneEditor zone(*state.page, ZoneList::kOcr, ocr_zone);
    zone.MakePlain();
    StartOneTable(state, image, rect);
    RETURN_IF_FAILED(DecompSegmentBlocksFromRects(state, words));
    return BuildOneGrid(state, force, zone);
  });
}

RECERR DecompTableInUserZone(CPage& page, int user_zone) {
  const CZone* zone = page.UserZone(user_zone);
  if (!zone || zone->type != ZT_TABLE) return SetError(API_PARAMETER_ERR);
  const RECT rect = zone->rect;
  const CImage* image = page.CreateImage(II_BW);
  auto part = std::make_unique<CImage>();
  // The zone's pixels become a page of their own, so the layout sees nothing around them and its
  // places count from the zone's corner.
  if (!image || !part->GetImageArea(image, &rect)) return GetImgErrorCode();
  CPage alone;
  // One picture serves as both the current and the black-and-white image, as the part was cut from
  // the latter.
  if (!alone.Attach(II_CURRENT, std::move(part)) || !alone.Attach(II_BW, alone.GetImage(II_CURRENT)))
    return LastError();
  DecompLayout layout;
  RETURN_IF_FAILED(DecompLegacy(&alone, kFindInOneColumn, layout, kKeepEdgeColumns));

  const std::vector<RECT> rows = RowsOfLines(std::move(layout.lines));
  // Locked only now, since the layout above worked on the separate page and only the cell changes
  // below touch this one.
  const PageLock lock(page);
  for (size_t i = 1; i < rows.size(); ++i) {
    TableSelectCells(page, user_zone, rect);
    // Each cut lies midway between two rows, moved back to page places: with the zone's top at
    // 500, a row ending at 140 and the next starting at 160 are parted at 650. The whole zone is
    // selected again before each cut. No row or a single one makes no cut.
    TableSplitCells(page, user_zone, false, rect.top + (rows[i - 1].bottom + rows[i].top) / 2, {});
  }
  return REC_OK;
}

}  // namespace velmora
