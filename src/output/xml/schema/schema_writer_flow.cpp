// The elements of formatted documents: styles, sections, columns, tables and paragraphs.
#include "output/xml/schema/schema_writer.h"
#include "output/xml/schema/words.h"

namespace velmora {

// The calls keep to the order XML asks for: attributes while the start tag is open, child elements
// after StopBeginNode, and the end tag last.
void OCRPageW3CXMLWriter::WriteStyleNode(Text style_id, const _LS_PARAGRAPHFORMAT& paragraph, int bullet_characters,
                                         const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font,
                                         const _LS_BORDER& border) {
  StartBeginNode(u"style");
  AddAttribute(u"styleID", style_id);
  // AddCharFormatAttributes writes no background, so the format's goes in as the paragraph's. Its
  // kBackground flag is not looked at: the colour is left out only when it is kDefaultBackground.
  AddParaFormatAttributes(paragraph, format.background);
  AddCharFormatAttributes(format, font);
  StopBeginNode(u"style");
  WriteParaAttribGroupNodes(paragraph, border, bullet_characters);
  EndNode(u"style");
}

void OCRPageW3CXMLWriter::BeginBody(const Appearance& look) {
  // StartBox would add the edges of a rectangle, which a body does not have, so the tag is opened
  // by hand. StopBox still fits, as it needs only the border.
  StartBeginNode(u"body");
  WriteBackgroundAppearanceAttributes(look);
  StopBox(u"body", look.border);
}

void OCRPageW3CXMLWriter::BeginDD(const _LS_SHAPE& shape, const Appearance& look, _LE_FLOWTYPE anchor, Text ref_to,
                                  const _LS_MARGINS& distance, _LE_DIRECTION direction, LANGUAGES language) {
  StartBox(u"dd", shape.bounds, look);
  AddAnchor(anchor, ref_to);
  AddDistanceFromTextAttributes(distance);
  AddFlowAttributes(direction, language);
  // Not StopBox, which would write the borders straight away: here the shape has to come before
  // them.
  StopBeginNode(u"dd");
  // With one rectangle or none, the bounds in the start tag already say everything. With three, a
  // shape element with three rect children follows.
  if (shape.rects.size() > 1) WriteShapeNodes(shape);
  WriteBorderGroupNodes(look.border);
}

void OCRPageW3CXMLWriter::BeginSection(const _LS_RECT& rect, const _LS_BORDER& border, _LE_DIRECTION direction,
                                       LANGUAGES language) {
  // Without a look, StartBox falls back on a default Appearance.
  StartBox(u"section", rect);
  AddFlowAttributes(direction, language);
  StopBox(u"section", border);
}

void OCRPageW3CXMLWriter::BeginColumn(const _LS_RECT& rect, const Appearance& look, const _LS_RECT& rule_rect,
                                      const _LS_LINEATTR& rule, bool has_break) {
  StartBox(u"column", rect, look);
  // This has to come before StopBox, after which the start tag is closed.
  AddBoolIfTrueAttribute(u"hasBreak", has_break);
  StopBox(u"column", look.border);
  // Leaves with the column element still open, just as the path below does, so EndColumn is needed
  // either way.
  if (!IsLineNodeSet(rule)) return;
  // The rule is a child of the column with a box of its own. It is opened and closed here, after
  // the column's borders and before any content.
  StartBox(u"rightRulerLine", rule_rect);
  AddLineAttributes(rule);
  StopBeginNode(u"rightRulerLine");
  EndNode(u"rightRulerLine");
}

void OCRPageW3CXMLWriter::BeginFrame(const _LS_RECT& rect, const Appearance& look, _LE_DIRECTION direction,
                                     LANGUAGES language) {
  StartBox(u"frame", rect, look);
  AddFlowAttributes(direction, language);
  StopBox(u"frame", look.border);
}

void OCRPageW3CXMLWriter::BeginTable(const _LS_RECT& rect, const _LS_BORDER& border, const GridSizes& grid,
                                     const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color, Text id) {
  StartBox(u"table", rect);
  // The background comes in here and not through a look for StartBox. Giving a coloured look as
  // well would put backColor into the start tag twice.
  AddParalikeAttributes(paragraph, back_color);
  AddStrAttributeIfNotEmpty(u"id", id);
  StopBox(u"table", border);
  // Comes after the borders that StopBox has written and before the first cell.
  WriteGridNode(grid);
}

void OCRPageW3CXMLWriter::BeginCell(const Appearance& look, _LS_COUNTRANGE rows, _LS_COUNTRANGE columns,
                                    _LE_ALIGNMENT alignment, _LE_VERTICALALIGNMENT vertical,
                                    const _LS_MARGINS& margins) {
  StartBeginNode(u"cell");
  WriteBackgroundAppearanceAttributes(look);
  // The rows go in first, but AddGridRange writes the columns first. Only the order of the
  // arguments matters here.
  AddGridRange(rows, columns);
  AddAttribute(u"alignment", WordFor(alignment));
  AddAttribute(u"verticalAlignment", WordFor(vertical));
  // A margin of zero is left out, so margins of 0, 20, 0 and 20 give only marginTop and
  // marginBottom.
  AddAttributeIfNotZero(u"marginLeft", margins.left);
  AddAttributeIfNotZero(u"marginTop", margins.top);
  AddAttributeIfNotZero(u"marginRight", margins.right);
  AddAttributeIfNotZero(u"marginBottom", margins.bottom);
  StopBox(u"cell", look.border);
}

void OCRPageW3CXMLWriter::BeginPara(const _LS_RECT& rect, const _LS_PARAGRAPHFORMAT& paragraph, int bullet_characters,
                                    const _LS_BORDER& border, Text id, Text style_ref, Text link_to) {
  StartBox(u"para", rect);
  // Passing the usual background makes AddParalikeAttributes leave backColor out.
  AddParaFormatAttributes(paragraph, kDefaultBackground);
  AddStrAttributeIfNotEmpty(u"id", id);
  AddStrAttributeIfNotEmpty(u"styleRef", style_ref);
  AddStrAttributeIfNotEmpty(u"linkTo", link_to);
  StopBeginNode(u"para");
  // Writes the borders too, which is why the tag above is closed with StopBeginNode: StopBox would
  // write them a second time.
  WriteParaAttribGroupNodes(paragraph, border, bullet_characters);
}

void OCRPageW3CXMLWriter::BeginPic(const _LS_SHAPE& shape, const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color,
                                   Text file, Text id) {
  StartBox(u"picture", shape.bounds);
  // Alignment, indents and spacing are a paragraph's, but the first-line indent and line spacing
  // are not written for a picture.
  AddParalikeAttributes(paragraph, back_color);
  AddStrAttributeIfNotEmpty(u"file", file);
  AddStrAttributeIfNotEmpty(u"id", id);
  StopBeginNode(u"picture");
  if (shape.rects.size() > 1) WriteShapeNodes(shape);
}

// Each flag says whether its part of the paragraph is set at all. A part that is flagged but of
// type kNone still writes nothing, because the two IfSet methods test that themselves.
void OCRPageW3CXMLWriter::WriteParaAttribGroupNodes(const _LS_PARAGRAPHFORMAT& paragraph, const _LS_BORDER& border,
                                                    int bullet_characters) {
  WriteBorderGroupNodes(border);
  if (paragraph.flags & paragraph.kDropCap) WriteDropCapNodeIfSet(paragraph.drop_cap);
  if (paragraph.flags & paragraph.kBullets) WriteBulletNodeIfSet(paragraph.bullets, bullet_characters);
  // The early return is right only while the tabs come last: a further group of nodes has to go
  // above it.
  if (!(paragraph.flags & paragraph.kTabs)) return;
  for (const _LS_TAB& tab : paragraph.tabs) WriteTabNode(tab);
}

void OCRPageW3CXMLWriter::WriteDropCapNodeIfSet(const _LS_DROPCAP& drop_cap) {
  if (drop_cap.type == _LE_DROPCAPTYPE::kNone) return;
  StartBeginNode(u"dropCap");
  AddAttribute(u"type", WordFor(drop_cap.type));
  // One character is the usual case and is left out. A capital of one character over three lines
  // gives only type and numLines="3".
  AddIntAttributeIfNotDef(u"numChars", drop_cap.characters, 1);
  AddAttribute(u"numLines", drop_cap.lines);
  StopEmptyNode(u"dropCap");
}

void OCRPageW3CXMLWriter::WriteBulletNodeIfSet(const _LS_BULLETS& bullets, int characters) {
  if (bullets.type == _LE_BULLETSTYPE::kNone) return;
  StartBeginNode(u"bullet");
  AddAttribute(u"type", WordFor(bullets.type));
  AddAttribute(u"value", WordForBullet(bullets.character));
  AddAttribute(u"numChars", characters);
  StopBeginNode(u"bullet");
  EndNode(u"bullet");
}

void OCRPageW3CXMLWriter::WriteTabNode(const _LS_TAB& tab) {
  StartBeginNode(u"tabs");
  AddAttribute(u"alignment", WordFor(tab.alignment));
  AddAttribute(u"position", tab.position);
  AddAttribute(u"leaderChar", WordFor(tab.leader));
  StopEmptyNode(u"tabs");
}

// A value is written only if its flag is set and it is not zero, so an indent set to 0 looks the
// same in the file as one that was never set. The alignment is written whenever it is flagged, and
// the background does not depend on a flag.
void OCRPageW3CXMLWriter::AddParalikeAttributes(const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color) {
  AddColorAttributeIfNotDef(u"backColor", back_color, kDefaultBackground);
  if (paragraph.flags & paragraph.kAlignment) AddAttribute(u"alignment", WordFor(paragraph.alignment));
  if (paragraph.flags & paragraph.kLeftIndent) AddAttributeIfNotZero(u"li", paragraph.left_indent);
  if (paragraph.flags & paragraph.kRightIndent) AddAttributeIfNotZero(u"ri", paragraph.right_indent);
  if (paragraph.flags & paragraph.kSpaceBefore) AddAttributeIfNotZero(u"spaceBefore", paragraph.space_before);
  if (paragraph.flags & paragraph.kSpaceAfter) AddAttributeIfNotZero(u"spaceAfter", paragraph.space_after);
}

void OCRPageW3CXMLWriter::AddParaFormatAttributes(const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color) {
  AddParalikeAttributes(paragraph, back_color);
  if (paragraph.flags & paragraph.kFirstLineIndent) AddAttributeIfNotZero(u"fli", paragraph.first_line_indent);
  // Nothing but line spacing may follow this return, or it would be lost for paragraphs without
  // that flag.
  if (!(paragraph.flags & paragraph.kLineSpacing)) return;
  AddAttribute(u"lsp", WordFor(paragraph.line_spacing));
  // Only these two types come with a number. For the others exact_line_spacing is ignored,
  // whatever it holds: kExactly with 240 adds lspExact="240", while another type adds just lsp.
  if (paragraph.line_spacing == _LE_LINESPACINGTYPE::kExactly ||
      paragraph.line_spacing == _LE_LINESPACINGTYPE::kMultiple) {
    AddAttributeIfNotZero(u"lspExact", paragraph.exact_line_spacing);
  }
}

void OCRPageW3CXMLWriter::AddDistanceFromTextAttributes(const _LS_MARGINS& distance) {
  AddAttributeIfNotZero(u"leftDistance", distance.left);
  AddAttributeIfNotZero(u"topDistance", distance.top);
  AddAttributeIfNotZero(u"rightDistance", distance.right);
  AddAttributeIfNotZero(u"bottomDistance", distance.bottom);
}

void OCRPageW3CXMLWriter::AddFlowAttributes(_LE_DIRECTION direction, LANGUAGES language) {
  AddDirection(direction);
  // The comparison is with LANG_ENG and not with language_, so a section in the document's own
  // language still names it unless that is English.
  AddLanguageAttributeIfNotDef(u"language", language, LANG_ENG);
}

}  // namespace velmora
