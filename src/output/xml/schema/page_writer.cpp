// The document, its pages, and their zones, tables, frames and rule lines.
#include "output/xml/schema/page_writer.h"

#include <cmath>

#include "geometry/rect.h"
#include "image/image.h"
#include "output/writers.h"
#include "output/xml/markup.h"
#include "page/coordinates/twips.h"
#include "page/page.h"
#include "support/file.h"
#include "support/log.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

CUStringSetting sts_SchemaLocation("Kernel.DTxt.txt.SchemaLocation", 0, u"");
// These summary texts are written only when a file is begun, not when pages are added to an
// existing one.
CUStringSetting sts_Title("Kernel.DTxt.txt.Title", 0, u"");
CUStringSetting sts_Subject("Kernel.DTxt.txt.Subject", 0, u"");
CUStringSetting sts_Author("Kernel.DTxt.txt.Author", 0, u"");
CUStringSetting sts_Company("Kernel.DTxt.txt.Company", 0, u"");
CUStringSetting sts_Comment("Kernel.DTxt.txt.Comment", 0, u"");
CBoolSetting sts_UsePixels("Kernel.DTxt.xml.UsePixels", 0, false);
CBoolSetting sts_UseTwips("Kernel.DTxt.xml.UseTwips", 0, false);

// Takes both axes or neither: {300, 0} is replaced as a whole by the fallback.
SIZE ResolutionOr(const IMG_INFO& info, SIZE fallback) { return info.DPI.cx && info.DPI.cy ? info.DPI : fallback; }

// Values from REC_NO_COLOR upwards are not colours, so the caller's fallback replaces them.
COLORREF ColorOr(COLORREF color, COLORREF fallback) { return color < REC_NO_COLOR ? color : fallback; }

_LE_LINESTYLE LineStyleOf(int width, RLSTYLE style) {
  // A border of width 0 counts as absent, whatever its style says.
  const bool drawn = width != 0 && style >= LS_SOLID && style <= LS_DOTTED;
  // _LE_LINESTYLE starts at 2 for kNone, and the style's value is added to that, so a value of 1
  // becomes 3, kSingle. The two enums must keep the same order.
  return static_cast<_LE_LINESTYLE>(static_cast<int>(_LE_LINESTYLE::kNone) + (drawn ? style : 0));
}

ZoneAttributes AttributesOf(const CZone& zone) {
  // A value that is not a language is replaced by LANG_NO, so the writer gets no stray numbers.
  const auto known = [](LANGUAGES language) { return IsLanguage(language) ? language : LANG_NO; };
  return {.languages = {known(zone.langs[0]), known(zone.langs[1])},
          .direction = zone.type == ZT_VERTTEXT ? _LE_DIRECTION::kTopToDown : _LE_DIRECTION::kLeftToRight,
          .user_data = static_cast<int>(zone.userdata),
          .filling_method = zone.fm,
          .module = zone.rm,
          .filter = static_cast<int>(zone.filter),
          .user_zone_id = zone.u_zone_ind,
          .field_name = zone.name};
}

}  // namespace

// With the default index, places refer to the bilevel image, while WritePage describes the current
// one. The two unit settings cancel out: with both on or both off, places are in twips and the
// page size in pixels. Pixels alone puts both in pixels, twips alone both in twips.
HPAGEW3CXMLWriter::HPAGEW3CXMLWriter(IMAGEINDEX ii)
    : asked_ii_(ii),
      ii_(ii == kDefaultImage ? II_BW : ii),
      in_pixels_(sts_UsePixels && !sts_UseTwips),
      page_size_in_twips_(sts_UseTwips && !sts_UsePixels) {}

int HPAGEW3CXMLWriter::Convert(int pixels, int dpi) const { return in_pixels_ ? pixels : ToTwips(pixels, dpi); }

int HPAGEW3CXMLWriter::Length(int pixels) const {
  // Measured in the middle of the page, since a point that is mapped beyond an edge is kept inside.
  const SIZE size = InfoOf(*page_, II_BW).Size;
  const POINT from = {(size.cx - pixels) / 2, size.cy / 2};
  // The distance between the mapped ends is taken because a turned image makes a horizontal step
  // vertical. A width of 10 on a page 2000 wide runs from 995 to 1005, and gives 5 if the target
  // image has half the resolution.
  const POINT mapped = MapPoint(*page_, ii_, {from.x + pixels, from.y}) - MapPoint(*page_, ii_, from);
  return X(static_cast<int>(std::lround(std::hypot(mapped.x, mapped.y))));
}

// Only quarter turns count, since a half turn leaves rows horizontal and columns vertical.
bool HPAGEW3CXMLWriter::IsTurned() const {
  return ii_ == II_ORIGINAL && (page_->GetRotation() == ROT_RIGHT || page_->GetRotation() == ROT_LEFT);
}

void HPAGEW3CXMLWriter::WritePage(CPage& page) {
  // The page and the resolution below must be set first, because the conversions called from here
  // on read them.
  page_ = &page;
  IMG_INFO info = InfoOf(page, asked_ii_ == kDefaultImage ? II_CURRENT : asked_ii_);
  info.DPI = ResolutionOr(info, kDefaultResolution);
  // If the target image lacks a resolution on either axis, that of the described image is used,
  // which has itself already fallen back to the default.
  dpi_ = ResolutionOr(InfoOf(page, ii_), info.DPI);
  current_image_dpi_ = InfoOf(page, II_CURRENT).DPI.cx;
  // The runs handed to the zones refer to this vector, so it must live until the last zone is
  // written.
  const std::vector<LETTER> letters = LettersIn(page, ii_);

  BeginPage();
  WriteDescription(info);
  BeginZones();
  for (int i = 0; i < page.OCRZoneCount(); ++i) WriteZone(*page.OCRZone(i), LettersOfZone(letters, i));
  // Frames are written as zones without content, with their real border colours.
  for (const CELL_INFO& frame : page.Frames()) {
    BeginZone(Place(frame.rect), LookOf(frame, true), {});
    EndZone();
  }
  for (const RLINE& line : page.Lines()) WriteRuleLine(line);
  EndZones();
  EndPage();
}

void HPAGEW3CXMLWriter::WriteDescription(const IMG_INFO& info) {
  LANGUAGES languages[LANG_SIZE];
  int count = 0;
  page_->GetLanguagesFromOCRZones(languages, LANG_SIZE, &count);
  const SIZE twips = {ToTwips(info.Size.cx, info.DPI.cx), ToTwips(info.Size.cy, info.DPI.cy)};
  // The span is cut to the languages found, as the rest of the array is not initialised.
  WritePageDescNode(ColorOr(page_->GetPageColor(), kDefaultBackground), _LE_DIRECTION::kLeftToRight,
                    {ToUtf16(ViewOf(page_->GetPathName())), info.DPI, info.Size},
                    {page_size_in_twips_ ? twips : info.Size}, std::span(languages, count));
}

void HPAGEW3CXMLWriter::WriteZone(const CZone& zone, LetterRun letters) {
  // Leaving here does not disturb the other zones, since letters are found by the zone's index on
  // the page.
  if (zone.type == ZT_IGNORE) return;
  // Each zone reads its own letters: a form zone those of its form page, any other zone the page's.
  store_ = &page_->GetLetters();
  const ZoneAttributes attributes = AttributesOf(zone);
  // A table zone without a grid has no rows or columns to write, but its text is still written, as a text zone's.
  if (GridOf(&zone)) return WriteTable(zone, attributes, letters);

  const _LS_SHAPE shape = ShapeOf(zone);
  const Appearance look = {.back_color = ColorOr(zone.clr, kDefaultBackground)};
  // A picture zone passes on only its shape and name; its letters and other attributes are not
  // written.
  if (zone.type == ZT_GRAPHIC) return WritePictureZone(shape, zone.name);
  if (zone.type != ZT_FORM) {
    BeginTextZone(shape.bounds, look, attributes, zone.FTEZoneState, ViewOfField(zone.chk_sect), 0);
    WriteLines(letters);
    return EndTextZone();
  }
  BeginZone(shape.bounds, look, attributes);
  // A form zone without a form page is still written, as an empty zone.
  if (zone.formPage) {
    BeginFormZone(shape.bounds, look, attributes);
    WriteFormContent(*zone.formPage);
    EndFormZone();
  }
  EndZone();
}

_LS_SHAPE HPAGEW3CXMLWriter::ShapeOf(const CZone& zone) const {
  _LS_SHAPE shape;
  for (const RECT& rect : zone.Rects()) shape.rects.push_back(Place(rect));
  // The zone must have at least one rectangle. Starting from the first one, and not from a zero
  // rectangle, keeps the origin of the page out of the bounds.
  shape.bounds = shape.rects.front();
  for (const _LS_RECT& rect : shape.rects) shape.bounds = BoundingBox(shape.bounds, rect);
  return shape;
}

void HPAGEW3CXMLWriter::WriteTable(const CZone& zone, const ZoneAttributes& attributes, LetterRun letters) {
  const GridLines grid(zone);
  BeginTableZone(Place(zone.rect), {.back_color = ColorOr(zone.clr, kDefaultBackground)}, SizesOf(zone, grid),
                 attributes);
  // Letters are matched to cells by position, so the counter has to advance once for each cell.
  for (int i = 0; const CELL_INFO& cell : zone.table->Cells()) {
    const GridSpan rows = grid.RowsOf(cell), columns = grid.ColumnsOf(cell);
    BeginZoneCell(Place(CellOnPage(zone, cell)), LookOf(cell, false), {rows.first, rows.last},
                  {columns.first, columns.last}, {});
    WriteLines(LettersOfCell(letters, i++));
    EndZoneCell();
  }
  EndTableZone();
}

// Measured through the middle of the table. A single row or column has no size of its own.
GridSizes HPAGEW3CXMLWriter::SizesOf(const CZone& zone, const GridLines& grid) const {
  const auto sizes = [&](const std::vector<int>& borders, bool across) {
    const auto point_at = [&](int border) {
      const POINT middle = Center(zone.rect);
      return MapPoint(*page_, ii_,
                      across ? POINT{zone.rect.left + border, middle.y} : POINT{middle.x, zone.rect.top + border});
    };
    std::vector<int> converted;
    // {0, 150, 400} gives two sizes, while {0, 400} gives none and leaves the list empty.
    for (size_t i = 1; borders.size() > 2 && i < borders.size(); ++i) {
      const POINT step = point_at(borders[i]) - point_at(borders[i - 1]);
      // On a quarter-turned original a column's width runs vertically, so the axis is swapped. The
      // mapping may also reverse the direction, hence abs.
      converted.push_back(across != IsTurned() ? X(std::abs(step.x)) : Y(std::abs(step.y)));
    }
    return converted;
  };
  return {sizes(grid.rows, false), sizes(grid.columns, true)};
}

// Frames ask for their border colours; for table cells these are written as 0.
Appearance HPAGEW3CXMLWriter::LookOf(const CELL_INFO& cell, bool with_border_colors) const {
  const auto side = [&](CellSide which, int dpi) {
    return _LS_LINEATTR{LineStyleOf(cell.borderWidth[which], cell.borderStyle[which]),
                        Convert(cell.borderWidth[which], dpi),
                        with_border_colors ? ColorOr(cell.borderColor[which], 0) : 0};
  };
  // The sides are filled by position and must follow the order in _LS_BORDER: top, bottom, left,
  // right. Top and bottom widths are measured down the page, so they use the vertical resolution.
  return {.border = {side(kTopSide, dpi_.cy), side(kBottomSide, dpi_.cy), side(kLeftSide, dpi_.cx),
                     side(kRightSide, dpi_.cx)},
          .back_color = ColorOr(cell.color, kDefaultBackground)};
}

void HPAGEW3CXMLWriter::WriteRuleLine(const RLINE& line) {
  // Each end is mapped by itself, so on a turned image a horizontal line comes out vertical.
  const POINT start = MapPoint(*page_, ii_, {line.x1, line.y1}), end = MapPoint(*page_, ii_, {line.x2, line.y2});
  WriteRuleLineNode(Convert({start.x, start.y, end.x, end.y}), _LE_FLOWTYPE::kNone, {},
                    {LineStyleOf(line.width, line.style), Length(line.width), ColorOr(line.colour, 0)});
}

// The try covers the whole body, so an exception from opening the file or writing the summary also
// becomes an error code.
RECERR DTXT_XSD_Write2File(Pages pages, IMAGEINDEX ii, const std::string& path) try {
  HPAGEW3CXMLWriter writer(ii);
  // Must be asked before Open, which may create the file. An existing file receives only pages,
  // without a second document start, summary or end.
  const bool continued = FileExists(path);
  writer.Open(path, PageXmlEncoding(), continued ? u"\\" : u"");
  if (!continued) {
    // Kept in a variable because the summary call receives a pointer to it. An empty comment is
    // passed as a list of length 0, not as one empty entry.
    const std::u16string comment = sts_Comment.Get();
    writer.BeginDocument(sts_SchemaLocation.Get());
    writer.WriteSummaryNode(sts_Title.Get(), sts_Subject.Get(), sts_Author.Get(), sts_Company.Get(),
                            {&comment, comment.empty() ? 0u : 1u});
  }
  const RECERR result = WriteEachPage(pages, [&](CPage& page) { writer.WritePage(page); });
  if (!continued) writer.EndDocument();
  // A failed close replaces the pages' result, and is reported as FILE_WRITE_ERR whatever Close
  // returned.
  return Failed(writer.Close()) ? FILE_WRITE_ERR : result;
} catch (...) {
  LogError(LogModule::kOutput, "An unexpected exception occur!!");
  return FILE_WRITE_ERR;
}

}  // namespace velmora
