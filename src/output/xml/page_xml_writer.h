// The elements of the older page XML form, "ZDDOC1.0".
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

#include <span>
#include <string>

#include "core/xml/xml_writer.h"

namespace velmora {

// The attributes of a character, or those that most characters of a word or line have.
struct CharInfo {
  std::u16string font_face;
  int font_size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool drop_capital = false;
  bool superscript = false;
  bool subscript = false;
  COLORREF foreground = 0;
  COLORREF background = 0;
  int confidence = 0;
};

class OCRPageXMLWriter : public XMLFileWriter {
 public:
  using XMLFileWriter::XMLFileWriter;

  void BeginDocument();
  void EndDocument() { EndNode(u"document"); }
  // `file_name` may be null.
  void BeginPage(SIZE size, const IMG_INFO& info, int orientation, int skew, const char* file_name, int language);
  void EndPage() { EndNode(u"page"); }
  void BeginRegion(ZONETYPE type, int rows, int columns);
  void EndRegion() { EndNode(u"region"); }
  void WriteShapeNode(std::span<const RECT> rects);
  // The first and last column and row of the grid.
  void BeginCell(int left, int right, int top, int bottom);
  void EndCell() { EndNode(u"cell"); }

  // A line states all its attributes; a word and a character their font, and what differs from the element around.
  void BeginLine(int baseline, const CharInfo& info);
  void EndLine() { EndNode(u"ln"); }
  void BeginWord(const RECT& rect, const CharInfo& info, const CharInfo& line_info);
  void EndWord() { EndNode(u"wd"); }
  void WriteCharNode(const RECT& rect, char16_t character, const CharInfo& info, const CharInfo& word_info);

  void WriteRectAttr(const RECT& rect);
  void WriteCharAttr(const CharInfo& info, const CharInfo& reference, bool compare);
};

}  // namespace velmora
