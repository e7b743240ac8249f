/*
 * Turns descriptions of pages, regions, cells, lines, words and characters into XML elements,
 * passing everything to the base writer and keeping no state of its own. The caller must pair and
 * nest the Begin and End calls itself. A line states its attributes in full, while words and
 * characters state mainly what differs from the record passed in for the element around them, so
 * that record must be the one really written there.
 */
#include "output/xml/page_xml_writer.h"

#include "geometry/rect.h"
#include "output/xml/markup.h"
#include "support/paths.h"

namespace velmora {
namespace {

// The order here is the order of the names in char-attr. A new style needs an entry here to be
// written, and one in DominantInfo's list to be voted on.
constexpr std::pair<bool CharInfo::*, std::u16string_view> kStyles[] = {
    {&CharInfo::bold, u"bold"},
    {&CharInfo::italic, u"italic"},
    {&CharInfo::underline, u"underline"},
    {&CharInfo::drop_capital, u"dropcap"},
    {&CharInfo::superscript, u"superscript"},
    {&CharInfo::subscript, u"subscript"},
};

const char16_t* RegionTypeName(ZONETYPE type) {
  switch (type) {
    case ZT_FLOW: return u"horizontal";
    case ZT_TABLE: return u"table";
    case ZT_GRAPHIC: return u"graphic";
    default: return u"undefined";
  }
}

}  // namespace

void OCRPageXMLWriter::BeginDocument() {
  WriteComment(kGeneratorComment);
  StartBeginNode(u"document");
  AddAttribute(u"zddoc-vers", u"ZDDOC1.0");
  AddAttribute(u"ocr-vers", RmGetAppName());
  AddAttribute(u"xmlns", u"x-schema:http://velmora.example/quiravel/xml/zddoc-schema2.xml");
  StopBeginNode(u"document");
}

void OCRPageXMLWriter::BeginPage(SIZE size, const IMG_INFO& info, int orientation, int skew, const char* file_name,
                                 int language) {
  StartBeginNode(u"page");
  AddAttribute(u"width", size.cx);
  AddAttribute(u"height", size.cy);
  AddAttribute(u"x-res", info.DPI.cx);
  AddAttribute(u"y-res", info.DPI.cy);
  AddAttribute(u"bpp", info.BitsPerPixel);
  AddAttribute(u"orientation", orientation);
  AddAttribute(u"skew", skew);
  AddAttribute(u"filename", file_name);
  AddAttribute(u"language", language);
  StopBeginNode(u"page");
}

void OCRPageXMLWriter::BeginRegion(ZONETYPE type, int rows, int columns) {
  StartBeginNode(u"region");
  AddAttribute(u"reg-type", RegionTypeName(type));
  // For other types the two counts are ignored, whatever the caller passes.
  if (type == ZT_TABLE) {
    AddAttribute(u"cols", columns);
    AddAttribute(u"rows", rows);
  }
  StopBeginNode(u"region");
}

void OCRPageXMLWriter::WriteShapeNode(std::span<const RECT> rects) {
  // Several rectangles are reduced to the one box around them. Without rectangles, or when the box
  // is empty, four zeros are written.
  RECT bounds{};
  for (const RECT& rect : rects) bounds = Union(bounds, rect);
  StartBeginNode(u"rc");
  WriteRectAttr(IsEmpty(bounds) ? RECT{} : bounds);
  StopEmptyNode(u"rc");
}

// All four are plain ints in the order left, right, top, bottom, so swapped arguments would
// compile unnoticed. Both ends belong to the cell: left 1 and right 2 give a col-span of 2.
void OCRPageXMLWriter::BeginCell(int left, int right, int top, int bottom) {
  StartBeginNode(u"cell");
  AddAttribute(u"row-span", bottom - top + 1);
  AddAttribute(u"col-span", right - left + 1);
  AddAttribute(u"border-left", left);
  AddAttribute(u"border-top", top);
  AddAttribute(u"border-right", right);
  AddAttribute(u"border-bottom", bottom);
  StopBeginNode(u"cell");
}

void OCRPageXMLWriter::BeginLine(int baseline, const CharInfo& info) {
  StartBeginNode(u"ln");
  AddAttribute(u"baseline", baseline);
  // Without comparison the empty reference is never read, and every style is spelled out, the
  // absent ones with "non-".
  WriteCharAttr(info, {}, false);
  StopBeginNode(u"ln");
}

void OCRPageXMLWriter::BeginWord(const RECT& rect, const CharInfo& info, const CharInfo& line_info) {
  StartBeginNode(u"wd");
  WriteRectAttr(rect);
  WriteCharAttr(info, line_info, true);
  StopBeginNode(u"wd", false);
}

void OCRPageXMLWriter::WriteCharNode(const RECT& rect, char16_t character, const CharInfo& info,
                                     const CharInfo& word_info) {
  StartBeginNode(u"ch");
  WriteRectAttr(rect);
  WriteCharAttr(info, word_info, true);
  StopBeginNode(u"ch", false);
  WriteTextChar(character, true);
  EndNode(u"ch");
}

void OCRPageXMLWriter::WriteRectAttr(const RECT& rect) { AddEdges(*this, rect); }

void OCRPageXMLWriter::WriteCharAttr(const CharInfo& info, const CharInfo& reference, bool compare) {
  // The parameter is generic because the fields compared are of type bool, int and COLORREF.
  const auto stated = [&](auto field) { return !compare || info.*field != reference.*field; };
  AddAttribute(u"ff", info.font_face);
  AddAttribute(u"fs", info.font_size);
  std::u16string styles;
  for (const auto& [flag, name] : kStyles) {
    // A style that differs is named even when it is off, as silence means "same as the reference".
    // An italic word in a bold line gives "non-bold italic".
    if (stated(flag)) styles.append(styles.empty() ? u"" : u" ").append(info.*flag ? u"" : u"non-").append(name);
  }
  AddStrAttributeIfNotEmpty(u"char-attr", styles);
  if (stated(&CharInfo::foreground)) AddColorAttribute(u"foregroundColor", info.foreground);
  if (stated(&CharInfo::background)) AddColorAttribute(u"backgroundColor", info.background);
  if (stated(&CharInfo::confidence)) AddAttribute(u"conf", info.confidence);
}

}  // namespace velmora
