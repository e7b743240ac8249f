// The elements of recognised pages: the document, zones, form fields and text.
#include "output/xml/schema/schema_writer.h"

#include "output/page_facts.h"
#include "output/xml/markup.h"
#include "output/xml/schema/words.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora {
namespace {

// Serves both as the default namespace and as the first half of the schema location, which have to
// agree for a validator to find the schema.
constexpr std::u16string_view kNamespace = u"http://velmora.example/quiravel/xml/zddoc-schema3.xsd";

}  // namespace

// Writes the generator comment ahead of the root element and leaves the root open for the pages.
void OCRPageW3CXMLWriter::BeginDocument(Text schema_location) {
  WriteComment(kGeneratorComment);
  StartBeginNode(u"document");
  AddAttribute(u"xmlns", kNamespace);
  AddAttribute(u"xmlns:xsi", kXmlSchemaInstance);
  if (!schema_location.empty()) {
    // By the XML Schema rules this attribute holds pairs of namespace and location, parted by
    // white space, hence the namespace in front. Without a location the whole attribute is left
    // out.
    AddAttribute(u"xsi:schemaLocation", std::u16string(kNamespace).append(u" ").append(schema_location));
  }
  StopBeginNode(u"document");
}

// Writes a complete element, closed at the end. Title, subject, author and company are attributes
// and vanish when empty, while each comment becomes a child element even if its text is empty.
void OCRPageW3CXMLWriter::WriteSummaryNode(Text title, Text subject, Text author, Text company,
                                           std::span<const std::u16string> comments) {
  StartBeginNode(u"summary");
  AddStrAttributeIfNotEmpty(u"title", title);
  AddStrAttributeIfNotEmpty(u"subject", subject);
  AddStrAttributeIfNotEmpty(u"author", author);
  AddStrAttributeIfNotEmpty(u"company", company);
  StopBeginNode(u"summary");
  for (const std::u16string& comment : comments) {
    BeginNode(u"comment");
    WriteXmlText(comment);
    EndNode(u"comment");
  }
  EndNode(u"summary");
}

void OCRPageW3CXMLWriter::BeginPage() {
  StartBeginNode(u"page");
  AddAttribute(u"ocr-vers", u"Zark-22.1");
  AddStringAttributeIfNoEmpty(u"app-vers", RmGetAppName().c_str());
  StopBeginNode(u"page");
}

// Attributes must be added before StopBeginNode ends the start tag; the source, the theoretical
// page and the languages follow as children. The call also has a lasting effect, since
// WriteLanguagesNode may set `language_`.
void OCRPageW3CXMLWriter::WritePageDescNode(COLORREF back_color, _LE_DIRECTION direction,
                                            const SourceDescription& source, const TheoreticalPage& page,
                                            std::span<const LANGUAGES> languages) {
  StartBeginNode(u"description");
  AddColorAttributeIfNotDef(u"backColor", back_color, kDefaultBackground);
  AddDirection(direction);
  StopBeginNode(u"description");
  WriteSourceNode(source);
  WriteTheoreticalPageNode(page);
  WriteLanguagesNode(languages);
  EndNode(u"description");
}

// Zero stands for an unknown or default value here and is left out, as is an orientation of k0.
void OCRPageW3CXMLWriter::WriteSourceNode(const SourceDescription& source) {
  StartBeginNode(u"source");
  AddStrAttributeIfNotEmpty(u"file", source.file);
  AddAttributeIfNotZero(u"dpix", source.dpi.cx);
  AddAttributeIfNotZero(u"dpiy", source.dpi.cy);
  AddAttributeIfNotZero(u"sizex", source.size.cx);
  AddAttributeIfNotZero(u"sizey", source.size.cy);
  if (source.orientation != _LE_ROTATION::k0) AddAttribute(u"orientation", WordFor(source.orientation));
  AddAttributeIfNotZero(u"skew", source.skew);
  StopEmptyNode(u"source");
}

void OCRPageW3CXMLWriter::WriteTheoreticalPageNode(const TheoreticalPage& page) {
  StartBeginNode(u"theoreticalPage");
  // The name needs two positive sides. A page without a size would otherwise be labelled "Custom".
  if (page.size.cx > 0 && page.size.cy > 0) AddAttribute(u"size", PaperName(page.size));
  // Margins are written even when they are 0, unlike the offsets and sizes below.
  AddAttribute(u"marginLeft", page.margins.left);
  AddAttribute(u"marginTop", page.margins.top);
  AddAttribute(u"marginRight", page.margins.right);
  AddAttribute(u"marginBottom", page.margins.bottom);
  AddAttributeIfNotZero(u"offsetX", page.offset.x);
  AddAttributeIfNotZero(u"offsetY", page.offset.y);
  AddAttributeIfNotZero(u"width", page.size.cx);
  AddAttributeIfNotZero(u"height", page.size.cy);
  StopEmptyNode(u"theoreticalPage");
}

void OCRPageW3CXMLWriter::WriteLanguagesNode(std::span<const LANGUAGES> languages) {
  // LANG_NO is written only if the list holds nothing else: LANG_NO beside a real language yields
  // just the real one, LANG_NO alone yields itself, and an empty list yields nothing.
  bool any = false;
  for (const LANGUAGES language : languages) {
    if (language != LANG_NO) WriteLanguageNode(language), any = true;
  }
  if (!any && !languages.empty()) WriteLanguageNode(LANG_NO);
  // A single language is remembered for the writer, LANG_NO included. With none or several,
  // `language_` keeps its former value.
  if (languages.size() == 1) language_ = languages.front();
}

void OCRPageW3CXMLWriter::WriteLanguageNode(LANGUAGES language) {
  // A language for which LanguageTag has no tag gets no element.
  if (const std::optional<std::string> tag = LanguageTag(language)) WriteTextElement(*this, u"language", ToUtf16(*tag));
}

// Like the other Begin methods for boxes, this adds its attributes between StartBox and StopBox,
// while the start tag is still open, and leaves the element open. The caller writes the content
// and then makes the matching End call.
void OCRPageW3CXMLWriter::BeginZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone) {
  StartBox(u"zone", rect, look);
  WriteZoneAttributes(zone);
  StopBox(u"zone", look.border);
}

void OCRPageW3CXMLWriter::BeginTextZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone,
                                        FTE_ZONE_STATE state, std::string_view data_rule, int levenshtein) {
  StartBox(u"textZone", rect, look);
  WriteZoneAttributes(zone);
  // The state, data rule and distance belong to form recognition, and follow the attributes that
  // text zones share with other zones.
  WriteZoneAttributesOfFormRecog(state, data_rule, levenshtein);
  StopBox(u"textZone", look.border);
}

void OCRPageW3CXMLWriter::BeginFormZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone) {
  StartBox(u"formZone", rect, look);
  WriteZoneAttributes(zone);
  StopBox(u"formZone", look.border);
}

void OCRPageW3CXMLWriter::BeginTableZone(const _LS_RECT& rect, const Appearance& look, const GridSizes& grid,
                                         const ZoneAttributes& zone) {
  StartBox(u"tableZone", rect, look);
  WriteZoneAttributes(zone);
  StopBox(u"tableZone", look.border);
  // The grid is a child element, so it has to wait for the end of the start tag; it then stands
  // ahead of the cells that the caller adds.
  WriteGridNode(grid);
}

void OCRPageW3CXMLWriter::BeginZoneCell(const _LS_RECT& rect, const Appearance& look, _LS_COUNTRANGE rows,
                                        _LS_COUNTRANGE columns, const ZoneAttributes& zone) {
  StartBox(u"cellZone", rect, look);
  AddGridRange(rows, columns);
  WriteZoneAttributes(zone);
  StopBox(u"cellZone", look.border);
}

// Writes the zone from start to end, so no End call follows.
void OCRPageW3CXMLWriter::WritePictureZone(const _LS_SHAPE& shape, Text field_name) {
  StartBox(u"pictureZone", shape.bounds);
  AddStrAttributeIfNotEmpty(u"fieldName", field_name);
  StopBeginNode(u"pictureZone");
  // The bounds already describe a shape of one rectangle or none; the parts are listed from two
  // on.
  if (shape.rects.size() > 1) WriteShapeNodes(shape);
  EndNode(u"pictureZone");
}

void OCRPageW3CXMLWriter::WriteRuleLineNode(const _LS_RECT& rect, _LE_FLOWTYPE anchor, Text ref_to,
                                            const _LS_LINEATTR& line) {
  StartBox(u"rulerline", rect);
  AddAnchor(anchor, ref_to);
  AddLineAttributes(line);
  StopEmptyNode(u"rulerline");
}

// The box is started without the look, so that the type comes before the background attributes.
// The border is passed at the end as for other boxes.
void OCRPageW3CXMLWriter::BeginFormGroup(const _LS_RECT& rect, const Appearance& look, _LE_FORMTYPE type,
                                         const FormLinks& links) {
  StartBox(u"formGroup", rect);
  AddAttribute(u"type", WordFor(type));
  WriteBackgroundAppearanceAttributes(look);
  // Just these four links are handed on for a group; whatever else `links` holds is not written.
  AddFormLinks({links.input_data_name, links.form_id, links.next_tab, links.previous_tab});
  StopBox(u"formGroup", look.border);
}

// The common part of input lines, check boxes, circle texts and filled graphics, which differ in
// the element's name. Filled graphics pass an empty format, as they take none from the caller.
void OCRPageW3CXMLWriter::BeginFormField(Name name, const _LS_RECT& rect, const Appearance& look,
                                         const FormLinks& links, const _LS_CHARACTERFORMAT& format,
                                         const _LS_FONTATTR& font) {
  StartBox(name, rect, look);
  AddFormLinks(links);
  AddCharFormatAttributes(format, font);
  StopBox(name, look.border);
}

void OCRPageW3CXMLWriter::BeginInputLine(const _LS_RECT& rect, const Appearance& look, const FormLinks& links,
                                         const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font) {
  BeginFormField(u"inputLine", rect, look, links, format, font);
}

void OCRPageW3CXMLWriter::BeginCheckBox(const _LS_RECT& rect, const Appearance& look, const FormLinks& links,
                                        const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font) {
  BeginFormField(u"checkBox", rect, look, links, format, font);
}

void OCRPageW3CXMLWriter::BeginCircleText(const _LS_RECT& rect, const Appearance& look, const FormLinks& links,
                                          const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font) {
  BeginFormField(u"circleText", rect, look, links, format, font);
}

void OCRPageW3CXMLWriter::BeginFillGraphics(const _LS_RECT& rect, const Appearance& look, const FormLinks& links) {
  BeginFormField(u"fillGraphics", rect, look, links, {}, {});
}

// Leaves the line open for words, spaces, tabs and breaks. The baseline goes out as an unsigned
// number in the same unit as `rect`.
void OCRPageW3CXMLWriter::BeginLine(const _LS_RECT& rect, unsigned baseline, const _LS_CHARACTERFORMAT& format,
                                    const _LS_FONTATTR& font, const Appearance& look, ContinuityType continuity,
                                    bool forced_end) {
  StartBox(u"ln", rect);
  AddUnsignedAttribute(u"baseLine", baseline);
  AddCharFormatAttributes(format, font);
  WriteBackgroundAppearanceAttributes(look);
  AddAttribute(u"continuityType", WordFor(continuity));
  AddBoolIfTrueAttribute(u"forcedEOF", forced_end);
  StopBox(u"ln", look.border);
}

void OCRPageW3CXMLWriter::BeginTextRun(const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font, Appearance look) {
  // A run takes its background from the character format, whatever colour came with `look`. The
  // look is passed by value, so the caller's object stays as it was.
  look.back_color = format.background;
  StartBeginNode(u"run");
  AddCharFormatAttributes(format, font);
  WriteBackgroundAppearanceAttributes(look);
  StopBeginNode(u"run", IsBorderSet(look.border));
  WriteBorderGroupNodes(look.border);
}

// A word has a box and a format but no look, so no border or background is written here.
void OCRPageW3CXMLWriter::BeginWord(const _LS_RECT& rect, const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font,
                                    ContinuityType continuity) {
  StartBox(u"wd", rect);
  AddCharFormatAttributes(format, font);
  AddAttribute(u"continuityType", WordFor(continuity));
  StopBeginNode(u"wd", false);
}

void OCRPageW3CXMLWriter::BeginChar(const _LS_RECT& rect, bool optional, bool optional_hyphen, int leader,
                                    int confidence, uint16_t layout, uint32_t char_info) {
  StartBox(u"ch", rect);
  AddBoolIfTrueAttribute(u"optional", optional);
  AddBoolIfTrueAttribute(u"optionalHyphen", optional_hyphen);
  AddAttributeIfNotZero(u"leader", leader);
  AddAttributeIfNotZero(u"conf", confidence);
  // The layout and the character information have marker values that mean "leave out", since 0 may
  // be a real value for them. Leader and confidence, in contrast, disappear at 0.
  AddIntAttributeIfNotDef(u"mu", layout, kNoLayout);
  if (char_info != kNoCharInfo) AddUnsignedAttribute(u"li", char_info);
  StopBeginNode(u"ch", false);
}

void OCRPageW3CXMLWriter::BeginAlternativeChar(const _LS_RECT& rect) {
  StartBox(u"alt", rect);
  StopBeginNode(u"alt");
}

// Spaces, tabs and line breaks become elements of their own in any mode. Other text is bare in
// mode 0; otherwise it goes into a character element, followed by its alternatives.
void OCRPageW3CXMLWriter::WriteOneChar(int mode, Text text, const _LS_LETTER& letter, Text alternatives,
                                       uint16_t layout, uint32_t char_info) {
  // The width is not known here, and 0 makes WriteSpaceNode leave the attribute out.
  if (text == u" ") return WriteSpaceNode(0);
  // For a tab the `alternatives` field holds the leader character instead of an offset into the
  // choice string.
  if (text == u"\t") return WriteTabulatorNode(letter.box.left, static_cast<char16_t>(letter.alternatives));
  if (text == u"\n") {
    return WriteNewLineNode(letter.flags & _LS_LETTER::kOriginalBreak, letter.flags & _LS_LETTER::kForcedBreak);
  }
  // Plain text drops the box, the confidence and the alternatives.
  if (mode == 0) return WriteOcrText(text);
  BeginChar(letter.box, false, letter.flags & _LS_LETTER::kOptionalHyphen, 0, letter.confidence,
            mode & kWithLayoutFlags ? layout : kNoLayout, mode & kWithCharInfo ? char_info : kNoCharInfo);
  WriteOcrText(text);
  EndChar();
  // The alternatives follow the closed character element as siblings, not as its children.
  WriteAlternatives(letter, alternatives);
}

// Each entry is a length, that many code units of text and one closing unit. With 2, a, b, 0, 1,
// c, 0 from offset 0, the first text starts at 1 and the cursor then moves to 4, where the length
// 1 of the next entry stands.
void OCRPageW3CXMLWriter::WriteAlternatives(const _LS_LETTER& letter, Text alternatives) {
  size_t cursor = letter.alternatives;
  // The bound on the cursor ends the loop early if the count promises more entries than the string
  // holds.
  for (int i = 0; i < letter.alternative_count && cursor < alternatives.size(); ++i) {
    const size_t length = alternatives[cursor++];
    // An empty entry writes nothing, but still uses up one of the count.
    if (length == 0) continue;
    // The cursor is at most the size of the string here, so `substr` does not throw, and a length
    // that runs past the end is cut to what is there.
    const Text text = alternatives.substr(cursor, length);
    BeginAlternativeChar(letter.box);
    // The choice string holds text only, so each alternative borrows the box and the hyphen flag
    // of the recognised character and goes without a confidence.
    BeginChar(letter.box, false, letter.flags & _LS_LETTER::kOptionalHyphen);
    // Text after an embedded null is dropped. Without a null, `find` returns npos and the whole
    // text is kept.
    WriteOcrText(text.substr(0, text.find(u'\0')));
    EndChar();
    EndAlternativeChar();
    cursor += length + 1;
  }
}

void OCRPageW3CXMLWriter::WriteSpaceNode(int width) {
  StartBeginNode(u"space");
  AddAttributeIfNotZero(u"width", width);
  StopEmptyNode(u"space");
}

void OCRPageW3CXMLWriter::WriteTabulatorNode(int position, char16_t leader) {
  StartBeginNode(u"tab");
  // The position is written even at 0, a valid place for a tab, while a leader of 0 means that
  // there is none.
  AddAttribute(u"position", position);
  AddAttributeIfNotZero(u"leader", leader);
  StopEmptyNode(u"tab");
}

// The two flags are independent: WriteLine sets both, whereas WriteOneChar takes them from the
// letter's flags.
void OCRPageW3CXMLWriter::WriteNewLineNode(bool original, bool forced) {
  StartBeginNode(u"nl");
  AddBoolIfTrueAttribute(u"orig", original);
  AddBoolIfTrueAttribute(u"force", forced);
  StopEmptyNode(u"nl");
}

// Opens an element around the linked content. The target is written even when empty, and the
// caller has to close the link.
void OCRPageW3CXMLWriter::BeginLink(Text href) {
  StartBeginNode(u"link");
  AddAttribute(u"href", href);
  StopBeginNode(u"link");
}

// The element stays open as well, so that the content of the field can be nested in it.
void OCRPageW3CXMLWriter::BeginFieldCode(_LE_FIELDCODE code) {
  StartBeginNode(u"fieldCode");
  AddAttribute(u"type", WordFor(code));
  StopBeginNode(u"fieldCode");
}

}  // namespace velmora
