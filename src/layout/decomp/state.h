// The working state of one decomposition call. An entry builds it on its stack and hands it to every stage; work
// fields that only one routine needs stay with that routine.
#pragma once

#include <velmora/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"
#include "layout/decomp/records.h"

namespace velmora {

class CImage;
class CPage;

inline constexpr int kMaxBlocks = 1000;
inline constexpr int kMaxColumns = 20;
inline constexpr int kMaxColumnGroups = 3;
inline constexpr int kMaxColumnCuts = 3;
inline constexpr int kNoColumnCut = -1;
inline constexpr int kNoUserZone = -1;

// The values of DECOMPSTATE::layoutMode.
enum LayoutMode : int {
  kLayoutNone = 0,
  kLayoutSingleColumn = 1,
  kLayoutSingleColumnRows = 2,
  kLayoutColumns = 3,
};

// What the entry asks of the run.
struct DecompOptions {
  bool fullAnalysis = true;    // false on the fast road
  bool usePageLines = false;   // take the page's rule lines instead of searching the image
  bool runRend = true;         // the fast builder puts its blocks into reading order
  bool doColumns = true;       // the column passes of the pipeline
  bool doEdgeColumns = true;   // drop columns cut off by the page edge
  bool doGrids = true;         // build table grids; also the option of the segmentation
  bool keepUserZones = false;  // do not copy the user zones that need no decomposition
  bool keepResults = false;    // fill `copies`
  bool linesBorrowed = false;  // the rule lines and frames outlive the run, for the entry to use
  bool rulesApart = false;     // the rules were found in an image of their own, not in the one being decomposed
  bool singleColumn = false;
  int userZone = kNoUserZone;    // the user zone being decomposed
  int scalePct = 100;            // applied to the resolution for `unit`
  std::vector<RECT> clearRects;  // page rectangles that the analysis sees as blank
};

// The lengths that thresholds are written in; all divisions truncate. See DecompSetUnits.
struct DecompUnits {
  // The engine unit U in pixels: about an inch, but within 200 to 600.
  int unit = 0, unit2x = 0, unit4x = 0, unit5x = 0;
  int unitDiv2 = 0, unitDiv3 = 0, unitDiv4 = 0, unitDiv5 = 0, unitDiv6 = 0, unitDiv8 = 0, unitDiv10 = 0;
  int unitDiv15 = 0, unitDiv20 = 0, unitDiv25 = 0, unitDiv30 = 0, unitDiv50 = 0;
  int unitSq = 0;
  int unitCell5Sq = 0;  // the cells in a square of U/5

  // The size of a cell of the reduced bitmap, in pixels.
  int cellW = 4, cellH = 4;
  // U * times / parts in cells, across and down: CellsX(6) is U / (6 cellW), CellsY(1, 2) is 2U / cellH.
  int CellsX(int parts = 1, int times = 1) const { return unit * times / (parts * cellW); }
  int CellsY(int parts = 1, int times = 1) const { return unit * times / (parts * cellH); }

  // The work image's true resolution. Write fractions as inchX / 10.
  int inchX = 0, inchY = 0;
};

// The page reduced to cells, one bit each, and two companions of the same layout. Each pointer is row 0 inside the
// buffer beside it, or null.
struct DecompBitmaps {
  int reduceY = 4;
  int redWidth = 0, redHeight = 0;  // in cells
  int redArea = 0;
  int redRowBytes = 0;  // even, with at least one spare pixel
  int redGuard = 0;     // the bytes in front of row 0
  int redBytes = 0;     // the size of a buffer, guards included

  uint8_t* redImage = nullptr;
  uint8_t* markImage = nullptr;
  uint8_t* copyImage = nullptr;
  std::vector<uint8_t> redImageBase, markImageBase, copyImageBase;

  bool blackTopEdge = false, blackBottomEdge = false;
};

// The object under test in the scans. Sizes are in cells.
// What the coarse scan found a tile of the page to hold.
enum class ScreenTile : uint8_t { kUnknown, kScreen, kOther };

struct DecompScanFields {
  RECT objBox{};
  RECT curRect{};  // objBox in pixels; copied into new blocks
  int seedX = 0, seedY = 0;
  int objWidth = 0, objHeight = 0, objArea = 0, objBoxArea = 0;
  int holeCount = 0, smallHoleCount = 0, squareHoleCount = 0;
  int holeArea = 0, holeBoxArea = 0, squareHoleArea = 0, largestHole = 0;
  int boxBlack = 0, innerBlack = 0;
  std::vector<DECOMPOUTLINESEG> segList;
  int minRunH = 0, minRunV = 0;  // the shortest straight runs of an outline

  // Rules that a row of print stands on, the letters' feet across them: the object scan takes only the rule out of
  // its bitmap, and the words are found where these rules are cleared.
  std::vector<DECOMPRULE> rulesUnderPrint;

  // The specks that the object scan took out of the reduced bitmap, in cells: dust, or the marks of words and the
  // dots of an i, which stand among the letters of their lines.
  std::vector<RECT> specksTaken;
  // The height of the page's letters in cells, as the coarse scan found it before the dilation; 0 when unknown.
  int letterCells = 0;
  // On a page thick with dust, which cells of the reduced page, a row after another, hold the letters of its lines as
  // the coarse scan found them before the dilation; empty on other pages.
  std::vector<uint8_t> lineLetterCells;
  // On such a page, the gutters between its columns of print as ranges of cell columns, left to right.
  std::vector<std::pair<int, int>> gutterCells;

  // Which tiles of the reduced page, `screenTileSide` cells square and a row after another, hold the dots of a light
  // screen, as the coarse scan found them.
  std::vector<ScreenTile> screenTiles;
  int screenTileSide = 1, screenTileColumns = 0;

  int leftmostObject = 0;
  int graphicCount = 0;
  int coarseArea = 0;
  int blockLimitHint = 0;  // the number of coarse blocks allowed, pieces of screens aside
  int dilate = 0;          // the dilation steps done
};

// Rectangles and rules of a finished run, for callers that want no zones.
struct DecompCopies {
  std::vector<RECT> outWords, outLines, outFrames;
  std::vector<DECOMPRULE> outHRules, outVRules;
};

struct DECOMPSTATE : DecompOptions, DecompUnits, DecompBitmaps, DecompScanFields {
  // Without a page, for work on hand-made blocks: 300 dpi and no progress reports.
  DECOMPSTATE() = default;
  explicit DECOMPSTATE(CPage& page);
  DECOMPSTATE(const DECOMPSTATE&) = delete;
  DECOMPSTATE& operator=(const DECOMPSTATE&) = delete;

  CPage* page = nullptr;
  int dpiX = 300, dpiY = 300;  // of the page's black-and-white image
  RECERR result = 0;
  int progress = 0;
  std::function<void(int percent)> progressCallback;

  int originX = 0, originY = 0;  // the page position of the work image's corner
  RECT area{};                   // what is decomposed, in work-image pixels
  int pageWidth = 0, pageHeight = 0;

  // Sorted: the horizontal lines by top, then left; the vertical ones by left, then top.
  std::vector<DECOMPRULE> hLines, vLines;
  // Streaks down the page through the print: no rules, but left out of the image that the engines read.
  std::vector<RECLINE> streaks;
  std::vector<DECOMPFRAME> frames;
  // For each frame, the pieces of drawing that the object scan has met inside it: their box, and the sum of their own
  // boxes' areas, which tells whether they cover that box or stand in corners of it.
  struct FramedPieces {
    RECT box{};
    int64_t area = 0;
  };
  std::vector<FramedPieces> frameDrawings;

  // Always kMaxBlocks records, so references stay valid. The fixed part (rules, frames, graphics, locked tables) lies
  // below fixedCount, the open part from there to blockCount, and the upper region (column runs and separator copies,
  // filled downwards) from blockLimit to the end. Whoever appends tests HasRoom() first.
  std::vector<DECOMPBLOCK> blocks = std::vector<DECOMPBLOCK>(kMaxBlocks);
  int blockCount = 0;
  int fixedCount = 0;
  int blockLimit = kMaxBlocks;
  bool HasRoom() const { return blockCount < blockLimit; }
  std::span<DECOMPBLOCK> UsedBlocks() { return Range(0, blockCount); }
  std::span<DECOMPBLOCK> FixedBlocks() { return Range(0, fixedCount); }
  std::span<DECOMPBLOCK> OpenBlocks() { return Range(fixedCount, blockCount); }
  std::span<const DECOMPBLOCK> UsedBlocks() const { return Range(0, blockCount); }
  std::span<const DECOMPBLOCK> FixedBlocks() const { return Range(0, fixedCount); }
  std::span<const DECOMPBLOCK> OpenBlocks() const { return Range(fixedCount, blockCount); }

  // The pipeline.
  bool stop = false;             // the run is to end in the whole-page fallback
  int dilateW = 0, dilateH = 0;  // the margin that the dilation added, in pixels
  int layoutMode = kLayoutNone;
  RECT textArea{};
  // The image that the passes decompose, in full, for those that look at the print itself; null outside them.
  const CImage* passImage = nullptr;
  int headerCount = 0;  // the column groups in use
  std::array<DECOMPCOLGROUP, kMaxColumnGroups> colGroups{};
  std::array<DECOMPCOLUMN, kMaxColumns> columns{};
  int candidateHeight = 0;
  int smallComponents = 0, compactComponents = 0;

  // The text-line stage.
  CImage* workImage = nullptr;
  std::vector<DECOMPWORD> words;
  std::vector<DECOMPTEXTLINE> textLines;
  DECOMPRESULT* resultRecord = nullptr;  // receives the words and text lines, when there is one

  // The table grids.
  bool inGridStage = false;
  std::array<int, kMaxColumnCuts> columnCuts{kNoColumnCut, kNoColumnCut, kNoColumnCut};
  // The rows that those columns take up, when lines above or below them run across their gaps; kNoColumnCut when
  // the columns fill the block from its top to its bottom.
  int columnTop = kNoColumnCut, columnBottom = kNoColumnCut;
  // The cuts part lists set side by side, which a table held whole would read row by row across.
  bool columnsAreLists = false;

  DecompCopies copies;

 private:
  std::span<DECOMPBLOCK> Range(int first, int end) { return {blocks.data() + first, Span(first, end)}; }
  std::span<const DECOMPBLOCK> Range(int first, int end) const { return {blocks.data() + first, Span(first, end)}; }
  static size_t Span(int first, int end) { return end > first ? static_cast<size_t>(end - first) : 0; }
};

// Sets the engine unit and its fractions from the resolution and `scalePct`, and the inch units. The cell size must be
// set already.
void DecompSetUnits(DECOMPSTATE& state, SIZE resolution);
void DecompSetUnits(DECOMPSTATE& state, const CImage& image);

// Starts a builder: the cell size, the geometry of the reduced bitmap, the page size, the units and an empty table.
void DecompSetGeometry(DECOMPSTATE& state, SIZE size, SIZE resolution);

inline constexpr int kNextProgress = -1;
// Reports a percentage, or the next step's, if anyone listens.
void DecompReportProgress(DECOMPSTATE& state, int percent = kNextProgress);

// Fills `copies` when `keepResults` is set.
void DecompKeepResults(DECOMPSTATE& state);

// Whether the block may hold text: tables do, graphics, rules and frames do not.
inline bool DecompIsTextBlock(const DECOMPBLOCK& block) {
  return block.type != BlockKind::kNone && block.type != BlockKind::kSide && !block.IsGraphic() &&
         !block.IsRuleOrFrame();
}
inline bool DecompIsTextBlock(const DECOMPSTATE& state, int index) { return DecompIsTextBlock(state.blocks[index]); }

inline std::span<const DECOMPTEXTLINE> LinesOf(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  if (block.lineCount <= 0) return {};
  return std::span(state.textLines).subspan(block.firstLine, block.lineCount);
}
inline std::span<const DECOMPWORD> WordsOf(const DECOMPSTATE& state, const DECOMPTEXTLINE& line) {
  return std::span(state.words).subspan(line.firstWord, line.wordCount);
}

// Makes a table block a plain one, without a grid.
inline void DecompDemoteTable(DECOMPBLOCK& block, BlockKind kind = BlockKind::kPlain) {
  block.type = kind;
  block.table.reset();
}

// A live block without a grid at the end of the fixed part; the open block that stood there moves to the end of the
// table and leaves its other fields behind. Null when the table is full.
DECOMPBLOCK* DecompInsertFixedBlock(DECOMPSTATE& state, const RECT& rect);

// Removes dead and dropped blocks, and empty ones from the open part, keeping the order.
void DecompCompactBlocks(DECOMPSTATE& state);

}  // namespace velmora
