// GT XML: a page's zones, lines of text, rule lines and frames in twips, as a start for ground truth.
#include <array>

#include "output/letter_runs.h"
#include "output/page_facts.h"
#include "output/writers.h"
#include "output/xml/markup.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr std::u16string_view kSchema = u"http://velmora.example/quiravel/xml/GTSchema.xsd";
constexpr int kTwipsPerInch = 1440;

// The product is formed in 64 bits, since 2,000,000 pixels times 1440 would overflow an int. The
// division drops the fraction: 1 pixel at 300 dpi is 4.8 twips and gives 4. An unknown resolution
// of 0 gives 0 instead of a division by zero.
int Twips(int pixels, int dpi) { return dpi ? static_cast<int>(int64_t{pixels} * kTwipsPerInch / dpi) : 0; }

const char16_t* StyleName(RLSTYLE style) {
  // Indexed by the value of the style, so the order must follow RLSTYLE. The cast to size_t turns
  // a negative value into a huge one, so a single test covers both ends, and a value outside the
  // list gives an empty name.
  constexpr std::array kNames = {u"none", u"single", u"double", u"dash", u"dotted", u"undefined"};
  return static_cast<size_t>(style) < kNames.size() ? kNames[style] : u"";
}

// Types without a name of their own, such as ZT_FORM and ZT_IGNORE, are written as undefined
// rather than left out.
const char16_t* ZoneTypeName(ZONETYPE type) {
  switch (type) {
    case ZT_FLOW: return u"flow";
    case ZT_TABLE: return u"table";
    case ZT_GRAPHIC: return u"graphic";
    case ZT_AUTO: return u"auto";
    case ZT_VERTTEXT: return u"verttext";
    default: return u"undefined";
  }
}

class HPAGE_GT_XMLWriter : public XMLFileWriter {
 public:
  // The encoding is fixed, so the active code page has no influence on this format, unlike the
  // page XML forms that ask PageXmlEncoding.
  explicit HPAGE_GT_XMLWriter(const std::string& path) : XMLFileWriter(path, CODEPAGE::kUtf16) {}

  void BeginDocument() {
    WriteComment(u"XML document generated using OCR technology from Quiravel");
    StartBeginNode(u"docu");
    AddAttribute(u"xmlns", kSchema);
    AddAttribute(u"xmlns:xsi", kXmlSchemaInstance);
    // The attribute holds pairs of a namespace and the place of its schema, parted by a space,
    // hence the space before the relative path.
    AddAttribute(u"xsi:schemaLocation", std::u16string(kSchema) + u" ../schema/GTSchema.xsd");
    StopBeginNode(u"docu");
  }

  void EndDocument() { EndNode(u"docu"); }

  void WritePage(CPage& page) {
    const IMG_INFO original = InfoOf(page, II_ORIGINAL);
    // Each axis keeps its own resolution: a page scanned at other resolutions across and down would otherwise have
    // its heights and vertical places stretched by their ratio.
    const SIZE bilevel = InfoOf(page, II_BW).DPI;
    // Must be set before the first box is written, because Twips returns 0 for a resolution of 0.
    // The fallback works per axis: a bilevel {0, 300} with an original {200, 200} gives {200,
    // 300}.
    dpi_ = {bilevel.cx ? bilevel.cx : original.DPI.cx, bilevel.cy ? bilevel.cy : original.DPI.cy};

    BeginNode(u"page");
    WriteHistory();
    WriteDescription(page, original);
    BeginNode(u"zoneTable");
    for (int i = 0; i < page.OCRZoneCount(); ++i)
      WriteZone(*page.OCRZone(i), LettersOfZone(page.GetLetters().Letters(), i));
    EndNode(u"zoneTable");
    for (const RLINE& line : page.Lines()) WriteRuleLine(line);
    for (const CELL_INFO& frame : page.Frames()) WriteFrame(frame);
    EndNode(u"page");
  }

 private:
  // Leaves the start tag open so that the caller can add attributes. The caller must then end it
  // with StopBeginNode or StopEmptyNode.
  void StartBox(Name name, const RECT& rect) {
    StartBeginNode(name);
    AddBox(rect);
  }

  void AddBox(const RECT& rect) {
    AddEdges(*this, {Twips(rect.left, dpi_.cx), Twips(rect.top, dpi_.cy), Twips(rect.right, dpi_.cx),
                     Twips(rect.bottom, dpi_.cy)});
  }

  void WriteHistory() {
    BeginNode(u"history");
    StartBeginNode(u"created");
    AddAttribute(u"who", u"Automatic");
    AddAttribute(u"when", CurrentTime("%Y-%m-%d"));
    AddAttribute(u"comment", u"It was generated from the OCR - throught DirectTXT.");
    StopEmptyNode(u"created");
    EndNode(u"history");
  }

  // Sizes are converted with the original image's own resolution, not with dpi_: 2480 pixels at
  // 300 dpi give 11904 twips. The dpi attribute states only the horizontal resolution.
  void WriteDescription(const CPage& page, const IMG_INFO& original) {
    BeginNode(u"description");
    StartBeginNode(u"source");
    AddAttribute(u"file", page.GetPathName());
    AddAttribute(u"dpi", original.DPI.cx);
    AddAttribute(u"bpp", original.BitsPerPixel);
    AddAttribute(u"sizex", Twips(original.Size.cx, original.DPI.cx));
    AddAttribute(u"sizey", Twips(original.Size.cy, original.DPI.cy));
    AddAttribute(u"orientation", OrientationDegrees(page));
    AddAttribute(u"skew", page.GetSlope());
    StopEmptyNode(u"source");
    EndNode(u"description");
  }

  void WriteZone(const CZone& zone, LetterRun letters) {
    StartBox(u"zone", zone.rect);
    AddAttribute(u"type", ZoneTypeName(zone.type));
    StopBeginNode(u"zone");
    // A zone of one rectangle is already described by the box on its own element, so the shape
    // appears only from two rectangles on.
    if (zone.RectCount() > 1) {
      BeginNode(u"shape");
      for (const RECT& rect : zone.Rects()) {
        StartBox(u"rect", rect);
        StopEmptyNode(u"rect");
      }
      EndNode(u"shape");
    }
    // The grid is tested before the type, so a table zone without one still has its text written
    // as lines. Letters of a graphic zone are not written.
    if (GridOf(&zone)) {
      WriteTable(zone, letters);
    } else if (zone.type != ZT_GRAPHIC) {
      WriteLines(letters);
    }
    EndNode(u"zone");
  }

  void WriteTable(const CZone& zone, LetterRun letters) {
    const GridLines grid(zone);
    StartBox(u"table", zone.rect);
    StopBeginNode(u"table");
    BeginNode(u"gridTable");
    // Grid borders count from the zone's corner, so its left or top edge is passed along to turn
    // them into places on the page.
    WriteInnerBorders(u"gridCol", grid.columns, zone.rect.left, dpi_.cx);
    WriteInnerBorders(u"gridRow", grid.rows, zone.rect.top, dpi_.cy);
    EndNode(u"gridTable");
    for (int i = 0; const CELL_INFO& cell : zone.table->Cells()) WriteCell(cell, grid, LettersOfCell(letters, i++));
    EndNode(u"table");
  }

  void WriteInnerBorders(Name name, const std::vector<int>& borders, int origin, int dpi) {
    // The outer borders are skipped, as the table's box already gives them. With a left edge of
    // 100 and borders {0, 150, 400}, the only entry is at 250 pixels, or 1200 twips at 300 dpi.
    // Writing i + 1 on the left keeps an empty list from wrapping around, as size() - 1 would.
    for (size_t i = 1; i + 1 < borders.size(); ++i) {
      BeginNode(name);
      WriteInt(Twips(origin + borders[i], dpi));
      EndNode(name);
    }
  }

  // First and last are both part of the span, so a cell within one column has the same number in
  // gridColFrom and gridColTill.
  void WriteCell(const CELL_INFO& cell, const GridLines& grid, LetterRun letters) {
    const GridSpan columns = grid.ColumnsOf(cell), rows = grid.RowsOf(cell);
    StartBeginNode(u"cell");
    AddAttribute(u"gridColFrom", columns.first);
    AddAttribute(u"gridColTill", columns.last);
    AddAttribute(u"gridRowFrom", rows.first);
    AddAttribute(u"gridRowTill", rows.last);
    StopBeginNode(u"cell");
    WriteLines(letters);
    EndNode(u"cell");
  }

  void WriteLines(LetterRun letters) {
    while (!letters.empty()) WriteLine(TakeThrough(letters, POS_LINE_END));
  }

  void WriteLine(LetterRun line) {
    std::u16string text;
    for (const LETTER& letter : line) {
      // A letter with code 0 adds no character, but may still add a leader below.
      if (letter.code) text += letter.code;
      // Dot leaders are spelled out after the letter that carries them: a space with a dot leader
      // and a spaceCount of 5 becomes a space and five dots. Other leaders add nothing.
      if (LeaderOf(letter) == u'.') text.append(letter.spaceCount, u'.');
    }
    StartBeginNode(u"ln");
    AddAttribute(u"text", text);
    AddBox(BoundsOf(line));
    StopEmptyNode(u"ln");
  }

  void WriteRuleLine(const RLINE& line) {
    // The end points go into the box unsorted, so l and t are the start of the line and r and b
    // its end.
    StartBox(u"rulerline", {line.x1, line.y1, line.x2, line.y2});
    AddAttribute(u"style", StyleName(line.style));
    AddAttribute(u"width", Twips(line.width, dpi_.cx));
    AddUnsignedAttribute(u"color", line.colour);
    StopEmptyNode(u"rulerline");
  }

  void WriteFrame(const CELL_INFO& frame) {
    StartBox(u"frame", frame.rect);
    AddUnsignedAttribute(u"backColor", frame.color);
    StopBeginNode(u"frame");
    // These names must stand in the order of the sides in the border arrays, because side indexes
    // those arrays while the loop runs through the names.
    for (int side = 0; const Name name : {u"leftBorder", u"topBorder", u"rightBorder", u"bottomBorder"}) {
      StartBeginNode(name);
      AddAttribute(u"type", StyleName(frame.borderStyle[side]));
      // The left and right borders are measured across, the top and bottom ones down.
      const bool across = side % 2 == 0;
      AddAttribute(u"width", Twips(frame.borderWidth[side], across ? dpi_.cx : dpi_.cy));
      AddColorAttribute(u"color", frame.borderColor[side]);
      StopEmptyNode(name);
      ++side;
    }
    EndNode(u"frame");
  }

  // Pixels per inch across and down for the current page, set by WritePage and read for zones,
  // lines of text, rule lines and frames.
  SIZE dpi_ = {};
};

}  // namespace

RECERR DTXT_GTXML_Write2File(Pages pages, const std::string& path) {
  HPAGE_GT_XMLWriter writer(path);
  writer.BeginDocument();
  // One writer serves all pages, so they end up side by side in a single docu element.
  const RECERR result = WriteEachPage(pages, [&](CPage& page) { writer.WritePage(page); });
  writer.EndDocument();
  return FinishDocument(writer, result);
}

}  // namespace velmora
