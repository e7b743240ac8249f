// The analysis of the prepared blocks: candidate regions, table bodies, headers, column splitters and rows, and the
// table zones that come of them.
#include "layout/tables/ng_analysis.h"

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/tables/ng_words.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/log.h"

namespace velmora {
namespace {

// A page with more non-text items than this gets no search for tables; a given zone is analysed
// whatever their number.
constexpr int kMaxObstacles = 128;
constexpr int kRegionsPerObstacle = 8;
constexpr int kTableCellRoom = 32;
constexpr int kObjectSplitWidth = 1;
constexpr int kCellTypeInset = 3;  // pixels

// The new grid has its origin at the corner of the rectangle, so page coordinates must be shifted
// by rect.left and rect.top before they reach it.
std::unique_ptr<CTable> NewTableForRect(const NGTABLE& table, const RECT& rect) {
  return ImgNewTable({rect.right - rect.left, rect.bottom - rect.top}, {table.resolutionX, table.resolutionY},
                     kTableCellRoom);
}

// Gives the log's %s a string even when there is no page or no path.
const char* PathOf(const NGTABLE& table) {
  const char* path = table.page ? table.page->GetPathName() : nullptr;
  return path ? path : "";
}

// The scratch of one analysis.
struct Profiles {
  // Run sizes the first two to one more than the item count. The events are refilled for each
  // rectangle under study, so they describe only the last one profiled.
  std::vector<NGROWSTAT> rows;
  std::vector<NGCOLACC> accumulators;
  std::vector<NGCOLSTAT> events, headerEvents;
};

// Cuts the cells of a zone's table around the object letters, so that an embedded object keeps a cell of its own.
void IsolateObjects(NGTABLE& table, CTable& grid, const RECT& rect) {
  const CellLine line{kObjectSplitWidth, LS_SOLID};
  for (const RECT& object : table.objectRects) {
    int cell = -1;
    const POINT centre{(object.left + object.right) / 2 - rect.left, (object.top + object.bottom) / 2 - rect.top};
    if (grid.GetPointInfo(centre, &cell) != REC_OK || cell < 0) continue;
    CELL_INFO info;
    if (grid.GetCellInfo(cell, &info) != REC_OK) continue;
    RECT band{info.rect.left + rect.left, info.rect.top + rect.top, info.rect.right + rect.left,
              info.rect.bottom + rect.top};
    const RECT original = band;
    bool met = false;
    for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
      const NGITEM& block = table.Item(i);
      if (!block.IsText()) continue;
      // Relies on the list running from top to bottom. Both this test and the next use the band as
      // narrowed so far.
      if (block.rect.top > band.bottom) break;
      if (block.rect.bottom < band.top || block.rect.left > band.right || block.rect.right < band.left) continue;
      met = true;
      if (block.rect.right >= object.left && block.rect.left <= object.right) {
        // Text that overlaps the object itself ends the walk, and the band keeps the bounds
        // reached until then.
        if (block.rect.bottom >= object.top && block.rect.top <= object.bottom) break;
        if (block.rect.bottom < object.top) band.top = block.rect.bottom;
        if (block.rect.top > object.bottom) band.bottom = block.rect.top;
      }
      if (block.rect.left > object.right) {
        band.right = std::min(band.right, block.rect.left);
      } else if (block.rect.right < object.left) {
        band.left = std::max(band.left, block.rect.right);
      }
    }
    if (!met) continue;
    auto split = [&](bool vertical, int position) {
      grid.SelectCells({band.left - rect.left, band.top - rect.top, band.right - rect.left, band.bottom - rect.top},
                       false);
      grid.SplitCells(vertical, position, line);
      grid.EndSelection();
    };
    // The cut falls halfway between object and text: for an object starting at 100 and text ending
    // at 80 it goes to 90, less the table's left edge.
    if (band.left != original.left) split(true, (object.left + band.left) / 2 - rect.left);
    if (band.right != original.right) split(true, (object.right + band.right) / 2 - rect.left);
    if (band.top != original.top) split(false, (object.top + band.top) / 2 - rect.top);
    if (band.bottom != original.bottom) split(false, (object.bottom + band.bottom) / 2 - rect.top);
  }
}

// A zone whose table was found automatically before keeps the cell types of its old grid.
void CarryCellTypes(const CTable& old_grid, CTable& grid) {
  grid.EndSelection();
  if (grid.GetCellNumber() > old_grid.GetCellNumber()) {
    for (const CTableCell& cell : old_grid.Cells()) {
      if (cell.type == ZT_FLOW) continue;
      // The inset keeps the selection off the old cell's borders: a cell from 100 to 200 selects
      // 103 to 197.
      const RECT inner{cell.rect.left + kCellTypeInset, cell.rect.top + kCellTypeInset,
                       cell.rect.right - kCellTypeInset, cell.rect.bottom - kCellTypeInset};
      grid.SelectCells(inner, false);
      if (grid.GetSelectedCellNumber() >= 2) grid.PurgeNonLineSplitters(true);
      grid.EndSelection();
    }
  }
  for (const CTableCell& cell : old_grid.Cells()) {
    if (cell.type == ZT_FLOW) continue;
    int index = -1;
    const POINT centre{(cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2};
    if (grid.GetPointInfo(centre, &index) == REC_OK && index >= 0) grid.SetCellType(index, cell.type);
  }
}

// Whether the rule lines cut some columns of a grid into rows and left another whole while it holds lines of several
// rows. The boxes that a form draws around its values rule the value column alone; the labels beside them still stand
// one to a row, and a grid that kept them in one cell would read them all before the first value.
bool RulesLeaveColumnWhole(const NGTABLE& table, const CTable& grid, std::span<const int> splitters, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  struct Column {
    int left = 0, right = 0, lines = 0;
    bool cut = false, whole = false;
  };
  std::vector<Column> columns;
  int left = 0;
  for (const int x : splitters) {
    // Splitters that do not move right, or that lie outside the table, would make empty columns.
    if (x <= left || x >= width) continue;
    columns.push_back({left, x});
    left = x;
  }
  columns.push_back({left, width});
  for (const CTableCell& cell : grid.Cells()) {
    for (Column& column : columns) {
      // A cell spanning several columns counts for every column it covers completely, and one that
      // covers only part of a column for none.
      if (cell.rect.left > column.left || cell.rect.right < column.right) continue;
      // In a grid 200 high, a label cell from 0 to 200 makes its column whole, while value cells
      // from 0 to 50 and 50 to 200 make theirs cut. Two text lines among the labels are then
      // enough for a true result.
      if (cell.rect.top > 0) column.cut = true;
      if (cell.rect.top <= 0 && cell.rect.bottom >= height) column.whole = true;
    }
  }
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (!item.IsText() || !Within(item.rect, rect)) continue;
    const int middle = (item.rect.left + item.rect.right) / 2 - rect.left;
    for (Column& column : columns) {
      if (middle >= column.left && middle < column.right) column.lines += item.lineCount;
    }
  }
  const bool some_cut = std::ranges::any_of(columns, &Column::cut);
  return some_cut &&
         std::ranges::any_of(columns, [](const Column& column) { return column.whole && column.lines > 1; });
}

// Whether the rule lines cut the table into rows of one text line each but left its first row holding more.
bool RulesLeaveHeaderJoined(const NGTABLE& table, CTable& grid, const RECT& rect) {
  std::vector<RECT> boxes;
  for (const NGWORD& word : table.words) {
    if (word.letterCount == 0) continue;
    // A word belongs to the table by its centre, so one that sticks out over the edge still
    // counts.
    const int cx = (word.rect.left + word.rect.right) / 2, cy = (word.rect.top + word.rect.bottom) / 2;
    if (cx < rect.left || cx >= rect.right || cy < rect.top || cy >= rect.bottom) continue;
    boxes.push_back(Offset(word.rect, -rect.left, -rect.top));
  }
  return LinesOfJoinedFirstRow(grid, boxes).size() >= 2;
}

// Runs once over one table description, which it changes in place. Run links the items,
// PrepareRegions finds and ranks candidates when no zone was given, and CandidateLoop takes each
// through body, header and grid before the result goes to the page. The steps share table_ and
// profiles_, and many read what the step before left there, so their order matters.
class Analysis {
 public:
  explicit Analysis(NGTABLE& table) : table_(table) {}

  RECERR Run() {
    int obstacles = 0;
    for (int i = table_.yHead; i != kNoIndex; i = table_.Item(i).nextY) {
      if (!table_.Item(i).IsText()) ++obstacles;
    }
    const int n = table_.itemCount;
    cell_by_cell_ = IsTableFlagSet(RECOGNIZE_CELL_BY_CELL);
    if (table_.mode == 0 && n == 0 && !cell_by_cell_) return REC_OK;
    RegionList list;
    if (!table_.zoneGiven) {
      if (obstacles > kMaxObstacles) return REC_OK;
      // Three obstacles give room for 26 regions.
      list.capacity = kRegionsPerObstacle * obstacles + 2;
    } else {
      // Merely a placeholder that makes the loop run once; WorkingRegion puts the zone's own
      // rectangle in its place.
      list.regions.push_back({0, 0, table_.imageWidth, table_.imageHeight});
    }
    profiles_.rows.assign(n + 1, {});
    profiles_.accumulators.assign(n + 1, {});
    LinkItemsBelow(table_, profiles_.rows);
    SortItemsByLeft(table_);
    LinkItemsRight(table_, profiles_.accumulators);
    if (!table_.zoneGiven) PrepareRegions(list);
    return CandidateLoop(list);
  }

 private:
  // Profiles the whole page first, and once more inside the estimated table area if there is one,
  // so that text elsewhere does not blur the columns. The regions are then cut around the non-text
  // items before they are ranked.
  void PrepareRegions(RegionList& list) {
    int density = 0;
    BuildRowProfile(table_, profiles_.rows, nullptr, &density);
    int column_maximum = BuildColumnProfile(table_, profiles_.accumulators, profiles_.events, nullptr);
    if (EstimateTableArea(table_, profiles_.rows, profiles_.events, density, column_maximum)) {
      BuildRowProfile(table_, profiles_.rows, &table_.tableRect, &density);
      column_maximum = BuildColumnProfile(table_, profiles_.accumulators, profiles_.events, &table_.tableRect);
    }
    RECT halves[2];
    if (SplitDoubleTable(table_, profiles_.rows, profiles_.events, halves)) {
      list.regions = {halves[0], halves[1]};
    } else {
      list.regions = {table_.tableRect};
    }
    list.capacity = std::max(list.capacity, list.Count() + 1);
    AddFrameCandidates(table_, list);
    table_.cutCount = 0;
    for (int i = table_.yHead; i != kNoIndex; i = table_.Item(i).nextY) {
      const NGITEM& item = table_.Item(i);
      if (!item.IsText()) CutRegionsAround(table_, 0, list, 0, item.rect, table_.resolutionX);
    }
    RankCandidateRegions(table_, list);
  }

  // With a given zone the candidate is ignored.
  RECT WorkingRegion(const RECT& candidate) const {
    if (!table_.zoneGiven) return candidate;
    const CZone* zone = table_.page->OCRZone(table_.zoneIndex);
    return table_.zoneFlagged ? GrowBoxToRuleLines(table_, zone->rect) : zone->rect;
  }

  // Handles the regions in rank order until one is marked removed, so the ranking has to keep live
  // regions in front. A given zone leaves after one pass. Otherwise a pass marks its region as
  // removed, or adds a table and starts again from the first.
  RECERR CandidateLoop(RegionList& list) {
    for (int g = 0; g < list.Count();) {
      if (list.regions[g].left == kRemovedRegion) break;
      // Without a body FindHeader sets no header bottom, and the 0 then skips the header profile
      // below.
      table_.headerBottom = table_.headerLineStyle = table_.vLinesIntoHeader = 0;
      const RECT region = WorkingRegion(list.regions[g]);
      const bool crossing = BuildRowProfile(table_, profiles_.rows, &region, nullptr);
      const int seed = FindSeedRow(table_, profiles_.rows);
      // Ends the whole analysis, not just this candidate; tables added earlier stay on the page.
      if (table_.mode == 0 && seed < 0 && !cell_by_cell_) return REC_OK;
      RECT rect = region;
      const bool body = GrowTableBody(table_, profiles_.rows, seed, rect, crossing, region);
      // Growing the body may have changed the rectangle, but a given zone keeps its extent.
      if (table_.zoneGiven) rect = region;
      BuildColumnProfile(table_, profiles_.accumulators, profiles_.events, &rect);
      if (body || table_.zoneGiven) FindHeader(rect, body);
      if (!body && !table_.zoneGiven) {
        list.regions[g].left = kRemovedRegion;
        ++g;
        continue;
      }
      // Holds a grid made here until it is released to the page; a rejected candidate frees it. It
      // stays empty when the page's own table is worked on, and grid then points to that one.
      std::unique_ptr<CTable> owned;
      CTable* grid = nullptr;
      if (table_.mode == 2) {
        grid = table_.page->GetTableInfoFromOCRZone(table_.zoneIndex);
      }
      if (!grid) {
        owned = NewTableForRect(table_, rect);
        grid = owned.get();
      }
      if (table_.headerBottom > 0 && table_.headerBottom != rect.top) {
        // The band stops a thirtieth of an inch above the header's bottom: with a bottom of 260 at
        // 300 pixels per inch it ends at 250.
        const RECT band{rect.left, table_.headerTop > 0 ? table_.headerTop : rect.top, rect.right,
                        table_.headerBottom - table_.resolutionY / 30};
        BuildColumnProfile(table_, profiles_.accumulators, profiles_.headerEvents, &band);
      } else {
        profiles_.headerEvents.clear();
      }
      const bool result = SplitTable(*grid, rect, list.regions[g], body);
      // A given zone is finished whatever SplitTable returned, since the result decides only about
      // candidates.
      if (table_.zoneGiven) return FinishZone(std::move(owned), *grid, rect);
      if (result) {
        CZone zone;
        zone.type = ZT_TABLE;
        // Taken after SplitTable, which receives the rectangle by reference and may have changed
        // it.
        zone.rect = rect;
        if (!table_.page->InsertOCRZone(table_.page->OCRZoneCount(), zone)) return GetImgErrorCodeOr();
        table_.page->AttachTable2OCRZone(table_.page->OCRZoneCount() - 1, owned.release());
        // The new table now blocks the other regions like any obstacle. Cutting and ranking change
        // the list, so the index starts over.
        table_.cutCount = 0;
        CutRegionsAround(table_, 0, list, 0, rect, table_.resolutionX);
        RankCandidateRegions(table_, list);
        g = 0;
        continue;
      }
      list.regions[g].left = kRemovedRegion;
      ++g;
    }
    return REC_OK;
  }

  // A refused zone must not come back as success, so memory shortage stands in when no error was
  // recorded.
  static RECERR GetImgErrorCodeOr() {
    const RECERR error = LastError();
    return Failed(error) ? error : MEM_NOMEMORY_ERR;
  }

  // Looks for the header only when a body was found, but rebuilds the column events in either
  // case. They start below the header, because a heading that spans several columns would cover
  // the gaps between them.
  void FindHeader(RECT& rect, bool body) {
    if (body) {
      table_.headerBottom = CheckHeader(table_, profiles_.rows, rect);
      if (table_.headerTop != 0) {
        Log(LogModule::kLayout, LogLevel::kTrace, "TABLE / CheckHeader() %s, rtable.top: %d, hytop: %d, hybot: %d",
            PathOf(table_), rect.top, table_.headerTop, table_.headerBottom);
      } else if (table_.headerBottom == rect.top) {
        Log(LogModule::kLayout, LogLevel::kTrace, "TABLE / CheckHeader() %s, rtable.top: %d", PathOf(table_), rect.top);
      } else {
        Log(LogModule::kLayout, LogLevel::kTrace, "TABLE / CheckHeader() %s, rtable.top: %d, hytop: %d", PathOf(table_),
            rect.top, table_.headerBottom);
      }
      // A bottom equal to the table's top means that no header was found; a given zone then gets
      // an estimate.
      if (table_.zoneGiven && table_.headerBottom == rect.top) {
        table_.headerBottom = EstimateHeaderBottom(table_, profiles_.rows, rect);
      }
    }
    const RECT below{rect.left, std::max(table_.headerBottom, static_cast<int>(rect.top)), rect.right, rect.bottom};
    BuildColumnProfile(table_, profiles_.accumulators, profiles_.events, &below);
    if (!body) return;
    if (!table_.zoneGiven) {
      ExtendTableUpward(table_, profiles_.rows, profiles_.headerEvents, rect);
    } else if (table_.pageIsOneTable && table_.headerBottom > rect.top && table_.headerTop == 0) {
      // The copy takes any growth, so the zone's rectangle stays as given.
      RECT copy = rect;
      ExtendTableUpward(table_, profiles_.rows, profiles_.headerEvents, copy);
    }
  }

  // Picks one of four ways. A given zone with a ruled grid is split along it, and mode 1 or
  // disabled splitters go cell by cell. Mode 2 refines its grid without placing column splitters,
  // and everything else gets column splitters first and rows after.
  bool SplitTable(CTable& grid, RECT& rect, const RECT& candidate, bool body) {
    const bool splitters = sts_DecompTableNGSplitters;
    if (table_.zoneGiven && table_.mode != 2) {
      if (splitters && table_.mode != 1 && HasRuledGrid(table_, rect)) {
        SplitAlongRuledGrid(table_, grid, rect);
        return body;
      }
      if (!(splitters && table_.mode != 1)) {
        SplitCellByCell(table_, grid, rect);
        return body;
      }
    }
    if (table_.mode == 2) {
      // The body's result stands unless the cells are built anew, in which case that step decides.
      bool result = body;
      if (!table_.zoneFlagged) {
        int long_rules = 0;
        const int count = NGTableSplitCells(table_, grid, rect, long_rules);
        if (splitters && NeedsCellBuild(table_, profiles_.events, count))
          result = NGTableBuildCells(table_, grid, rect);
      }
      return grid.Check() && result;
    }
    // Both values are handed from step to step, the list as far as ReplaceLineSplitters, so
    // SetLineSplitters has to come first.
    int min_gap = 0;
    std::vector<int> list;
    SetLineSplitters(table_, grid, profiles_.events, rect, min_gap, list);
    SetVSplitter(table_, grid, profiles_.events, profiles_.headerEvents, list, rect, min_gap);
    bool result = true;
    // Only a found candidate can be turned down here; a given zone is a table by definition.
    if (!table_.zoneGiven) {
      if (!CheckTable(table_, profiles_.events, rect)) {
        Log(LogModule::kLayout, LogLevel::kTrace, "TABLE / CheckTable() - False %s", PathOf(table_));
        return false;
      }
      if (!FitTableExtent(table_, grid, candidate, rect)) return false;
    }
    if (!table_.zoneFlagged) {
      int long_rules = 0;
      const int count = NGTableSplitCells(table_, grid, rect, long_rules);
      // The last two tests look at the grid as the rule lines have just cut it, so they must
      // follow NGTableSplitCells.
      if (NeedsCellBuild(table_, profiles_.events, count) ||
          RulesLeaveColumnWhole(table_, grid, grid.GetVSplitters(), rect) ||
          RulesLeaveHeaderJoined(table_, grid, rect)) {
        result = NGTableBuildCells(table_, grid, rect);
      }
    }
    ReplaceLineSplitters(table_, grid, rect, list);
    RemoveSplittersThroughWords(table_, grid, profiles_.events, rect);
    return grid.Check() && result;
  }

  RECERR FinishZone(std::unique_ptr<CTable> owned, CTable& grid, const RECT& rect) {
    CPage& page = *table_.page;
    const int zone = table_.zoneIndex;
    if (table_.zoneFlagged) {
      // The working rectangle may have grown to the rule lines, so the zone's layout is replaced
      // by it.
      page.SetOCRZoneLayout(zone, std::span(&rect, 1));
      if (owned) page.AttachTable2OCRZone(zone, owned.release());
      return REC_OK;
    }
    const CZone* current = page.OCRZone(zone);
    // The old table is read here, before the new one is attached to the same zone.
    if (table_.mode == 0 && current->Has(kZoneAutoTable) && current->table && owned) {
      CarryCellTypes(*current->table, grid);
    }
    IsolateObjects(table_, grid, rect);
    if (table_.mode != 2 && owned) page.AttachTable2OCRZone(zone, owned.release());
    return REC_OK;
  }

  NGTABLE& table_;
  Profiles profiles_;
  // In mode 0 this keeps the analysis going without items or a seed row.
  bool cell_by_cell_ = false;
};

}  // namespace

RECERR AnalyzeNonGriddedTables(NGTABLE& table) { return Analysis(table).Run(); }

}  // namespace velmora
