// The analysis that turns the prepared blocks of the search into table zones with cell grids.
#pragma once

#include <velmora/errors.h>

#include <optional>
#include <span>
#include <vector>

#include "layout/tables/ng_table.h"
#include "page/table/table.h"
#include "support/error.h"

namespace velmora {

class CTable;

// Marks that a split of a CTable succeeded.
inline bool Split(RECERR result) { return result == REC_OK; }

// The cell border that a rule line draws: its width in the low byte, and its style.
inline CellLine LineOf(const RECLINE& line) { return {static_cast<uint8_t>(line.width & 0xFF), line.style}; }

// The candidate regions of a whole page; a removed one has left -1.
struct RegionList {
  std::vector<RECT> regions;
  int capacity = 0;
  int Count() const { return static_cast<int>(regions.size()); }
};

inline constexpr int kRemovedRegion = -1;

// ---- Profiles and regions

void LinkItemsBelow(NGTABLE& table, std::span<NGROWSTAT> rows);
void LinkItemsRight(NGTABLE& table, std::span<NGCOLACC> columns);
void SortItemsByLeft(NGTABLE& table);
int FindSeedRow(const NGTABLE& table, std::span<const NGROWSTAT> rows);
// Returns whether a text block crosses the region's border; `density` may be null.
bool BuildRowProfile(NGTABLE& table, std::span<NGROWSTAT> rows, const RECT* region, int* density);
// Returns the most text lines that one vertical line crosses.
int BuildColumnProfile(NGTABLE& table, std::span<NGCOLACC> accumulators, std::vector<NGCOLSTAT>& events,
                       const RECT* region);
bool EstimateTableArea(NGTABLE& table, std::span<NGROWSTAT> rows, std::span<const NGCOLSTAT> events, int density,
                       int column_maximum);
void CutRegionsAround(NGTABLE& table, int depth, RegionList& list, int first, const RECT& obstacle, int min_size);
bool IsRegionNew(const RegionList& list, int index);
void RankCandidateRegions(NGTABLE& table, RegionList& list);
void AddFrameCandidates(NGTABLE& table, RegionList& list);
RECT GrowBoxToRuleLines(const NGTABLE& table, const RECT& zone);

// ---- Body, header and extent

bool GrowTableBody(NGTABLE& table, std::span<const NGROWSTAT> rows, int seed, RECT& rect, bool crossing,
                   const RECT& region);
int CheckHeader(NGTABLE& table, std::span<const NGROWSTAT> rows, const RECT& rect);
int EstimateHeaderBottom(const NGTABLE& table, std::span<const NGROWSTAT> rows, const RECT& rect);
void ExtendTableUpward(NGTABLE& table, std::span<const NGROWSTAT> rows, std::span<const NGCOLSTAT> header_events,
                       RECT& rect);
bool SplitDoubleTable(NGTABLE& table, std::span<const NGROWSTAT> rows, std::span<const NGCOLSTAT> events,
                      RECT (&regions)[2]);
bool FitTableExtent(NGTABLE& table, CTable& grid, const RECT& region, RECT& rect);

// ---- Column splitters and the check

void SetLineSplitters(NGTABLE& table, CTable& grid, std::span<NGCOLSTAT> events, const RECT& rect, int& min_gap,
                      std::vector<int>& splitters);
void SetVSplitter(NGTABLE& table, CTable& grid, std::span<NGCOLSTAT> events, std::span<const NGCOLSTAT> header_events,
                  std::vector<int>& splitters, const RECT& rect, int min_gap);
bool CheckTable(const NGTABLE& table, std::span<const NGCOLSTAT> events, const RECT& rect);
void ReplaceLineSplitters(NGTABLE& table, CTable& grid, const RECT& rect, std::span<const int> splitters);
void RemoveSplittersThroughWords(NGTABLE& table, CTable& grid, std::span<const NGCOLSTAT> events, const RECT& rect);
int FindLineEndBetween(const NGTABLE& table, int a, int b, const RECT& rect, int span_first = -1, int span_last = -1);
bool NeedsCellBuild(const NGTABLE& table, std::span<const NGCOLSTAT> events, int split_count);

// ---- Rule-line cells

bool HasRuledGrid(const NGTABLE& table, const RECT& rect);
void SplitAlongRuledGrid(NGTABLE& table, CTable& grid, const RECT& rect);
void SplitCellByCell(NGTABLE& table, CTable& grid, const RECT& rect);

// ---- Legal pleadings

RECERR FindPleadingLineNumbers(NGTABLE& table);
RECERR BuildCaptionTable(NGTABLE& table);

// ---- Rows of the grid

// Splits the cells at the horizontal rule lines inside the table; returns the inner splits made.
int NGTableSplitCells(NGTABLE& table, CTable& grid, const RECT& rect, int& long_rules);
// Splits the cells between the text rows of the table's letters. False when it could not decide.
bool NGTableBuildCells(NGTABLE& table, CTable& grid, const RECT& rect);
// A text line as the heights of its words, relative to the table's top.
struct LineSpan {
  int top = 0, bottom = 0;
};
// The text lines of a grid's first row, top to bottom, when its rows below are cut to one text line each, at least
// two of them holding one; empty otherwise. `boxes` are the boxes of the table's words relative to its top-left
// corner. A table that rules each row off below it draws no rule between its header and its first row.
std::vector<LineSpan> LinesOfJoinedFirstRow(CTable& grid, std::span<const RECT> boxes);
// Parts the first row of such a grid between its two lines; true when it did.
bool PartJoinedFirstRow(CTable& grid, std::span<const RECT> boxes);

// The whole analysis: 1 when done, 0 when it failed, or the error of a zone that could not be inserted.
RECERR AnalyzeNonGriddedTables(NGTABLE& table);

}  // namespace velmora
