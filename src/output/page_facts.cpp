/*
 * Answers the writers' questions about images, letters, table grids and languages. The mapping
 * helpers take page data in OCR image coordinates, convert a copy and throw when that fails, so
 * callers need no check after each call. InfoOf differs: it reports failure by its result or by an
 * all-zero description.
 */
#include "output/page_facts.h"

#include <velmora/languages.h>

#include <algorithm>
#include <ctime>

#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_store.h"
#include "page/letters/page_letters.h"
#include "page/page.h"
#include "support/error.h"

namespace velmora {
namespace {

void Check(RECERR result) {
  if (Failed(result)) throw result;
}

std::vector<int> WithOuterBorders(std::vector<int> splitters, int extent) {
  splitters.insert(splitters.begin(), 0);
  splitters.push_back(extent);
  return splitters;
}

// With borders 0, 40, 90, 120, a cell from 40 to 120 starts in column 1; as 90 is not its end, it
// goes on to column 2. An end that matches no border runs to the last column.
GridSpan SpanBetween(const std::vector<int>& borders, int from, int to) {
  const int count = static_cast<int>(borders.size()) - 1;
  const int first = static_cast<int>(std::find(borders.begin(), borders.end() - 1, from) - borders.begin());
  int last = first;
  while (last < count - 1 && borders[last + 1] != to) ++last;
  return {first, last};
}

}  // namespace

RECERR InfoOf(CPage& page, IMAGEINDEX ii, IMG_INFO& info) {
  const SavedError unaffected;
  // Any image but the original is created first if it can be.
  if (ii != II_ORIGINAL) page.CreateImage(ii);
  const RECERR result = ImgGetInfo(page, ii, &info);
  if (Failed(result)) info = {};
  return result;
}

IMG_INFO InfoOf(CPage& page, IMAGEINDEX ii) {
  IMG_INFO info{};
  InfoOf(page, ii, info);
  return info;
}

int OrientationDegrees(const CPage& page) {
  switch (page.GetRotation()) {
    case ROT_RIGHT:
    case ROT_LEFT_FLIPPED: return 90;
    case ROT_DOWN:
    case ROT_FLIPPED: return 180;
    case ROT_LEFT:
    case ROT_RIGHT_FLIPPED: return 270;
    default: return 0;
  }
}

std::vector<LETTER> LettersIn(const CPage& page, IMAGEINDEX ii) {
  // Works on a copy, so the page's own letters keep their coordinates.
  std::vector<LETTER> letters(page.GetLetters().begin(), page.GetLetters().end());
  if (!letters.empty()) Check(TransformLetters(page, ii, letters));
  return letters;
}

POINT MapPoint(const CPage& page, IMAGEINDEX ii, POINT point) {
  Check(ImgTransformPoints(page, ii, II_OCR, &point, 1));
  return point;
}

RECT MapRect(const CPage& page, IMAGEINDEX ii, RECT rect) {
  Check(ImgTransformRect(page, ii, II_OCR, rect));
  return rect;
}

CTable* GridOf(const CZone* zone) {
  // The table still belongs to the zone, so the pointer is good only as long as the zone keeps it.
  return zone && zone->type == ZT_TABLE && zone->table && zone->table->GetCellNumber() > 0 ? zone->table.get()
                                                                                           : nullptr;
}

GridLines::GridLines(const CZone& table_zone) {
  // Finding the splitters reorders the cells, and the letters know theirs by index.
  CTable grid(*table_zone.table);
  // Splitters 40 and 90 in a table 120 wide give the borders 0, 40, 90, 120, hence three columns.
  // The zone must have a table, which GridOf can tell beforehand.
  columns = WithOuterBorders(grid.GetVSplitters(), Width(table_zone.rect));
  rows = WithOuterBorders(grid.GetHSplitters(), Height(table_zone.rect));
}

GridSpan GridLines::ColumnsOf(const CELL_INFO& cell) const {
  return SpanBetween(columns, cell.rect.left, cell.rect.right);
}

GridSpan GridLines::RowsOf(const CELL_INFO& cell) const { return SpanBetween(rows, cell.rect.top, cell.rect.bottom); }

std::optional<std::string> LanguageTag(int language) {
  char tag[12] = "";
  if (!ChrGetLanguageShortBCP47Name(static_cast<LANGUAGES>(language), tag, sizeof tag)) return std::nullopt;
  return tag;
}

std::string CurrentTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm fields;
  char text[32];
  // A result that does not fit the buffer makes strftime return 0, which gives an empty string.
  return {text, std::strftime(text, sizeof text, format, gmtime_r(&now, &fields))};
}

}  // namespace velmora
