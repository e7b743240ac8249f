// Form fields in zone files and in form documents. Both measure in twips.
#include "geometry/rect.h"
#include "page/form/field_making.h"
#include "page/form/form_field.h"
#include "page/page.h"
#include "page/zonefile/letters_xml.h"
#include "page/zonefile/xml_values.h"
#include "page/zones/zone.h"
#include "support/text.h"

namespace velmora {
namespace {

// The elements of the fields follow it in the order of their types.
constexpr int kUndefinedFieldToken = ZoneToken("Undef");

// Far beyond any page, yet safe to scale, add and subtract.
int Bounded(int twips) { return std::clamp(twips, -(1 << 24), 1 << 24); }

// The edges are limited to 16777216 twips either way before the page converts them, so damaged
// numbers do not reach the conversion.
RECT ReadRect(const DOM_ELEMENT& element, const CPage& page) {
  const auto edge = [&](int token) { return Bounded(element.get_attr_value_int(token)); };
  RECT rect = {edge(ZoneToken("l")), edge(ZoneToken("t")), edge(ZoneToken("r")), edge(ZoneToken("b"))};
  page.TransTwips2Ocr(rect, rect);
  return rect;
}

// The substitute is for a missing attribute only; one that is present but empty gives an empty
// text.
std::u16string TextOr(const DOM_ELEMENT& element, int token, const char16_t* absent) {
  const XML_READER::TOKEN* attribute = element.has_attr(token);
  return attribute ? WideValue(*attribute) : absent;
}

void WritePart(XMLFileWriter& writer, const char16_t* element, const CFormFieldComponent& part, const CPage& page) {
  writer.StartBeginNode(element);
  part.WriteXMLAttribs(writer, page);
  writer.StopEmptyNode(element);
}

// Groups are not among the members, so reading a group never goes more than one level deep.
bool CanBeMember(EFormFieldType type) {
  return type == EFormFieldType::kCheckBox || type == EFormFieldType::kCircleText;
}

// The field is handed to the zone only when it was read completely. After a failure the zone may
// already have other rectangles, since ReadQVXML sets them on the way. Create cannot give null
// here, as the callers name known types.
bool ReadIntoZone(EFormFieldType type, const DOM_ELEMENT& element, QVXML_FORM_GROUP_PARAM param) {
  FormFieldPtr field = CFormField::Create(type);
  // Only a check-mark zone may consist of separate boxes.
  if (type == EFormFieldType::kGroup) param.zone.fm = FM_OMR;
  if (!field->ReadQVXML(element, param)) return false;
  param.zone.SetField(std::move(field));
  return true;
}

}  // namespace

void CFormFieldComponent::WriteXMLAttribs(XMLFileWriter& writer, const CPage& page) const {
  RECT twips = rect;
  page.TransOcr2Twips(rect, twips);
  writer.AddAttribute(u"l", twips.left);
  writer.AddAttribute(u"t", twips.top);
  writer.AddAttribute(u"r", twips.right);
  writer.AddAttribute(u"b", twips.bottom);
  appearance.WriteXMLAttribs(writer);
}

void CFormFieldComponent::ReadXML(const DOM_ELEMENT& element, const CPage& page) {
  rect = ReadRect(element, page);
  appearance.ReadXML(element);
}

// Differs from ReadXML in the look alone, which a form document keeps in child elements for the
// sides.
void CFormFieldComponent::ReadQVXML(const DOM_ELEMENT& element, const CPage& page) {
  rect = ReadRect(element, page);
  appearance.ReadQVXML(element);
}

// Any other token gives the zero value, and the readers, which skip kUndefined, count on the two
// being the same.
EFormCombComponentType CFormCombComponent::GetTypeId(int token) {
  if (token == ZoneToken("FormCombFillTextComponent")) return EFormCombComponentType::kFillText;
  return token == ZoneToken("FormCombTextComponent") ? EFormCombComponentType::kText : EFormCombComponentType{};
}

EFormCombComponentType CFormCombComponent::GetTypeIdQVXML(int token) {
  if (token == ZoneToken("inputLine")) return EFormCombComponentType::kFillText;
  return token == ZoneToken("wd") ? EFormCombComponentType::kText : EFormCombComponentType{};
}

// The tokens from Undef on run parallel to the field types, so the distance is the type: the
// element right after Undef is type 1, fill text, and FormGroupField is type 5. WriteXML goes the
// opposite way by adding the type to the token. A new type needs its token in the same place.
EFormFieldType CFormField::GetTypeId(int token) {
  const bool is_field = token > kUndefinedFieldToken && token <= ZoneToken("FormGroupField");
  return static_cast<EFormFieldType>(is_field ? token - kUndefinedFieldToken : 0);
}

// Knows only the two kinds that can be members of a group; the other kinds are chosen by the
// ReadFormDocument functions.
EFormFieldType CFormField::GetTypeIdQVXML(int token) {
  if (token == ZoneToken("checkBox")) return EFormFieldType::kCheckBox;
  return token == ZoneToken("circleText") ? EFormFieldType::kCircleText : EFormFieldType::kUndefined;
}

// An element that is no field, a reader that returns false and an xml_exc all end in null. Other
// exceptions pass through.
FormFieldPtr CFormField::CreateForZone(const DOM_ELEMENT& element, const CPage& page) {
  FormFieldPtr field = Create(GetTypeId(element.id));
  try {
    if (field && field->ReadXML(element, page)) return field;
  } catch (const xml_exc&) {
    // The zone is kept without its field.
  }
  return nullptr;
}

// Attributes have to be written before StopBeginNode and child elements after it, which is why the
// derived classes add their parts through WriteXMLBody.
void CFormField::WriteXML(XMLFileWriter& writer, const CPage& page) const {
  const std::u16string element = ToUtf16(kZoneTokenNames[kUndefinedFieldToken + static_cast<int>(type_)]);
  writer.StartBeginNode(element);
  WriteXMLAttribs(writer, page);
  writer.AddStrAttributeIfNotEmpty(u"Name", name);
  // A copy, because the conversion works in place and the field must not change.
  POINT displacement = envLetterRelDispl;
  page.TransOcr2Twips(&displacement, 1);
  writer.AddAttributeIfNotZero(u"EnvLetterRelDisplX", displacement.x);
  writer.AddAttributeIfNotZero(u"EnvLetterRelDisplY", displacement.y);
  writer.StopBeginNode(element);
  // Without letters the element is left out, and ReadXML accepts its absence.
  if (!envLetters.Empty()) {
    writer.BeginNode(u"EnvLetters");
    WriteLetterContXML(writer, envLetters, page);
    writer.EndNode(u"EnvLetters");
  }
  WriteXMLBody(writer, page);
  writer.EndNode(element);
}

bool CFormField::ReadXML(const DOM_ELEMENT& element, const CPage& page) {
  CFormFieldComponent::ReadXML(element, page);
  name = TextOr(element, ZoneToken("Name"), u"");
  // Clears letters from an earlier use and stores the displacement still in twips; the next
  // statement converts it in place.
  InitEnvLetters({}, Bounded(IntOr(element, ZoneToken("EnvLetterRelDisplX"), 0)),
                 Bounded(IntOr(element, ZoneToken("EnvLetterRelDisplY"), 0)));
  page.TransTwips2Ocr(&envLetterRelDispl, 1);
  const DOM_ELEMENT* letters = element.get_first_child_of(ZoneToken("EnvLetters"));
  return !letters || ReadLetterContXML(*letters, envLetters, page);
}

// The order matters: the zone takes the rectangle while it is in page coordinates, and only then
// does the field move to its own corner. Damage shows up as an xml_exc, as the result here is true
// in all cases.
bool CFormField::ReadQVXML(const DOM_ELEMENT& element, QVXML_FORM_GROUP_PARAM& param) {
  CFormFieldComponent::ReadQVXML(element, param.page);
  name = TextOr(element, ZoneToken("inputDataName"), u"noname");
  ReadQVXMLParts(element, param.page);
  // A single field, or the first member of a group, replaces the rectangles of the zone; later
  // members add theirs.
  if (param.member_index == 0) {
    param.zone.AssignRects({&rect, 1});
  } else {
    param.zone.AddRect(rect, false);
  }
  MoveToOwnCorner();
  return true;
}

void CFormFillTextField::WriteXMLBody(XMLFileWriter& writer, const CPage& page) const {
  for (const CFormFieldComponent& line : inputLines) WritePart(writer, u"InputLine", line, page);
}

// Reads the lines first and leaves the field's own attributes and letters, and the result, to the
// base class.
bool CFormFillTextField::ReadXML(const DOM_ELEMENT& element, const CPage& page) {
  inputLines.clear();
  for (const DOM_ELEMENT* child : ChildElements(element, false)) {
    if (child->id == ZoneToken("InputLine")) inputLines.emplace_back().ReadXML(*child, page);
  }
  return CFormField::ReadXML(element, page);
}

void CFormFillTextField::ReadQVXMLParts(const DOM_ELEMENT& element, const CPage& page) {
  inputLines.clear();
  for (const DOM_ELEMENT* child : ChildElements(element, false)) {
    if (child->id == ZoneToken("inputLine")) inputLines.emplace_back().ReadQVXML(*child, page);
  }
}

void CFormCombField::WriteXMLBody(XMLFileWriter& writer, const CPage& page) const {
  for (const CFormCombComponent& cell : cells) {
    // Every cell that is not printed text is written as a place to fill in.
    const bool printed = cell.type == EFormCombComponentType::kText;
    WritePart(writer, printed ? u"FormCombTextComponent" : u"FormCombFillTextComponent", cell, page);
  }
}

bool CFormCombField::ReadXML(const DOM_ELEMENT& element, const CPage& page) {
  Clear();
  for (const DOM_ELEMENT* child : ChildElements(element, false)) {
    const EFormCombComponentType type = CFormCombComponent::GetTypeId(child->id);
    if (type != EFormCombComponentType::kUndefined) cells.emplace_back(type).ReadXML(*child, page);
  }
  return CFormField::ReadXML(element, page);
}

void CFormCombField::ReadQVXMLParts(const DOM_ELEMENT& element, const CPage& page) {
  Clear();
  DOM_ELEMENT::Path path;
  // Goes through all descendants, not only the children as in a zone file, so cells nested in
  // other elements are found. They are stored in the order of the walk.
  for (auto* part = element.get_first_descendant(path); part; part = DOM_ELEMENT::get_next_descendant(part, path)) {
    const EFormCombComponentType type = CFormCombComponent::GetTypeIdQVXML(part->id);
    if (type != EFormCombComponentType::kUndefined) cells.emplace_back(type).ReadQVXML(*part, page);
  }
}

// Members are complete fields, so each one writes its own element with name, letters and body.
void CFormGroupField::WriteXMLBody(XMLFileWriter& writer, const CPage& page) const {
  for (const FormFieldPtr& member : members) member->WriteXML(writer, page);
}

bool CFormGroupField::ReadXML(const DOM_ELEMENT& element, const CPage& page) {
  Clear();
  for (const DOM_ELEMENT* child : ChildElements(element, false)) {
    const EFormFieldType type = GetTypeId(child->id);
    // A child that cannot be a member is skipped, but a member that fails to read spoils the whole
    // group. It is already in the list by then, and CreateForZone drops the field.
    if (CanBeMember(type) && !members.emplace_back(Create(type))->ReadXML(*child, page)) return false;
  }
  return CFormField::ReadXML(element, page);
}

// The members come from the chain in `param`, and the element itself is not used. Unlike ReadXML,
// this refuses the group when the chain holds anything that cannot be a member.
bool CFormGroupField::ReadQVXML(const DOM_ELEMENT&, QVXML_FORM_GROUP_PARAM& param) {
  Clear();
  for (const DOM_ELEMENT* element : param.members) {
    const EFormFieldType type = GetTypeIdQVXML(element->id);
    if (!CanBeMember(type) || !members.emplace_back(Create(type))->ReadQVXML(*element, param)) return false;
    // Counted after each member: of three boxes, the one read at index 0 sets the rectangles of
    // the zone, and those at 1 and 2 extend them.
    ++param.member_index;
  }
  if (param.members.empty()) param.zone.AssignRects({&rect, 1});
  // Must follow the loop, since it is the members that shape the zone.
  Span(param.zone.rect);
  MoveToOwnCorner();
  return true;
}

void WriteFormFieldXML(XMLFileWriter& writer, const CFormField& field, const CPage& page) {
  field.WriteXML(writer, page);
}

FormFieldPtr ReadFormFieldXML(const DOM_ELEMENT& element, const CPage& page) {
  return CFormField::CreateForZone(element, page);
}

bool ReadFormDocumentFillText(const DOM_ELEMENT& group, const CPage& page, CZone& zone) {
  return ReadIntoZone(EFormFieldType::kFillText, group, {page, zone});
}

bool ReadFormDocumentComb(const DOM_ELEMENT& group, const CPage& page, CZone& zone) {
  return ReadIntoZone(EFormFieldType::kComb, group, {page, zone});
}

bool ReadFormDocumentCheckBox(const DOM_ELEMENT& box, const CPage& page, CZone& zone) {
  return ReadIntoZone(EFormFieldType::kCheckBox, box, {page, zone});
}

bool ReadFormDocumentGroup(std::span<const DOM_ELEMENT* const> chain, const CPage& page, CZone& zone) {
  // The test for an empty chain has to come first, because front() needs an element.
  return !chain.empty() && ReadIntoZone(EFormFieldType::kGroup, *chain.front(), {page, zone, chain});
}

}  // namespace velmora
