// The cell grid of a table zone: rectangles that tile the table, in coordinates relative to its top-left corner.
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// The indexes of a cell's border arrays.
enum CellSide : int { kLeftSide, kTopSide, kRightSide, kBottomSide, kCellSides };

// A cell border, or the line that a split draws.
struct CellLine {
  uint8_t width = 0;
  RLSTYLE style = LS_NO;
  COLORREF color = REC_NO_COLOR;
  bool operator==(const CellLine&) const = default;
};

struct CTableCell : CELL_INFO {
  static constexpr uint32_t kSelectedFlag = 0x1;
  static constexpr int kNoReference = -1;

  CTableCell() : CELL_INFO{} {
    color = REC_NO_COLOR;
    for (COLORREF& border : borderColor) border = REC_NO_COLOR;
    reference = kNoReference;
  }

  bool IsSelected() const { return (flags & kSelectedFlag) != 0; }
  CellLine Border(int side) const { return {borderWidth[side], borderStyle[side], borderColor[side]}; }
  void SetBorder(int side, const CellLine& line) {
    borderWidth[side] = line.width;
    borderStyle[side] = line.style;
    borderColor[side] = line.color;
  }

  std::string name;  // UTF-8; empty when the cell has none
};

// A run of touching cell tops along one row line.
struct HSplitterSegment {
  int y = 0, x1 = 0, x2 = 0;
  int first = 0;          // the index of its leftmost cell
  RLSTYLE style = LS_NO;  // the styles of its borders, ORed
};

// The line that dragging a cell's border would move.
struct BorderDrag {
  int xy = 0;            // its position
  int from = 0, to = 0;  // its extent
  int min = 0, max = 0;  // the positions that it may take
};

// A bad index or an invalid grid gives API_PARAMETER_ERR; IMG_NOMORE_WARN means that nothing (more) was found or done.
// Indexes are positions in the current order, which sorting, counting, walking and editing all change: even readers
// must hold the owner's lock.
class CTable {
 public:
  // Given the reference of a cell that is being split, the reference of the new cell.
  using ReferenceCallback = std::function<int(int)>;

  // With a capacity of 1 or more, one cell covers the table; otherwise there is none yet.
  CTable(SIZE size, SIZE resolution, int capacity);
  // Exactly these cells, which the next Check tests.
  CTable(SIZE size, SIZE resolution, std::vector<CTableCell> cells);
  // A copy has no active selection and no walk in progress.
  CTable(const CTable& other);
  CTable& operator=(const CTable& other);

  // Whether the cells tile the table. A grid that has passed is not tested again until a cell is inserted.
  bool Check();
  // Whether two cells share area, whatever the state of the check.
  bool CellsOverlap() const;

  SIZE GetTableSize() const { return size_; }
  SIZE GetResolution() const { return resolution_; }
  void SetResolution(SIZE resolution) { resolution_ = resolution; }
  std::span<const CTableCell> Cells() const { return cells_; }
  // Whoever changes rectangles through this keeps them a tiling.
  std::span<CTableCell> Cells() { return cells_; }
  int GetCellNumber() const { return static_cast<int>(cells_.size()); }
  bool HasCell(int index) const { return index >= 0 && index < GetCellNumber(); }

  RECERR GetCellInfo(int index, CELL_INFO* info) const;
  const RECT* GetCellRect(int index) const { return HasCell(index) ? &cells_[index].rect : nullptr; }
  ZONETYPE GetCellType(int index) const { return HasCell(index) ? cells_[index].type : ZT_IGNORE; }
  // Null for a cell without a name. Both pass over a bad index.
  const char* GetCellName(int index) const;
  void SetCellName(int index, std::string_view name);
  RECERR GetCellColor(int index, COLORREF* color) const;
  RECERR SetCellColor(int index, COLORREF color);
  RECERR SetCellReference(int index, int reference);
  RECERR SetCellType(int index, ZONETYPE type);
  void SetSelectedCellColor(COLORREF color);

  // Appends a cell, without the record's reference and flags. To build a grid, insert every cell and Sort.
  RECERR InsertCell(const CELL_INFO& info);
  void DeleteLastCell();

  // Row order, row order from the right, and column order; each ends with Check.
  RECERR Sort();
  RECERR SortRTL();
  RECERR VSort();

  RECERR SelectCell(int index);
  // Selects the cells that overlap `area`, beside those selected already when `add` is set.
  RECERR SelectCells(const RECT& area, bool add);
  void EndSelection();
  // Not 0 while a selection is active; edits do not keep it exact.
  int GetSelectedCellNumber() const { return selected_; }
  // IMG_NOMORE_WARN unless the selected cells form a rectangle.
  RECERR GetSelectedRect(RECT* rect) const;

  // The cell under a point, and its nearest border within the distances.
  RECERR GetPointInfo(POINT point, int x_distance, int y_distance, int* cell, BORDERINDEX* border);
  RECERR GetPointInfo(POINT point, int* cell);
  // The right edge of the cell under a point.
  RECERR GetTabPosition(POINT point, int* tab);
  // The cells on both sides of a line that leaves `point` in that direction, -1 where there is none: `first` lies
  // right of or below the line. True when either exists.
  bool GoUp(POINT point, int& first, int& second) const;
  bool GoDown(POINT point, int& first, int& second) const;
  bool GoLeft(POINT point, int& first, int& second) const;
  bool GoRight(POINT point, int& first, int& second) const;

  // These leave the cells in row order. An invalid grid has no splitters, so one row and one column.
  std::vector<int> GetHSplitters();
  std::vector<int> GetVSplitters();
  int GetNumRows() { return static_cast<int>(GetHSplitters().size()) + 1; }
  int GetNumColumns() { return static_cast<int>(GetVSplitters().size()) + 1; }
  // Both counts are 0 for a grid with merged cells. Returns the number of cells.
  int GetDimensions(int* rows, int* columns);

  // Walks share one cursor, and anything that sorts or edits the grid ends them.
  RECERR StartNextHSplitter();
  RECERR GetNextHSplitter(int& y);
  RECERR GetNextHSplitter(HSplitterSegment& segment);
  // Upwards, and on to the table's top edge.
  RECERR StartPrevHSplitter();
  RECERR GetPrevHSplitter(HSplitterSegment& segment);
  // Leaves the cells in column order. With `whole`, a run goes on over the cells that interrupt its line.
  RECERR StartNextVSplitter();
  RECERR GetNextVSplitter(int& x, int& y1, int& y2, bool whole);
  // Every inner border once, as the left or top edge of a cell.
  RECERR StartNextBorder();
  RECERR GetNextBorder(POINT* from, POINT* to, uint8_t* width);

  // Set a border on both of its sides; refused when a neighbour reaches past an end of it.
  RECERR SetBorderWidth(int cell, BORDERINDEX border, uint8_t width, RLSTYLE style);
  RECERR SetBorderColor(int cell, BORDERINDEX border, COLORREF color);

  // Merges the like cells that meet at `x` between the two heights; on the frame, erases the line.
  RECERR DeleteVSplitter(int x, int y1, int y2);
  // Removes a whole row line if the cells above and below it match. Leaves the cells in column order.
  RECERR DeleteHSplitter(int y, bool& done);
  // Merges like neighbours that no line separates, or all of them; only selected ones while a selection is active.
  RECERR PurgeNonLineSplitters(bool all);

  // Splits the cells that a line crosses: the selected ones if it meets any, otherwise all. Where it runs close to a
  // border, it strengthens that instead.
  RECERR SplitCells(bool vertical, int position, CellLine line, const ReferenceCallback& new_reference = {});
  RECERR MergeCells();
  RECERR DragBorder(int cell, BORDERINDEX border, BorderDrag* drag);
  RECERR MoveBorder(int cell, BORDERINDEX border, int position);

  // Re-frames the grid to the rectangle at `origin`: inner lines keep their place on the page.
  RECERR Resize(POINT origin, SIZE size);
  void Rescale(SIZE size);
  void RescaleDPI(SIZE resolution);
  RECERR Rotate(IMG_ROTATE rotation);
  void Move(int dx, int dy);

 private:
  // API_PARAMETER_ERR for a grid that fails Check.
  RECERR Validate();
  bool TilesTable() const;
  bool CursorIsOnCell() const { return HasCell(cursor_); }
  // Scales the cells by `to` / `from` on each axis.
  void ScaleCells(SIZE from, SIZE to);
  void SnapThinRows();

  bool valid_ = true;
  SIZE size_;
  SIZE resolution_;
  std::vector<CTableCell> cells_;
  int selected_ = 0;
  int cursor_ = 0;
  int border_step_ = kLeftSide;
};

inline std::unique_ptr<CTable> ImgNewTable(SIZE size, SIZE resolution, int capacity) {
  return std::make_unique<CTable>(size, resolution, capacity);
}

}  // namespace velmora
