// An HTML table laid out in a box: column widths from the cells' widths, row heights from their text, and a table
// zone with a cell grid whose cells carry the borders that the HTML asked for.
#include <velmora/page_content.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "api/content/content_boxes.h"
#include "api/page_call.h"
#include "font/installed/font_table.h"
#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "support/text.h"

using namespace velmora;

namespace {

constexpr int kPercent = 100;

struct TableBoxCell {
  BlockFormat* format = nullptr;
  int format_index = 0;
  RECT rect{};  // the working rectangle
  int row_span = 1;
  int column_span = 1;
  int cell_number = 0;
  int first_column = 0;
  int first_row = 0;

  int LastColumn() const { return first_column + column_span - 1; }
  int LastRow() const { return first_row + row_span - 1; }
};

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

class TableBox {
 public:
  TableBox(CPage& page, RECT& box, HtmlParseResult& parsed, int zone_index, int filter)
      : page_(page),
        letters_(page.GetLetters()),
        box_(box),
        parsed_(parsed),
        zone_index_(zone_index),
        filter_(filter),
        left_(box.left),
        top_(box.top),
        width_(Width(box)),
        height_(Height(box)),
        rows_(parsed.rows),
        columns_(parsed.columns) {}

  RECERR Run(int table_first_letter) {
    ResolvePercentages();
    MakeCells();
    SetExplicitColumns();
    SetColumnWidths();
    MeasureRows(table_first_letter);
    PlaceRows();
    const int zone = page_.OCRZoneCount();
    RETURN_IF_FAILED(AppendOCRZone(page_, ContentZone(box_, ZT_TABLE)));
    return AttachGrid(zone);
  }

 private:
  TableBoxCell& At(int row, int column) { return *map_[static_cast<size_t>(row) * columns_ + column]; }

  void ResolvePercentages() {
    for (std::vector<GridSlot>& row : parsed_.grid) {
      for (GridSlot& slot : row) {
        if (slot.width < 0) slot.width = static_cast<int32_t>(int64_t{-slot.width} * width_ / kPercent);
        if (slot.height < 0) slot.height = static_cast<int32_t>(int64_t{-slot.height} * height_ / kPercent);
      }
    }
  }

  BlockFormat& FormatOf(const GridSlot& slot, int* index) {
    if (slot.format >= 0 && static_cast<size_t>(slot.format) < parsed_.formats.size()) {
      *index = slot.format;
      return parsed_.formats[slot.format];
    }
    *index = static_cast<int>(parsed_.formats.size());
    return spare_formats_.emplace_back();
  }

  void MakeCells() {
    map_.assign(static_cast<size_t>(rows_) * columns_, nullptr);
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        const GridSlot& slot = parsed_.grid[r][c];
        if (c > 0 && slot.cell == parsed_.grid[r][c - 1].cell) {
          TableBoxCell& cell = At(r, c - 1);
          // A cell spans as many columns as its first row shows.
          if (r == cell.first_row) {
            ++cell.column_span;
            cell.rect.right = cell.rect.left + Width(cell.rect) / cell.column_span;
          }
          map_[r * columns_ + c] = &cell;
        } else if (r > 0 && slot.cell == parsed_.grid[r - 1][c].cell) {
          TableBoxCell& cell = At(r - 1, c);
          ++cell.row_span;
          map_[r * columns_ + c] = &cell;
        } else {
          TableBoxCell& cell = cells_.emplace_back();
          cell.format = &FormatOf(slot, &cell.format_index);
          cell.cell_number = slot.cell;
          cell.first_row = r;
          cell.first_column = c;
          cell.format->cell.rect = {left_, top_, left_ + slot.width, top_ + slot.height};
          cell.rect = cell.format->cell.rect;
          map_[r * columns_ + c] = &cell;
        }
      }
    }
  }

  void MoveToColumn(TableBoxCell& cell, int column, int x) {
    if (cell.first_column != column) return;
    RECT& rect = cell.format->cell.rect;
    rect.right += x - rect.left;
    rect.left = x;
  }

  void MoveToRow(TableBoxCell& cell, int row, int y) {
    if (cell.first_row != row) return;
    RECT& rect = cell.format->cell.rect;
    rect.bottom += y - rect.top;
    rect.top = y;
  }

  // The share left for a span's last column is kept in the working rectangle.
  void SettleRight(TableBoxCell& cell, int column, int x) {
    RECT& format = cell.format->cell.rect;
    if (column == cell.LastColumn() - 1) {
      cell.rect.left = x;
      cell.rect.right = std::max(format.right, x);
    } else if (column == cell.LastColumn()) {
      format.right = std::max(format.right, x);
      cell.rect.right = x;
    }
  }

  std::optional<int> ExplicitWidth(int column) {
    for (int r = 0; r < rows_; ++r) {
      const TableBoxCell& cell = At(r, column);
      if (cell.column_span == 1 && Width(cell.format->cell.rect) != 0) return Width(cell.format->cell.rect);
    }
    for (int r = 0; r < rows_; ++r) {
      const TableBoxCell& cell = At(r, column);
      if (cell.column_span > 1) return Width(cell.rect);
    }
    return std::nullopt;
  }

  void SetExplicitColumns() {
    int rest = width_;
    for (int c = 0; c < columns_; ++c) {
      const std::optional<int> width = ExplicitWidth(c);
      if (!width) continue;
      rest -= *width;
      for (int r = 0; r < rows_; ++r) {
        TableBoxCell& cell = At(r, c);
        if (rest < 0) {
          // Past the box's width the column's widths become unspecified.
          cell.format->cell.rect.right = cell.format->cell.rect.left;
        } else if (cell.first_column == c && cell.first_row == r) {
          MoveToColumn(cell, c, left_);
          SettleRight(cell, c, left_ + *width);
        }
      }
    }
  }

  void SetColumnWidths() {
    widths_.assign(columns_, 0);
    for (int c = 0; c < columns_; ++c) {
      for (int r = 0; r < rows_; ++r) {
        const TableBoxCell& cell = At(r, c);
        if (cell.column_span == 1) {
          widths_[c] = Width(cell.format->cell.rect);
          break;
        }
      }
    }
    int rest = width_;
    int flexible = 0;
    for (const int width : widths_) {
      if (width == 0) ++flexible;
      rest = std::max(rest - width, 0);
    }
    for (int& width : widths_) {
      if (width == 0) width = rest / flexible;
    }
    for (int r = 0; r < rows_; ++r) {
      int x = 0;
      for (int c = 0; c < columns_; ++c) {
        TableBoxCell& cell = At(r, c);
        MoveToColumn(cell, c, left_ + x);
        x += widths_[c];
        SettleRight(cell, c, left_ + x);
      }
      if (columns_ > 0) SettleRight(At(r, columns_ - 1), columns_ - 1, box_.right);
    }
  }

  // Lays out a cell's letters in its rectangle; the index after them, and the height that the text takes.
  int LayoutCellText(TableBoxCell& cell, int start, int* text_height) {
    *text_height = 0;
    const int count = letters_.Count();
    int first = start;
    while (first < count && letters_[first].zone != zone_index_) ++first;
    while (first < count && letters_[first].cellIndex != cell.cell_number) ++first;
    if (first >= count) return start;
    int end = first;
    while (end < count && letters_[end].cellIndex == cell.cell_number) ++end;
    RECT& format = cell.format->cell.rect;
    cell.rect = format;
    const std::span<const BlockFormat> formats = FormatsFrom(cell.format_index);
    (void)LayoutTextLetters(letters_, first, end, page_, cell.rect, formats, filter_);
    *text_height = Height(cell.rect);
    format.bottom = std::max(format.bottom, cell.rect.bottom);
    return end;
  }

  std::span<const BlockFormat> FormatsFrom(int index) const {
    if (static_cast<size_t>(index) >= parsed_.formats.size()) return {};
    return std::span<const BlockFormat>(parsed_.formats).subspan(index);
  }

  void MeasureRows(int table_first_letter) {
    heights_.assign(rows_, 0);
    fixed_.assign(rows_, false);
    int next = table_first_letter;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        TableBoxCell& cell = At(r, c);
        int text_height = 0;
        next = LayoutCellText(cell, next, &text_height);
        const int format_height = Height(cell.format->cell.rect);
        heights_[r] = std::max({heights_[r], format_height / cell.row_span, text_height});
        if (format_height > text_height) fixed_[r] = true;
      }
    }
    int sum = 0;
    for (const int height : heights_) sum += height;
    if (sum < height_) {
      ShareSpareHeight(height_ - sum);
    } else {
      box_.bottom = top_ + sum;
    }
  }

  // With every row fixed, the last row takes the spare height.
  void ShareSpareHeight(int spare) {
    const int unfixed = static_cast<int>(std::ranges::count(fixed_, false));
    if (unfixed == 0) {
      if (!heights_.empty()) heights_.back() += spare;
      return;
    }
    for (int r = 0; r < rows_; ++r) {
      if (!fixed_[r]) heights_[r] += spare / unfixed;
    }
  }

  void PlaceRows() {
    for (int c = 0; c < columns_; ++c) {
      int y = 0;
      for (int r = 0; r < rows_; ++r) {
        TableBoxCell& cell = At(r, c);
        MoveToRow(cell, r, top_ + y);
        y += heights_[r];
        int text_height = 0;
        (void)LayoutCellText(cell, 0, &text_height);
        if (cell.LastRow() == r) cell.format->cell.rect.bottom = top_ + y;
      }
      if (rows_ > 0) At(rows_ - 1, c).format->cell.rect.bottom = box_.bottom;
    }
  }

  RECERR AttachGrid(int zone) {
    const CImage* image = page_.CreateImage(II_CURRENT);
    if (!image) return SetError(IMG_NOIMAGE_ERR, "current image");
    std::unique_ptr<CTable> grid = ImgNewTable({Width(box_), Height(box_)}, image->GetResolution(), 0);
    for (const TableBoxCell& cell : cells_) {
      CELL_INFO info = cell.format->cell;
      info.rect = {info.rect.left - left_, info.rect.top - top_, info.rect.right - left_, info.rect.bottom - top_};
      (void)grid->InsertCell(info);
    }
    (void)grid->Sort();
    return page_.AttachTable2OCRZone(zone, grid.release()) ? REC_OK : LastError();
  }

  CPage& page_;
  CLetterCont& letters_;
  RECT& box_;
  HtmlParseResult& parsed_;
  const int zone_index_, filter_;
  const int left_, top_, width_, height_;
  const int rows_, columns_;
  std::deque<TableBoxCell> cells_;
  std::deque<BlockFormat> spare_formats_;
  std::vector<TableBoxCell*> map_;
  std::vector<int> widths_, heights_;
  std::vector<bool> fixed_;
};

}  // namespace

RECERR kRecAddTableBoxEx(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text, int fontTableFilter) {
  (void)flags;
  return ApiCall(sid, {"sid=%d, hPage=%p, pRect=%p, flags=%d, text=%p", "kRecAddTableBox"}, sid, hPage, pRect, flags,
                 text)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        if (!pRect) return SetError(API_PARAMETER_ERR, "pRect");
        const int zone_index = page.OCRZoneCount();
        const int first = page.GetLetters().Count();
        HtmlParseResult parsed;
        const RECERR status = ParseHtmlText(text, &page.GetLetters(), zone_index, NewLetterLanguage(), &parsed);
        RETURN_IF_FAILED(TableBox(page, *pRect, parsed, zone_index, fontTableFilter).Run(first));
        return status;
      });
}

RECERR kRecAddTableBoxU8(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text) {
  return kRecAddTableBoxEx(sid, hPage, pRect, flags, text, kFontFilesOnly);
}

RECERR kRecAddTableBoxA(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text) {
  return kRecAddTableBoxU8(sid, hPage, pRect, flags, text);
}

RECERR kRecAddTableBoxW(int sid, HPAGE hPage, RECT* pRect, int flags, const WCHAR* text) {
  return kRecAddTableBoxU8(sid, hPage, pRect, flags, Utf8Str(text));
}
