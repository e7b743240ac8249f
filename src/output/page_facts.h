// What the writers ask of a page, in the coordinates of one of its images. A failure is thrown as a RECERR.
#pragma once

#include <velmora/image_types.h>
#include <velmora/letters.h>

#include <optional>
#include <string>
#include <vector>

#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {

class CPage;

// As an image index: the writer's own choice.
inline constexpr IMAGEINDEX kDefaultImage = II_SIZE;

// All zero when the page cannot describe the image.
IMG_INFO InfoOf(CPage& page, IMAGEINDEX ii);
// The same, with the reason when it is all zero.
RECERR InfoOf(CPage& page, IMAGEINDEX ii, IMG_INFO& info);

// How far preprocessing has turned the page clockwise.
int OrientationDegrees(const CPage& page);

std::vector<LETTER> LettersIn(const CPage& page, IMAGEINDEX ii);

// From the OCR image. MapRect gives the bounds of the mapped rectangle.
POINT MapPoint(const CPage& page, IMAGEINDEX ii, POINT point);
RECT MapRect(const CPage& page, IMAGEINDEX ii, RECT rect);

// Null unless the zone is a table with cells.
CTable* GridOf(const CZone* zone);

// The first and the last row or column that a cell covers.
struct GridSpan {
  int first;
  int last;
};

// The borders of a table's columns and rows from its top-left corner, the outer ones included.
struct GridLines {
  explicit GridLines(const CZone& table_zone);
  GridSpan ColumnsOf(const CELL_INFO& cell) const;
  GridSpan RowsOf(const CELL_INFO& cell) const;

  std::vector<int> columns;
  std::vector<int> rows;
};

// The short BCP 47 name; nothing for a value without one.
std::optional<std::string> LanguageTag(int language);

// In UTC, as strftime writes it.
std::string CurrentTime(const char* format);

}  // namespace velmora
