// The child elements and groups of attributes that many elements share.
#include "output/page_facts.h"
#include "output/xml/markup.h"
#include "output/xml/schema/schema_writer.h"
#include "output/xml/schema/words.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {

// Leaves the start tag open. Until StopBox or StopBeginNode is called, only attributes may be
// added.
void OCRPageW3CXMLWriter::StartBox(Name name, const _LS_RECT& rect, const Appearance& look) {
  StartBeginNode(name);
  AddRectAttributes(rect);
  WriteBackgroundAppearanceAttributes(look);
}

void OCRPageW3CXMLWriter::StopBox(Name name, const _LS_BORDER& border) {
  StopBeginNode(name);
  // The borders become the first children of the element, ahead of all that the caller writes
  // next.
  WriteBorderGroupNodes(border);
}

bool OCRPageW3CXMLWriter::IsBorderSet(const _LS_BORDER& border) {
  return IsLineNodeSet(border.left) || IsLineNodeSet(border.top) || IsLineNodeSet(border.right) ||
         IsLineNodeSet(border.bottom);
}

void OCRPageW3CXMLWriter::WriteRectNode(const _LS_RECT& rect) {
  // Opened like any other box, but closed at once as an empty element, so no StopBox follows.
  StartBox(u"rect", rect);
  StopEmptyNode(u"rect");
}

void OCRPageW3CXMLWriter::WriteShapeNodes(const _LS_SHAPE& shape) {
  BeginNode(u"shape");
  // A list of three rectangles gives three rect nodes; an empty list or a single entry gives one,
  // made from the bounds. The span only points into `shape` and copies nothing.
  for (const _LS_RECT& rect : shape.rects.size() > 1 ? std::span(shape.rects) : std::span(&shape.bounds, 1))
    WriteRectNode(rect);
  EndNode(u"shape");
}

void OCRPageW3CXMLWriter::WriteGridNode(const GridSizes& grid) {
  BeginNode(u"gridTable");
  // All columns come before all rows, each in the order of its list, since a size carries no
  // index.
  for (const int width : grid.columns) WriteTextElement(*this, u"gridCol", ToUtf16(Format("%u", width)));
  for (const int height : grid.rows) WriteTextElement(*this, u"gridRow", ToUtf16(Format("%u", height)));
  EndNode(u"gridTable");
}

void OCRPageW3CXMLWriter::WriteLineNodeIfSet(Name name, const _LS_LINEATTR& line) {
  // The test is style > kNone, so the place of kNone in the enumeration matters: a style ordered
  // below it would count as no line.
  if (!IsLineNodeSet(line)) return;
  StartBeginNode(name);
  AddLineAttributes(line);
  StopEmptyNode(name);
}

void OCRPageW3CXMLWriter::WriteBorderGroupNodes(const _LS_BORDER& border) {
  // The order is fixed as left, top, right, bottom, and an edge without a line is skipped. A box
  // with only a top and a bottom line gets topBorder and bottomBorder.
  WriteLineNodeIfSet(u"leftBorder", border.left);
  WriteLineNodeIfSet(u"topBorder", border.top);
  WriteLineNodeIfSet(u"rightBorder", border.right);
  WriteLineNodeIfSet(u"bottomBorder", border.bottom);
}

void OCRPageW3CXMLWriter::AddRectAttributes(const _LS_RECT& rect) { AddEdges(*this, rect); }

// Writes only what departs from the plain look: without shadow, pattern or rounded corners and
// with the default background it adds nothing.
void OCRPageW3CXMLWriter::WriteBackgroundAppearanceAttributes(const Appearance& look) {
  WriteShapdowAttributes(look.shadow);
  if (look.pattern.type > _LE_PATTERNTYPE::kNone) WritePatternAttributes(look.pattern);
  WriteRoundCornerAttributes(look.corner);
  AddColorAttributeIfNotDef(u"backColor", look.back_color, kDefaultBackground);
}

void OCRPageW3CXMLWriter::WriteShapdowAttributes(const _LS_SHADOW& shadow) {
  // The corner decides whether there is a shadow, not the width: a width of 0 is written if a
  // corner is set.
  if (shadow.corner == _LE_RECTCORNER::kNone) return;
  AddAttribute(u"shadowWidth", shadow.width);
  AddAttribute(u"shadowWhere", WordFor(shadow.corner));
}

void OCRPageW3CXMLWriter::WritePatternAttributes(const _LS_PATTERN& pattern) {
  AddAttribute(u"patternType", WordFor(pattern.type));
  AddColorAttribute(u"patternColor", pattern.color);
}

void OCRPageW3CXMLWriter::WriteRoundCornerAttributes(const _LS_ROUNDCORNER& corner) {
  using enum _LE_RECTCORNER;
  // The corners field is a mask in which each of these values is a bit. With the bits of kTopLeft
  // and kBottomRight and a radius of 5, two attributes with the value 5 are written, in the order
  // of this list.
  for (const _LE_RECTCORNER where : {kTopLeft, kTopRight, kBottomLeft, kBottomRight}) {
    if (!(corner.corners & static_cast<unsigned>(where))) continue;
    // The name is put together from the corner's word, so a change to that word in WordFor also
    // renames this attribute.
    AddAttributeIfNotZero(std::u16string(WordFor(where)) + u"CornerRadius", corner.radius);
  }
}

void OCRPageW3CXMLWriter::AddCharFormatAttributes(const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font) {
  if (format.flags & format.kStyle) {
    // The style is one value and not two flags, so kBoldItalic has to be tested for both
    // attributes.
    AddBoolIfTrueAttribute(u"bold", format.style == format.kBold || format.style == format.kBoldItalic);
    AddBoolIfTrueAttribute(u"italic", format.style == format.kItalic || format.style == format.kBoldItalic);
  }
  if (format.flags & format.kUnderline) AddAttribute(u"underlined", WordFor(format.underline));
  if (format.flags & format.kStrikethrough) AddBoolIfTrueAttribute(u"strikethrough", format.strikethrough);
  if (format.flags & format.kScript) AddAttribute(u"subsuperscript", WordFor(format.script));
  if (format.flags & format.kFontSize) AddAttribute(u"fontSize", format.font_size);
  // The font comes apart from the format and has no flags. An empty face is left out, but family
  // and pitch go out every time.
  AddStrAttributeIfNotEmpty(u"fontFace", font.face);
  AddAttribute(u"fontFamily", WordFor(font.family));
  AddAttribute(u"fontPitch", WordFor(font.pitch));
  if (format.flags & format.kSpacing) AddAttribute(u"spacing", format.spacing);
  if (format.flags & format.kScale) AddAttribute(u"scale", format.scale);
  // Being flagged is not enough: a foreground equal to the default is still left out.
  if (format.flags & format.kForeground) AddColorAttributeIfNotDef(u"foreColor", format.foreground, kDefaultForeground);
  // Text in the document's language carries no attribute, so language_ must be settled before the
  // first format is written.
  if (format.flags & format.kLanguage) AddLanguageAttributeIfNotDef(u"language", format.language, language_);
}

void OCRPageW3CXMLWriter::AddLineAttributes(const _LS_LINEATTR& line) {
  // A line of width 1 in the default foreground has only this attribute.
  AddAttribute(u"type", WordFor(line.style));
  AddIntAttributeIfNotDef(u"width", line.width, 1);
  AddColorAttributeIfNotDef(u"color", line.color, kDefaultForeground);
}

void OCRPageW3CXMLWriter::WriteZoneAttributes(const ZoneAttributes& zone) {
  // Each of the two slots is compared with language_ on its own, and a slot holding LANG_NO writes
  // nothing.
  AddLanguageAttributeIfNotDef(u"language", zone.languages[0], language_);
  AddLanguageAttributeIfNotDef(u"language2", zone.languages[1], language_);
  AddDirection(zone.direction);
  AddAttributeIfNotZero(u"userData", zone.user_data);
  if (zone.filling_method != FM_DEFAULT) AddAttribute(u"fillingMethod", WordFor(zone.filling_method));
  if (zone.module != RM_AUTO) AddAttribute(u"recognitionModule", WordFor(zone.module));
  if (zone.filter != FILTER_DEFAULT) AddAttribute(u"chrFilter", WordForFilter(zone.filter));
  // Here -1 stands for no id, as 0 is a valid one and is written.
  AddIntAttributeIfNotDef(u"userZoneId", zone.user_zone_id, -1);
  AddStrAttributeIfNotEmpty(u"fieldName", zone.field_name);
}

void OCRPageW3CXMLWriter::WriteZoneAttributesOfFormRecog(FTE_ZONE_STATE state, std::string_view data_rule,
                                                         int levenshtein) {
  // Without its anchor the zone gets only refAnchorFind="0", and the data rule is not reported
  // even if there is one.
  if (state == FTE_ANCHOR_NOT_FOUND) return AddAttribute(u"refAnchorFind", 0);
  if (data_rule.empty()) return;
  // Every state that reaches this line and is not a mismatch counts as a match. A matched rule
  // with distance 2 gives dataRuleMatching="1" and dataRuleLevenshtein="2"; a mismatch gives "0"
  // and no distance.
  const bool matches = state != FTE_DATARULE_MISMATCH;
  AddAttribute(u"dataRuleID", data_rule);
  AddAttribute(u"dataRuleMatching", int{matches});
  if (matches) AddAttribute(u"dataRuleLevenshtein", levenshtein);
}

// The two default colours are written as words. Others are the number itself in at least six
// lower-case hex digits, so 0xFF becomes 0000ff.
void OCRPageW3CXMLWriter::AddColorAttribute(Name name, COLORREF color) {
  if (color == kDefaultBackground) return AddAttribute(name, u"defaultBackground");
  if (color == kDefaultForeground) return AddAttribute(name, u"defaultForeground");
  AddAttribute(name, Format("%06x", color));
}

void OCRPageW3CXMLWriter::AddColorAttributeIfNotDef(Name name, COLORREF color, COLORREF usual) {
  if (color != usual) AddColorAttribute(name, color);
}

void OCRPageW3CXMLWriter::AddLanguageAttribute(Name name, LANGUAGES language) {
  // LanguageTag may have no tag for a language. The attribute is then left out rather than written
  // empty.
  if (const std::optional<std::string> tag = LanguageTag(language)) AddAttribute(name, *tag);
}

void OCRPageW3CXMLWriter::AddLanguageAttributeIfNotDef(Name name, LANGUAGES language, int usual) {
  if (language != LANG_NO && language != usual) AddLanguageAttribute(name, language);
}

void OCRPageW3CXMLWriter::AddFormLinks(const FormLinks& links) {
  // Each link stands alone: one that is empty is skipped and does not affect the others.
  AddStrAttributeIfNotEmpty(u"inputDataName", links.input_data_name);
  AddStrAttributeIfNotEmpty(u"formId", links.form_id);
  AddStrAttributeIfNotEmpty(u"nextTab", links.next_tab);
  AddStrAttributeIfNotEmpty(u"prevTab", links.previous_tab);
  AddStrAttributeIfNotEmpty(u"nextForm", links.next_form);
}

void OCRPageW3CXMLWriter::AddGridRange(_LS_COUNTRANGE rows, _LS_COUNTRANGE columns) {
  AddAttribute(u"gridColFrom", columns.from);
  AddAttribute(u"gridColTill", columns.till);
  AddAttribute(u"gridRowFrom", rows.from);
  AddAttribute(u"gridRowTill", rows.till);
}

void OCRPageW3CXMLWriter::AddAnchor(_LE_FLOWTYPE anchor, Text ref_to) {
  // An anchor type without a target, or a target without a type, is dropped as a whole.
  if (anchor == _LE_FLOWTYPE::kNone || ref_to.empty()) return;
  AddAttribute(u"anchorTo", WordFor(anchor));
  AddAttribute(u"refTo", ref_to);
}

void OCRPageW3CXMLWriter::AddDirection(_LE_DIRECTION direction) {
  // Only kTopToDown shows in the file. All other directions are left out and cannot be told apart
  // there.
  if (direction == _LE_DIRECTION::kTopToDown) AddAttribute(u"textDirection", WordFor(direction));
}

}  // namespace velmora
