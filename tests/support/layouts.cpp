/*
 * Lays out test pages and tables with the painter, wraps drawings and images as pages, and reads
 * zones and recognised text back in a form that tests can compare. Distances derive from the
 * resolution, so a layout keeps its proportions at any dpi. The text helpers return an empty
 * string when the library reports an error, which looks the same as finding no text.
 */
#include "tests/support/layouts.h"

#include <velmora/output.h>
#include <velmora/recognition.h>

#include <sstream>
#include <stdexcept>

#include "geometry/rect.h"
#include "tests/support/images.h"

namespace velmora::test {

ColumnPage::ColumnPage(int column_count, int dpi) : painter(PagePainter::A4(dpi)) {
  const int width = painter.Pixels().width, gutter = dpi / 3;
  const RECT body{dpi * 3 / 4, dpi * 7 / 4, width - dpi * 3 / 4, dpi * 10};
  const auto centred = [&](int baseline, std::string_view text, const TextStyle& style) {
    painter.Line((width - painter.TextWidth(text, style)) / 2, baseline, text, style);
  };
  centred(dpi * 5 / 4, "The Harbour and the River in Winter", {.font = "LiberationSerif-Bold", .points = 24});
  // Gutters lie only between columns: a body 2030 wide with 3 columns and gutters of 100 gives
  // columns of 610.
  const int column_width = (Width(body) - (column_count - 1) * gutter) / column_count;
  for (int i = 0; i < column_count; ++i) {
    const int left = body.left + i * (column_width + gutter);
    painter.Paragraph({left, body.top, left + column_width, body.bottom}, Prose(1000, i));
    // Records the gap to the left of each column but the first, as the truth to check column
    // detection against.
    if (i > 0) gutters.push_back({left - gutter, body.top, left, body.bottom});
  }
  centred(dpi * 43 / 4, "Printed for the members of the society, page 17", {.points = 9});
}

void DrawTable(PagePainter& painter, const RECT& area, int rows, int columns, bool ruled) {
  if (ruled) painter.Grid(area, rows, columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int left = area.left + column * Width(area) / columns + painter.Dpi() / 8;
      // Puts the baseline two thirds down the row. In an area 300 high with 3 rows, the baselines
      // are at 66, 166 and 266; multiplying before dividing keeps rounding errors from adding up.
      const int baseline = area.top + (3 * row + 2) * Height(area) / (3 * rows);
      painter.Line(left, baseline, "Item " + std::to_string(137 * (row + 1) + 29 * column));
    }
  }
}

std::unique_ptr<CPage> PageOf(const PagePainter& painter) {
  auto page = std::make_unique<CPage>();
  if (!page->Attach(II_ORIGINAL, ToImage(painter.Pixels(), 1, painter.Dpi()))) throw std::runtime_error("no page");
  return page;
}

std::unique_ptr<CPage> PageWith(ImagePtr image) {
  auto page = std::make_unique<CPage>();
  page->Attach(II_ORIGINAL, std::move(image));
  return page;
}

// The first zone that contains the centre of the box wins, so a box may stick out of its zone.
// Gives -1 when none does.
int ZoneOf(const CPage& page, const RECT& box) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->PntInZone(Center(box)) >= 0) return i;
  }
  return -1;
}

// The pointers do not own the zones, so the page must outlive them.
std::vector<const CZone*> ZonesOfType(const CPage& page, ZONETYPE type) {
  std::vector<const CZone*> zones;
  for (const auto& zone : page.OCRZones()) {
    if (zone->type == type) zones.push_back(zone.get());
  }
  return zones;
}

void AddUserZone(CPage& page, const RECT& rect, ZONETYPE type, FILLINGMETHOD method) {
  CZone zone;
  zone.rect = rect;
  zone.type = type;
  zone.fm = method;
  // Inserting at the current count appends the zone after the existing ones.
  if (!page.InsertUserZone(page.UserZoneCount(), zone)) throw std::runtime_error("the zone was refused");
}

// Runs of white space, line breaks included, become single spaces, and those at the ends vanish.
std::string Squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string result;
  for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
  return result;
}

std::string RecognizedWords(CPage& page) {
  if (kRecRecognizeU8(0, &page, ".") != REC_OK) return {};
  int size = 0;
  // Without a buffer, this call just fetches the size for the second one.
  kRecGetText(nullptr, &size);
  std::string text(size, ' ');
  kRecGetText(text.data(), &size);
  return Squeezed(text);
}

std::string OcrZoneText(CPage& page, int zone) {
  char* text = nullptr;
  int length = 0;
  if (kRecGetOCRZoneTextU8(0, &page, zone, &text, &length) != REC_OK) return {};
  // Copies the text by its length before the library's buffer is freed.
  std::string result(text, length);
  kRecFree(text);
  return result;
}

}  // namespace velmora::test
