// Form fields, and zones around them, from form objects and from the fields of PDF forms.
#include "geometry/rect.h"
#include "page/form/form_field.h"
#include "page/form/form_units.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "support/text.h"

namespace velmora {
namespace {

// Bounds the loop in InputLineRects when a tiny spacing meets a tall area.
constexpr size_t kMostInputLines = 4096;

// True when each edge of one rectangle lies within one unit of the other's: against 0 to 100, a
// span from 1 to 99 or from -1 to 101 still fills it.
bool Fills(const RECT& a, const RECT& b) { return Inside(Inflate(b, 1, 1), a) && Inside(a, Inflate(b, -1, -1)); }

// The line to write on is the bottom border, so that side is switched on whatever the record says.
// The line's colour, style and width then replace those of the frame, while the other sides stay
// as recorded.
CFormFieldAppearance InputLineLook(const CXFFillTextObject& fill) {
  CFormFieldAppearance look(fill.appearance);
  look.Set(CFormFieldAppearance::kBottom, true);
  look.borderColor = fill.line_color;
  look.borderStyle = fill.line_style;
  look.borderWidth = fill.line_width;
  return look;
}

std::vector<RECT> InputLineRects(const CXFFillTextObject& fill, const RECT& area) {
  const XFTextParms& text = fill.text;
  const bool from_top = text.vertical_justification & (VERTJUST_TOP | VERTJUST_BASELINE);
  // Lines can be laid out only downwards from a known start and with a positive spacing, which is
  // what moves the loop on. In the other cases the whole area is one input line.
  if (!from_top || (text.flags & TEXTPARM_SINGLELINE) || text.line_spacing <= 0) return {area};

  // 64 bits keep the sums below from overflowing; FormCoordinate turns them back into edges of a
  // RECT.
  const int64_t spacing = text.line_spacing;
  int64_t top = area.top;
  // With baseline justification the first line ends at the first line offset. For an area from
  // 100, a spacing of 240 and an offset of 200, it runs from 60 to 300.
  if (!(text.vertical_justification & VERTJUST_TOP)) top += text.first_line_offset - spacing;
  std::vector<RECT> lines;
  // At least one line results, however low the area is. A further one is added only if it ends
  // above the bottom: an area from 0 to 1000 with a spacing of 300 gets lines from 0, 300 and 600,
  // as a fourth would end at 1200.
  do {
    lines.push_back({area.left, FormCoordinate(top), area.right, FormCoordinate(top + spacing)});
    top += spacing;
  } while (top + spacing < area.bottom && lines.size() < kMostInputLines);
  // Only the first line is indented. The CZone constructor for single fills compares its left edge
  // with that of the last line.
  if (fill.appearance.flags & APPPARM_FILLINDENTED) {
    lines.front().left = FormCoordinate(int64_t{area.left} + text.first_line_indent);
  }
  return lines;
}

// The field and its further widgets. The chain ends where it leaves the array or would repeat itself.
std::vector<const PDACROFORMFIELD*> WidgetsOf(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> all) {
  std::vector<const PDACROFORMFIELD*> widgets = {&field};
  // Links count from one and zero ends the chain: next_kid 3 means all[2].
  for (uint32_t next = field.next_kid; next != 0 && next <= all.size(); next = all[next - 1].next_kid) {
    // Compares addresses, so a link back to the field itself is noticed only when `field` is an
    // element of `all` and not a copy.
    if (std::ranges::count(widgets, &all[next - 1]) != 0) break;
    widgets.push_back(&all[next - 1]);
  }
  return widgets;
}

template <class Field, class... Sources>
FormFieldPtr NewField(const Sources&... sources) {
  return FormFieldPtr(new Field(sources...));
}

}  // namespace

// An object that fills its table cell takes the look of the cell, before anything else is
// considered. Otherwise a single fill takes the look of its first child, if it has one.
const tagXFAppearanceParms4& CFormFieldComponent::GetRelevantAppParms(const CXFFormObject& object) {
  if (object.parent.Is(OT_CELL) && Fills(object.rect, object.parent->rect)) return object.parent->appearance;
  return object.type == OT_SINGLEFILL && object.first_child ? object.first_child->appearance : object.appearance;
}

// A group keeps the default look, as CFormGroupField::Span also sees to.
CFormFieldComponent::CFormFieldComponent(const CXFFormObject& object) : rect(object.rect) {
  if (object.type != OT_GROUP) appearance = CFormFieldAppearance(GetRelevantAppParms(object));
}

CFormFieldComponent::CFormFieldComponent(const PDACROFORMFIELD& field) : rect(field.rect), appearance(field) {}

CFormField::CFormField(EFormFieldType type, const CXFFormObject& object) : CFormFieldComponent(object), type_(type) {
  // Latin-1 bytes have the same numbers in UTF-16. The unsigned loop variable matters: as a signed
  // char, 0xE9 would become 0xFFE9 and not 0x00E9.
  for (const uint8_t latin1 : object.name) name += latin1;
}

CFormField::CFormField(EFormFieldType type, const PDACROFORMFIELD& field)
    : CFormFieldComponent(field), name(ToUtf16(field.text.value_or(""))), type_(type) {}

CFormFillTextField::CFormFillTextField(const CXFSingleFillObject& object)
    : CFormField(EFormFieldType::kFillText, object) {
  // Without a fill text as its first child, the field has no input lines.
  if (const auto* fill = object.first_child ? object.first_child->As<CXFFillTextObject>() : nullptr) {
    for (const RECT& place : InputLineRects(*fill, fill->first_child ? fill->first_child->rect : fill->rect)) {
      CFormFieldComponent& line = inputLines.emplace_back();
      line.rect = place;
      line.appearance = InputLineLook(*fill);
    }
  }
  // Comes last, when the field and its lines all hold the coordinates of the form object.
  MoveToOwnCorner();
}

CFormFillTextField::CFormFillTextField(const PDACROFORMFIELD& field) : CFormField(EFormFieldType::kFillText, field) {
  // The single input line has the rectangle and the look of the field itself.
  inputLines.emplace_back(field);
  MoveToOwnCorner();
}

CFormCheckBoxField::CFormCheckBoxField(const CXFCheckboxObject& object)
    : CFormField(EFormFieldType::kCheckBox, object) {
  MoveToOwnCornerWithDisplacement();
}

CFormCheckBoxField::CFormCheckBoxField(const PDACROFORMFIELD& field) : CFormField(EFormFieldType::kCheckBox, field) {
  MoveToOwnCorner();
}

CFormCircleTextField::CFormCircleTextField(const CXFCircleTextObject& object)
    : CFormField(EFormFieldType::kCircleText, object) {
  MoveToOwnCornerWithDisplacement();
}

// Children of other types are passed over, and the cells keep the order of the children.
CFormCombField::CFormCombField(const CXFCombObject& object) : CFormField(EFormFieldType::kComb, object) {
  for (const CXFFormObject* child : object.Children()) {
    if (child->type == OT_REGTEXT) cells.emplace_back(EFormCombComponentType::kText, CFormFieldComponent(*child));
    if (child->type == OT_FILLTEXT) cells.emplace_back(EFormCombComponentType::kFillText, CFormFieldComponent(*child));
  }
  MoveToOwnCorner();
}

// The zone constructor passes the rectangle it gathered from the members; without one, the
// object's own is used.
CFormGroupField::CFormGroupField(const CXFGroupObject& object, const RECT* bounds)
    : CFormField(EFormFieldType::kGroup, object) {
  for (const CXFFormObject* member : object.Members()) {
    if (const auto* box = member->As<CXFCheckboxObject>()) members.push_back(NewField<CFormCheckBoxField>(*box));
    if (const auto* text = member->As<CXFCircleTextObject>()) members.push_back(NewField<CFormCircleTextField>(*text));
  }
  Span(bounds ? *bounds : object.rect);
  MoveToOwnCornerWithDisplacement();
}

CFormGroupField::CFormGroupField(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> all_fields,
                                 const RECT* bounds)
    : CFormField(EFormFieldType::kGroup, field) {
  RECT extent = field.rect;
  // The field is the first of its own widgets, so it becomes a member too.
  for (const PDACROFORMFIELD* widget : WidgetsOf(field, all_fields)) {
    members.push_back(NewField<CFormCheckBoxField>(*widget));
    extent = BoundingBox(extent, widget->rect);
  }
  Span(bounds ? *bounds : extent);
  MoveToOwnCornerWithDisplacement();
}

CZone::CZone(const CXFSingleFillObject& object) : CZone() {
  rect = object.rect;
  formField = NewField<CFormFillTextField>(object);
  // What stands before an indented first line is the field's label.
  const auto& lines = static_cast<const CFormFillTextField&>(*formField).inputLines;
  // Needs a second line to compare with: only a first line that starts further right than the last
  // one is indented.
  if (lines.size() < 2 || lines.back().rect.left >= lines.front().rect.left) return;
  // The lines are measured from the field's corner by now, so the left and bottom edges of the
  // first one serve as a width and a height. In a zone at (1000, 2000), a first line with left 500
  // and bottom 240 takes out 1000 to 1500 by 2000 to 2240.
  SubRect(RectOfSize({lines.front().rect.left, lines.front().rect.bottom}, {rect.left, rect.top}), false, false);
}

CZone::CZone(const CXFCheckboxObject& object) : CZone() {
  rect = object.rect;
  fm = FM_OMR;
  formField = NewField<CFormCheckBoxField>(object);
}

CZone::CZone(const CXFCombObject& object) : CZone() {
  rect = object.rect;
  formField = NewField<CFormCombField>(object);
}

CZone::CZone(const CXFCircleTextObject& object) : CZone() {
  rect = object.rect;
  formField = NewField<CFormCircleTextField>(object);
}

CZone::CZone(const CXFGroupObject& object) : CZone() {
  const std::vector<CXFFormObject*> members = object.Members();
  fm = FM_OMR;
  // Starts from the first box and not from the group's rectangle, so that the zone is made of the
  // boxes alone. An empty group falls back on its own rectangle.
  rect = members.empty() ? object.rect : members.front()->rect;
  for (size_t i = 1; i < members.size(); ++i) AddRect(members[i]->rect, false);
  // Made after the boxes are added, so that the field spans the zone's final rectangle.
  formField = NewField<CFormGroupField>(object, &rect);
}

// A kind that fits no branch gives a zone with a rectangle and no field.
CZone::CZone(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> all_fields) : CZone() {
  rect = field.rect;
  if (field.kind == PDACROFORMFIELD::kCheckBox || field.kind == PDACROFORMFIELD::kButton) {
    fm = FM_OMR;
    formField = NewField<CFormCheckBoxField>(field);
  } else if (field.kind == PDACROFORMFIELD::kRadioGroup) {
    fm = FM_OMR;
    for (const PDACROFORMFIELD* widget : WidgetsOf(field, all_fields)) {
      // The zone already started with the field's own rectangle.
      if (widget != &field) AddRect(widget->rect, false);
    }
    formField = NewField<CFormGroupField>(field, all_fields, &rect);
  } else if (field.kind >= PDACROFORMFIELD::kText && field.kind <= PDACROFORMFIELD::kLastFilledIn) {
    formField = NewField<CFormFillTextField>(field);
  }
}

}  // namespace velmora
