/*
 * Moves form objects to and from an archive, converts their units, follows their links and
 * describes them as text. Each Serialize serves both reading and writing, and passes on the base
 * class's part before its own, so the order of the calls is the layout of the stored data. Links
 * travel as indices, while Children and Members follow pointers and so need the links resolved
 * first. Convert also begins with the base class, but changes the one object and not its children.
 */
#include "page/form/form_object.h"

#include <algorithm>

#include "page/form/form_units.h"
#include "page/form/rich_text.h"
#include "support/format.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

// While off, spaces in names that are read become underscores.
CBoolSetting sts_EnableReadableQTMFieldNames("Kernel.Form.EnableReadableQTMFieldNames", STS_HIDDEN, false);

// Indexed by the object type without a range check, so the order must match the values of the
// type.
constexpr const char* kTypeNames[] = {
    "",     "BOX",  "CELL",       "CHECKBOX", "CIRTEXT",    "COMB",  "FILLGRAPHIC", "FILLTEXT", "GROUP",
    "LINE", "OVAL", "REGGRAPHIC", "REGTEXT",  "SINGLEFILL", "TABLE", "TEXTLINE",    "OLE"};

void TransferRect(CXFArchive& archive, RECT& rect) {
  archive.Transfer(rect);
  // Widened to 64 bits first, since the absolute value of the smallest 32-bit number does not fit
  // into 32 bits.
  for (const int64_t edge : {rect.left, rect.top, rect.right, rect.bottom}) {
    if (std::abs(edge) > kFarthestFormCoordinate) archive.Fail();
  }
}

// Takes the base class's list by value and appends to it, so inherited links come first. The
// pointers lead into the object and last as long as it does.
std::vector<ObjectLink*> With(std::vector<ObjectLink*> links, std::initializer_list<ObjectLink*> more) {
  for (ObjectLink* link : more) links.push_back(link);
  return links;
}

// Two spaces per level: a box with index 12 at level 1, marked #, gives "  #ID_12 BOX 'name'
// (10,20,110,40)". Printed text follows for regular text objects.
std::string LineOf(const CXFFormObject& object, size_t level, const char* mark) {
  const RECT& rect = object.rect;
  std::string line =
      std::string(2 * level, ' ') + Format("%sID_%d %s '%s' (%d,%d,%d,%d)", mark, object.index, kTypeNames[object.type],
                                           object.name.c_str(), rect.left, rect.top, rect.right, rect.bottom);
  if (const auto* printed = object.As<CXFRegTextObject>()) line += " ('" + printed->PlainText() + "')";
  return line + "\n";
}

// Children get no mark, so that the object asked for stands out.
std::string SubtreeOf(const CXFFormObject& object, size_t level, const char* mark) {
  std::string text = LineOf(object, level, mark);
  for (const CXFFormObject* child : object.Children()) text += SubtreeOf(*child, level + 1, "");
  return text;
}

}  // namespace

// Tests the pointer: a link that has an index but is not yet resolved is of no type.
bool ObjectLink::Is(FormObjectType type) const { return object && object->type == type; }
// Keeps index and pointer in step; null gives index 0.
void ObjectLink::Set(CXFFormObject* target) { *this = {target ? target->index : int16_t{0}, target}; }

// The sibling chain must end in a null link. The result is a list of its own, so the links may be
// changed while walking it.
std::vector<CXFFormObject*> CXFFormObject::Children() const {
  std::vector<CXFFormObject*> children;
  for (CXFFormObject* child = first_child.object; child; child = child->next_sibling.object) children.push_back(child);
  return children;
}

void CXFFormObject::Serialize(CXFArchive& archive) {
  archive.Transfer(parent.index, first_child.index, next_sibling.index, related.index);
  TransferRect(archive, rect);
  archive.Transfer(module_word);
  // The length goes first, as the reader needs it before the text. It takes one byte, which can
  // express up to 255.
  archive.TransferLength<uint8_t>(name);
  archive.TransferText(name);
  if (!archive.IsWriting() && !sts_EnableReadableQTMFieldNames) std::ranges::replace(name, ' ', '_');
  // Without an appearance nothing is stored for it, so HasAppearance must give the same answer
  // when reading as when writing.
  if (!HasAppearance()) return;
  tagXFAppearanceParms4& look = appearance;
  archive.Transfer(look.border_color, look.border_style, look.border_width, look.side_heights, look.corner_radius,
                   look.shadow_location, look.shadow_offset, look.back_color, look.pattern, look.fore_color,
                   look.flags);
}

void CXFFormObject::Convert(const FormUnitConverter& converter) {
  rect = converter.Positions(rect);
  // One radius serves both axes, hence the mean of their scales. The other values of the look stay
  // as they are.
  if (HasAppearance()) appearance.corner_radius = converter.MeanLength(appearance.corner_radius);
}

void CXFRegGraphicObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  archive.Transfer(module_data);
}

// The container and the range of letters are not stored: LinkTextLinesToContainers and the letter
// code work them out.
void CXFTextLineObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  archive.Transfer(module_byte, character_count);
  TransferRect(archive, text_box);
}

std::vector<ObjectLink*> CXFTextLineObject::Links() { return With(CXFFormObject::Links(), {&container}); }

void CXFTextLineObject::Convert(const FormUnitConverter& converter) {
  CXFFormObject::Convert(converter);
  // Converted just like the rectangle, since VisibleBox intersects the two.
  text_box = converter.Positions(text_box);
}

RECT CXFTextLineObject::VisibleBox() const { return ClippedTo(text_box, rect); }

void CXFTabObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  archive.Transfer(next_tab.index, previous_tab.index);
}

std::vector<ObjectLink*> CXFTabObject::Links() { return With(CXFFormObject::Links(), {&next_tab, &previous_tab}); }

void CXFTableObject::Serialize(CXFArchive& archive) {
  CXFTabObject::Serialize(archive);
  archive.Transfer(rows, columns);
}

void CXFFieldObject::Serialize(CXFArchive& archive) {
  CXFTabObject::Serialize(archive);
  archive.Transfer(module_data);
}

// Four parts in a row: common, tab, field and comb.
void CXFCombObject::Serialize(CXFArchive& archive) {
  CXFFieldObject::Serialize(archive);
  archive.Transfer(module_parameters);
}

void CXFGroupObject::Serialize(CXFArchive& archive) {
  CXFFieldObject::Serialize(archive);
  // The first member is enough, because the others hang on the next_member links that each choice
  // stores itself.
  archive.Transfer(first_member.index);
}

std::vector<ObjectLink*> CXFGroupObject::Links() { return With(CXFFieldObject::Links(), {&first_member}); }

// Follows a chain separate from that of the children. A member that is no choice is still listed,
// but ends the walk, having no next member.
std::vector<CXFFormObject*> CXFGroupObject::Members() const {
  std::vector<CXFFormObject*> members;
  for (CXFFormObject* member = first_member.object; member;) {
    members.push_back(member);
    const auto* choice = member->As<CXFBooleanObject>();
    member = choice ? choice->next_member.object : nullptr;
  }
  return members;
}

// Holds the text part alone, without the common one, so that callers with different bases can put
// it after their own. The length of the rich text takes two bytes, up to 65535.
void CXFTextObject::SerializeText(CXFArchive& archive) {
  archive.Transfer(text.attributes, text.color, text.font, text.font_size, text.module_bytes[0],
                   text.vertical_justification, text.first_line_offset, text.module_bytes[1], text.line_spacing,
                   text.first_line_indent, text.inner_rect, text.flags, text.module_tail);
  archive.TransferLength<uint16_t>(rich_text);
  archive.TransferText(rich_text);
}

void CXFTextObject::Convert(const FormUnitConverter& converter) {
  CXFFormObject::Convert(converter);
  // Vertical measures use the y scale and the indent the x scale. The font size stays, as it
  // becomes pixels through the page's resolution when letters are made.
  text.first_line_offset = converter.y.Length(text.first_line_offset);
  text.line_spacing = converter.y.Length(text.line_spacing);
  text.first_line_indent = converter.x.Length(text.first_line_indent);
  text.inner_rect = converter.Lengths(text.inner_rect);
}

std::string CXFTextObject::PlainText() const {
  std::string plain;
  for (const RichTextItem& item : ParseRichText(rich_text)) {
    // Formatting codes are left out, and each character is cut to one byte.
    if (item.code == RichTextCode::kCharacter) plain += static_cast<char>(item.value);
  }
  return plain;
}

// In sibling order, which is also the order in which LayOutLetters spends the text on the lines.
std::vector<CXFTextLineObject*> CXFTextObject::TextLines() const {
  std::vector<CXFTextLineObject*> lines;
  for (CXFFormObject* child : Children()) {
    if (auto* line = child->As<CXFTextLineObject>()) lines.push_back(line);
  }
  return lines;
}

void CXFRegTextObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  SerializeText(archive);
}

void CXFFillGraphicObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  archive.Transfer(module_parameters);
}

void CXFFillTextObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  SerializeText(archive);
  archive.Transfer(line_color, line_style, line_width, module_parameters);
}

void CXFBooleanObject::Serialize(CXFArchive& archive) {
  CXFFormObject::Serialize(archive);
  archive.Transfer(owner.index, next_member.index);
  // All lengths come before all texts, so the loops cannot be merged: the states "on" and "off"
  // are stored as 2, 3, on, off.
  for (std::string& state : state_texts) archive.TransferLength<int16_t>(state);
  for (std::string& state : state_texts) archive.TransferText(state);
}

std::vector<ObjectLink*> CXFBooleanObject::Links() { return With(CXFFormObject::Links(), {&owner, &next_member}); }

void CXFCheckboxObject::Serialize(CXFArchive& archive) {
  CXFBooleanObject::Serialize(archive);
  archive.Transfer(module_parameter);
}

// The common part goes in once, through the choice; SerializeText adds none.
void CXFCircleTextObject::Serialize(CXFArchive& archive) {
  CXFBooleanObject::Serialize(archive);
  SerializeText(archive);
}

// Shows the object with its ancestors above and its subtree below, but no siblings: for a cell in
// a table, the table at level 0, the marked cell at 1 and its content from 2.
std::string DescribeFormObject(const CXFFormObject& object) {
  std::vector<const CXFFormObject*> ancestors;
  for (const CXFFormObject* above = object.parent.object; above; above = above->parent.object) {
    // Inserted at the front, since the walk goes upward while the text begins with the outermost.
    ancestors.insert(ancestors.begin(), above);
  }
  std::string text;
  for (size_t level = 0; level < ancestors.size(); ++level) text += LineOf(*ancestors[level], level, "");
  return text + SubtreeOf(object, ancestors.size(), "#");
}

}  // namespace velmora
