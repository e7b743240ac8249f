// The elements of the schema form of the page XML (docs/zddoc-schema3.xsd).
#pragma once

#include "core/xml/xml_writer.h"
#include "output/xml/schema/layout_records.h"

namespace velmora {

// It knows nothing of pages and does not check the nesting: each Begin needs its End. Numbers are written as given.
class OCRPageW3CXMLWriter : public XMLFileWriter {
 public:
  using Text = std::u16string_view;
  using XMLFileWriter::XMLFileWriter;

  // ---- Document and page ----

  void BeginDocument(Text schema_location);
  // The end tags here carry literal names, and each must match the name that its Begin method
  // opened, so a renamed element has to change in both places.
  void EndDocument() { EndNode(u"document"); }
  void WriteSummaryNode(Text title, Text subject, Text author, Text company, std::span<const std::u16string> comments);
  void BeginPage();
  void EndPage() { EndNode(u"page"); }
  void WritePageDescNode(COLORREF back_color, _LE_DIRECTION direction, const SourceDescription& source,
                         const TheoreticalPage& page, std::span<const LANGUAGES> languages);
  void WriteSourceNode(const SourceDescription& source);
  void WriteTheoreticalPageNode(const TheoreticalPage& page);
  // A single language becomes the document's, which zones and formats then leave out.
  void WriteLanguagesNode(std::span<const LANGUAGES> languages);
  void WriteLanguageNode(LANGUAGES language);

  // ---- Zones and form fields ----

  void BeginZones() { BeginNode(u"zones"); }
  void EndZones() { EndNode(u"zones"); }
  void BeginZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone);
  void EndZone() { EndNode(u"zone"); }
  void BeginTextZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone, FTE_ZONE_STATE state,
                     std::string_view data_rule, int levenshtein);
  void EndTextZone() { EndNode(u"textZone"); }
  void BeginFormZone(const _LS_RECT& rect, const Appearance& look, const ZoneAttributes& zone);
  void EndFormZone() { EndNode(u"formZone"); }
  void BeginTableZone(const _LS_RECT& rect, const Appearance& look, const GridSizes& grid, const ZoneAttributes& zone);
  void EndTableZone() { EndNode(u"tableZone"); }
  void BeginZoneCell(const _LS_RECT& rect, const Appearance& look, _LS_COUNTRANGE rows, _LS_COUNTRANGE columns,
                     const ZoneAttributes& zone);
  // The element is cellZone, with the words in the other order from the method's name.
  void EndZoneCell() { EndNode(u"cellZone"); }
  void WritePictureZone(const _LS_SHAPE& shape, Text field_name);
  void WriteRuleLineNode(const _LS_RECT& rect, _LE_FLOWTYPE anchor, Text ref_to, const _LS_LINEATTR& line);

  void BeginFormGroup(const _LS_RECT& rect, const Appearance& look, _LE_FORMTYPE type, const FormLinks& links = {});
  void EndFormGroup() { EndNode(u"formGroup"); }
  void BeginInputLine(const _LS_RECT& rect, const Appearance& look, const FormLinks& links = {},
                      const _LS_CHARACTERFORMAT& format = {}, const _LS_FONTATTR& font = {});
  void EndInputLine() { EndNode(u"inputLine"); }
  void BeginCheckBox(const _LS_RECT& rect, const Appearance& look, const FormLinks& links = {},
                     const _LS_CHARACTERFORMAT& format = {}, const _LS_FONTATTR& font = {});
  void EndCheckBox() { EndNode(u"checkBox"); }
  void BeginCircleText(const _LS_RECT& rect, const Appearance& look, const FormLinks& links = {},
                       const _LS_CHARACTERFORMAT& format = {}, const _LS_FONTATTR& font = {});
  void EndCircleText() { EndNode(u"circleText"); }
  void BeginFillGraphics(const _LS_RECT& rect, const Appearance& look, const FormLinks& links = {});
  void EndFillGraphics() { EndNode(u"fillGraphics"); }

  // ---- Lines, words and characters ----

  // Values of BeginChar's `layout` and `char_info` that are not written.
  static constexpr uint16_t kNoLayout = 0xFFFF;
  static constexpr uint32_t kNoCharInfo = 0xFFFFFFFF;

  void BeginLine(const _LS_RECT& rect, unsigned baseline, const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font,
                 const Appearance& look = {}, ContinuityType continuity = ContinuityType::kNone,
                 bool forced_end = false);
  void EndLine() { EndNode(u"ln"); }
  // The background is the format's.
  void BeginTextRun(const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font, Appearance look = {});
  // A run stands inside a word, whose text a reader takes whole: a line break after it would split the word.
  void EndTextRun() { EndNode(u"run", false); }
  void BeginWord(const _LS_RECT& rect, const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font,
                 ContinuityType continuity = ContinuityType::kNone);
  void EndWord() { EndNode(u"wd"); }
  void BeginChar(const _LS_RECT& rect, bool optional, bool optional_hyphen, int leader = 0, int confidence = 0,
                 uint16_t layout = kNoLayout, uint32_t char_info = kNoCharInfo);
  void EndChar() { EndNode(u"ch"); }
  void BeginAlternativeChar(const _LS_RECT& rect);
  void EndAlternativeChar() { EndNode(u"alt"); }
  // `mode` is 0 for plain text, or holds CharacterDetail bits. An entry of `alternatives` is its length, its characters
  // and a 0.
  void WriteOneChar(int mode, Text text, const _LS_LETTER& letter, Text alternatives, uint16_t layout,
                    uint32_t char_info);
  void WriteSpaceNode(int width);
  void WriteTabulatorNode(int position, char16_t leader);
  void WriteNewLineNode(bool original, bool forced);
  void BeginLink(Text href);
  void EndLink() { EndNode(u"link"); }
  void BeginFieldCode(_LE_FIELDCODE code);
  void EndFieldCode() { EndNode(u"fieldCode"); }

  // ---- The styles and text flow of a formatted document ----

  void BeginStyleTable() { BeginNode(u"styleTable"); }
  void EndStyleTable() { EndNode(u"styleTable"); }
  // A whole element, with no End to call. The character format's background becomes the style's
  // backColor, and bullet_characters is used only if the paragraph has a bullet.
  void WriteStyleNode(Text style_id, const _LS_PARAGRAPHFORMAT& paragraph, int bullet_characters,
                      const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font, const _LS_BORDER& border);
  void BeginHeader() { BeginNode(u"header"); }
  void EndHeader() { EndNode(u"header"); }
  void BeginFooter() { BeginNode(u"footer"); }
  void EndFooter() { EndNode(u"footer"); }
  // The body has no rectangle: it takes its background and borders from the look, but no
  // coordinates.
  void BeginBody(const Appearance& look);
  void EndBody() { EndNode(u"body"); }
  // A floating object.
  void BeginDD(const _LS_SHAPE& shape, const Appearance& look, _LE_FLOWTYPE anchor, Text ref_to,
               const _LS_MARGINS& distance, _LE_DIRECTION direction, LANGUAGES language);
  void EndDD() { EndNode(u"dd"); }
  // Takes a border but no Appearance, so a caller cannot give a section a shadow, pattern or
  // background.
  void BeginSection(const _LS_RECT& rect, const _LS_BORDER& border, _LE_DIRECTION direction, LANGUAGES language);
  void EndSection() { EndNode(u"section"); }
  // The rule is the line at the right of the column, and rule_rect is its box, which is read only
  // when the rule has a style. The column stays open afterwards for its content.
  void BeginColumn(const _LS_RECT& rect, const Appearance& look, const _LS_RECT& rule_rect, const _LS_LINEATTR& rule,
                   bool has_break);
  void EndColumn() { EndNode(u"column"); }
  void BeginFrame(const _LS_RECT& rect, const Appearance& look, _LE_DIRECTION direction, LANGUAGES language);
  void EndFrame() { EndNode(u"frame"); }
  // The grid goes out here, ahead of the cells, which are then placed in it by the ranges given to
  // BeginCell.
  void BeginTable(const _LS_RECT& rect, const _LS_BORDER& border, const GridSizes& grid,
                  const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color, Text id);
  void EndTable() { EndNode(u"table"); }
  // A cell has no rectangle, since the two ranges place it in the table's grid. Both have the same
  // type, so swapped arguments compile and put the cell in the wrong place.
  void BeginCell(const Appearance& look, _LS_COUNTRANGE rows, _LS_COUNTRANGE columns, _LE_ALIGNMENT alignment,
                 _LE_VERTICALALIGNMENT vertical, const _LS_MARGINS& margins);
  void EndCell() { EndNode(u"cell"); }
  // There is no background parameter, as a paragraph is written without a backColor. Empty id,
  // style_ref and link_to are left out.
  void BeginPara(const _LS_RECT& rect, const _LS_PARAGRAPHFORMAT& paragraph, int bullet_characters,
                 const _LS_BORDER& border, Text id, Text style_ref, Text link_to);
  void EndPara() { EndNode(u"para"); }
  // The picture's box is shape.bounds. Its single rectangles are added only when there are at
  // least two.
  void BeginPic(const _LS_SHAPE& shape, const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color, Text file, Text id);
  void EndPic() { EndNode(u"picture"); }

  // ---- Child elements that many share ----

  static bool IsLineNodeSet(const _LS_LINEATTR& line) { return line.style > _LE_LINESTYLE::kNone; }
  // True as soon as one of the four edges has a line.
  static bool IsBorderSet(const _LS_BORDER& border);
  void WriteRectNode(const _LS_RECT& rect);
  // Writes at least one rect, even for a shape without a list of them. A caller that wants the
  // element only for composite shapes tests rects.size() first, as BeginDD and BeginPic do.
  void WriteShapeNodes(const _LS_SHAPE& shape);
  // The sizes are the text of child elements, not attributes. Empty lists still give an empty
  // gridTable.
  void WriteGridNode(const GridSizes& grid);
  void WriteLineNodeIfSet(Name name, const _LS_LINEATTR& line);
  // The borders are child elements without a wrapper of their own, so the caller's start tag must
  // be closed before this is called.
  void WriteBorderGroupNodes(const _LS_BORDER& border);
  // Tests the type but not the paragraph's kDropCap flag, which is the caller's part.
  void WriteDropCapNodeIfSet(const _LS_DROPCAP& drop_cap);
  // The count in `characters` comes from the caller, not from `bullets`, and is written unchecked.
  void WriteBulletNodeIfSet(const _LS_BULLETS& bullets, int characters);
  // Writes one tab stop, although the element is called tabs: a paragraph with three stops gets
  // three of them.
  void WriteTabNode(const _LS_TAB& tab);
  // The child elements that a paragraph and a style have in common. Call it once the start tag is
  // closed.
  void WriteParaAttribGroupNodes(const _LS_PARAGRAPHFORMAT& paragraph, const _LS_BORDER& border, int bullet_characters);

  // ---- Attributes of the start tag that is open. An enumerated value is AddAttribute(name, WordFor(value)). ----

  void AddRectAttributes(const _LS_RECT& rect);
  void WriteBackgroundAppearanceAttributes(const Appearance& look);
  void WriteShapdowAttributes(const _LS_SHADOW& shadow);
  // Does not test for a pattern of type kNone; WriteBackgroundAppearanceAttributes does that
  // before the call.
  void WritePatternAttributes(const _LS_PATTERN& pattern);
  // All rounded corners share one radius, but each gets an attribute of its own.
  void WriteRoundCornerAttributes(const _LS_ROUNDCORNER& corner);
  // Leaves out the background, which the caller has to pass on as a backColor. The font's family
  // and pitch are written even when no flag of the format is set.
  void AddCharFormatAttributes(const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font);
  // The part of a paragraph's format that tables and pictures have too.
  void AddParalikeAttributes(const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color);
  // Includes AddParalikeAttributes, so call only one of the two for a tag: XML does not allow an
  // attribute twice in one start tag.
  void AddParaFormatAttributes(const _LS_PARAGRAPHFORMAT& paragraph, COLORREF back_color);
  void AddLineAttributes(const _LS_LINEATTR& line);
  void AddDistanceFromTextAttributes(const _LS_MARGINS& distance);
  void WriteZoneAttributes(const ZoneAttributes& zone);
  // The distance in `levenshtein` is written only when there is a data rule and it matched.
  void WriteZoneAttributesOfFormRecog(FTE_ZONE_STATE state, std::string_view data_rule, int levenshtein);
  // Writes default colours too, by name. Use the next method to leave out the expected one.
  void AddColorAttribute(Name name, COLORREF color);
  // The colour that is left out depends on the attribute: kDefaultBackground for backColor,
  // kDefaultForeground for foreColor and a line's color.
  void AddColorAttributeIfNotDef(Name name, COLORREF color, COLORREF usual);
  // A language without a tag adds no attribute.
  void AddLanguageAttribute(Name name, LANGUAGES language);
  // The language that is left out is language_ for zones and character formats, but LANG_ENG for
  // sections, frames and floating objects. LANG_NO is left out as well.
  void AddLanguageAttributeIfNotDef(Name name, LANGUAGES language, int usual);

 private:
  // An element with a box opens with StartBox; further attributes may follow, and then StopBox.
  void StartBox(Name name, const _LS_RECT& rect, const Appearance& look = {});
  // Closes the start tag and writes the borders, so no attribute can follow it and other children
  // come after the borders. An element that needs a child ahead of its borders closes the tag with
  // StopBeginNode instead.
  void StopBox(Name name, const _LS_BORDER& border);
  void BeginFormField(Name name, const _LS_RECT& rect, const Appearance& look, const FormLinks& links,
                      const _LS_CHARACTERFORMAT& format, const _LS_FONTATTR& font);
  void AddFormLinks(const FormLinks& links);
  // Writes both ends of both ranges in every case, zeros included.
  void AddGridRange(_LS_COUNTRANGE rows, _LS_COUNTRANGE columns);
  // Writes both attributes or neither.
  void AddAnchor(_LE_FLOWTYPE anchor, Text ref_to);
  void AddDirection(_LE_DIRECTION direction);
  void AddFlowAttributes(_LE_DIRECTION direction, LANGUAGES language);
  void WriteAlternatives(const _LS_LETTER& letter, Text alternatives);
};

}  // namespace velmora
