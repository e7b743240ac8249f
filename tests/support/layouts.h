// Drawn page layouts, and what zoning makes of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/page_painter.h"

namespace velmora::test {

// An A4 page of columns under a title and over a footer. The words are drawn in reading order.
struct ColumnPage {
  ColumnPage(int column_count, int dpi);

  PagePainter painter;
  std::vector<RECT> gutters;
};

// A ruled table with a short text in each cell.
void DrawTable(PagePainter& painter, const RECT& area, int rows, int columns, bool ruled = true);

// A page with the drawing as its 1-bit image.
std::unique_ptr<CPage> PageOf(const PagePainter& painter);

// A page with the image as its original.
std::unique_ptr<CPage> PageWith(ImagePtr image);

// The index of the first OCR zone that holds the middle of the box, or -1.
int ZoneOf(const CPage& page, const RECT& box);
std::vector<const CZone*> ZonesOfType(const CPage& page, ZONETYPE type);

// The words of a text one space apart, whatever spaces and line breaks stood between them.
std::string Squeezed(const std::string& text);

// Recognises the page, and gives its text squeezed.
std::string RecognizedWords(CPage& page);

// The recognised text of an OCR zone in UTF-8; empty when it has none.
std::string OcrZoneText(CPage& page, int zone);

void AddUserZone(CPage& page, const RECT& rect, ZONETYPE type, FILLINGMETHOD method = FM_DEFAULT);

}  // namespace velmora::test
