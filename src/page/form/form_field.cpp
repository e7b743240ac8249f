// Copying, moving, scaling and describing form fields.
#include "page/form/form_field.h"

#include <cmath>

#include "geometry/rect.h"
#include "page/form/comb_access.h"
#include "page/form/field_making.h"
#include "page/form/form_units.h"
#include "support/format.h"

namespace velmora {
namespace {

using Look = CFormFieldAppearance;

// Rounds to the nearest integer, halves upwards: 5 at a scale of 0.5 gives 3, -5 gives -2. NaN, as
// from 0 times infinity, and values out of range are dealt with before the cast, which is
// undefined for them.
int Scaled(int value, float scale) {
  constexpr double kFarthest = kFarthestFormCoordinate;
  const double scaled = std::floor(static_cast<float>(value) * scale + 0.5);
  return std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, -kFarthest, kFarthest));
}

// The pointers lead into the vector and hold only until it grows or is cleared, so they are for
// immediate use. A template is needed because a vector of cells is not a vector of components,
// though each cell is one.
template <class Part>
std::vector<CFormFieldComponent*> AddressesOf(std::vector<Part>& parts) {
  std::vector<CFormFieldComponent*> addresses;
  for (Part& part : parts) addresses.push_back(&part);
  return addresses;
}

// The code and the choices are printed as hexadecimal UTF-16 units, so the dump stays plain ASCII
// whatever the letters are.
std::string DumpLetter(const CLetterCont& store, int index) {
  const LETTER& letter = store[index];
  std::string text = Format("envLetter[%d](l,t, h,w - code): %d,%d, %d,%d - 0x%04x", index, letter.left, letter.top,
                            letter.height, letter.width, int{letter.code});
  if (letter.cntChoices != 0) text += Format(" (cntChoices: %d)", letter.cntChoices);
  for (int i = 0; const std::u16string_view choice : store.Choices(letter)) {
    text += Format(" choice[%d]:", i++);
    for (const int unit : choice) text += Format(" 0x%04x", unit);
  }
  return text + "\n";
}

// Numbers the parts from zero. `describe` gives the text of one part, which lets a comb put the
// type of the cell in front.
template <class Parts, class Describe>
std::string DumpParts(const char* label, const Parts& parts, Describe describe) {
  std::string text;
  for (int i = 0; const auto& part : parts) text += Format("\n### %s[%d]\n", label, i++) + describe(part);
  return text;
}

// The cast is unchecked: callers must know that the field is a comb, for which IsCombField is
// there.
CFormCombField& AsComb(CFormField& field) { return static_cast<CFormCombField&>(field); }

// Shared by the comb and its cells, so that both sides of each have the same height.
void ApplyCombLook(Look& appearance, CombLook look) {
  appearance.leftBorderHeight = appearance.rightBorderHeight = look.splitter_height;
  appearance.Set(Look::kTop, look.top_border);
}

}  // namespace

// Each edge is scaled by itself, so neighbours that touched still touch: 0 to 5 and 5 to 10 at a
// scale of 0.5 become 0 to 3 and 3 to 5.
void CFormFieldComponent::RescaleCoords(float x_scale, float y_scale) {
  rect = {Scaled(rect.left, x_scale), Scaled(rect.top, y_scale), Scaled(rect.right, x_scale),
          Scaled(rect.bottom, y_scale)};
}

std::string CFormFieldComponent::Dump() const {
  return Format("rect(l,r,t,b): %d,%d,%d,%d\n", rect.left, rect.right, rect.top, rect.bottom) + appearance.Dump();
}

// Gives null for kUndefined or a number that is no type; CreateForZone relies on this for elements
// that are not fields.
FormFieldPtr CFormField::Create(EFormFieldType type) {
  switch (type) {
    case EFormFieldType::kFillText: return FormFieldPtr(new CFormFillTextField);
    case EFormFieldType::kCheckBox: return FormFieldPtr(new CFormCheckBoxField);
    case EFormFieldType::kComb: return FormFieldPtr(new CFormCombField);
    case EFormFieldType::kCircleText: return FormFieldPtr(new CFormCircleTextField);
    case EFormFieldType::kGroup: return FormFieldPtr(new CFormGroupField);
    default: return nullptr;
  }
}

// Replaces both the letters and the displacement; nothing of the earlier ones is added in.
void CFormField::InitEnvLetters(const CLetterCont& letters, int dx, int dy) {
  envLetters.CopyFrom(letters);
  envLetterRelDispl = {dx, dy};
}

// The displacement follows the field only when there are letters to place. With `move_parts` false
// the parts keep their coordinates while the field's own rectangle moves.
void CFormField::AdjustCoords(int dx, int dy, bool move_parts) {
  rect = Offset(rect, dx, dy);
  if (!envLetters.Empty()) envLetterRelDispl += {dx, dy};
  if (!move_parts) return;
  for (CFormFieldComponent* part : Parts()) part->rect = Offset(part->rect, dx, dy);
}

void CFormField::RescaleCoords(float x_scale, float y_scale) {
  CFormFieldComponent::RescaleCoords(x_scale, y_scale);
  for (CFormFieldComponent* part : Parts()) part->RescaleCoords(x_scale, y_scale);
  // As in AdjustCoords, the displacement is left alone when there are no letters.
  if (envLetters.Empty()) return;
  for (LETTER& letter : envLetters) {
    // Width and height are scaled as such, not derived from scaled edges, so letters of equal size
    // stay equal wherever they stand.
    const SIZE size = {Scaled(letter.width, x_scale), Scaled(letter.height, y_scale)};
    SetBox(letter, RectOfSize(size, {Scaled(letter.left, x_scale), Scaled(letter.top, y_scale)}));
  }
  envLetterRelDispl = {Scaled(envLetterRelDispl.x, x_scale), Scaled(envLetterRelDispl.y, y_scale)};
}

std::string CFormField::Dump() const {
  // Indexed by the number of the type, so it has to follow the order of EFormFieldType.
  constexpr const char* kHeadings[] = {"", "FILLTEXT", "CHECKBOX", "COMB", "CIRCLETEXT", "GROUP"};
  // Keeps the low byte of each unit: Latin-1 names come through, while U+0416 becomes 0x16.
  const std::string low_bytes(name.begin(), name.end());
  std::string text = Format("# %s\nname: %s\n", kHeadings[static_cast<int>(type_)], low_bytes.c_str()) +
                     CFormFieldComponent::Dump() + Format("envLetterNum: %d\n", envLetters.Count());
  for (int i = 0; i < envLetters.Count(); ++i) text += DumpLetter(envLetters, i);
  return text + Format("envLetterRelDisplX: %d\nenvLetterRelDisplY: %d\n", envLetterRelDispl.x, envLetterRelDispl.y);
}

std::vector<CFormFieldComponent*> CFormFillTextField::Parts() { return AddressesOf(inputLines); }

std::string CFormFillTextField::Dump() const {
  return CFormField::Dump() + DumpParts("INPUTLINES", inputLines, [](const auto& line) { return line.Dump(); });
}

std::vector<CFormFieldComponent*> CFormCombField::Parts() { return AddressesOf(cells); }

std::string CFormCombField::Dump() const {
  return CFormField::Dump() + DumpParts("COMPONENTS", cells, [](const CFormCombComponent& cell) {
           return (cell.type == EFormCombComponentType::kText ? "# COMB-TEXT\n" : "# COMB-FILLTEXT\n") + cell.Dump();
         });
}

// A group owns its members, so a copy needs clones of its own. Clone works through this
// constructor.
CFormGroupField::CFormGroupField(const CFormGroupField& other) : CFormField(other) {
  for (const FormFieldPtr& member : other.members) members.push_back(member->Clone());
}

// Members have letters and parts of their own, so each one is scaled as a complete field.
void CFormGroupField::RescaleCoords(float x_scale, float y_scale) {
  CFormField::RescaleCoords(x_scale, y_scale);
  for (const FormFieldPtr& member : members) member->RescaleCoords(x_scale, y_scale);
}

// Sets the extent and drops any look the base class took from its source, as a group has none.
void CFormGroupField::Span(const RECT& bounds) {
  appearance.InitDefault();
  rect = bounds;
}

std::string CFormGroupField::Dump() const {
  return CFormField::Dump() + DumpParts("MEMBERS", members, [](const auto& member) { return member->Dump(); });
}

// ---- For zones, which do not know the classes ----

void FormDelete::operator()(CFormField* field) const { delete field; }
FormFieldPtr CloneFormField(const CFormField& field) { return field.Clone(); }
void AdjustFormField(CFormField& field, int dx, int dy, bool move_parts) { field.AdjustCoords(dx, dy, move_parts); }
void RescaleFormField(CFormField& field, float x_scale, float y_scale) { field.RescaleCoords(x_scale, y_scale); }
bool IsCombField(const CFormField& field) { return field.Type() == EFormFieldType::kComb; }

FormFieldPtr NewSingleLineField(SIZE size, FieldSides borders, const RECT* input_line) {
  // Built as a local object and returned as a clone on the heap.
  CFormFillTextField field;
  field.rect = RectOfSize(size);
  field.appearance.InitDefaultSingleLineFormFiled();
  field.appearance.Set(Look::kLeft, borders.left);
  field.appearance.Set(Look::kTop, borders.top);
  field.appearance.Set(Look::kRight, borders.right);
  field.appearance.Set(Look::kBottom, borders.bottom);
  // The line copies only the component part of the field, its rectangle and look. It is therefore
  // made after the borders are set, and then gets its own rectangle.
  if (input_line) field.inputLines.emplace_back(static_cast<CFormFieldComponent&>(field)).rect = *input_line;
  return field.Clone();
}

// The comb starts without cells. Its height has to be set before SetCombFieldCells, which gives it
// to the cells.
FormFieldPtr NewCombField(SIZE size) {
  FormFieldPtr comb = CFormField::Create(EFormFieldType::kComb);
  comb->rect = RectOfSize(size);
  return comb;
}

// The left height stands for both sides, since SetCombLook sets them alike.
CombLook GetCombLook(const CFormField& comb) {
  return {comb.appearance.Has(Look::kTop), static_cast<int>(comb.appearance.leftBorderHeight)};
}

void SetCombLook(CFormField& comb, CombLook look) {
  // Flags beyond the four sides belong to whoever set them.
  for (const Look::Side side : {Look::kLeft, Look::kRight, Look::kBottom}) comb.appearance.Set(side, true);
  ApplyCombLook(comb.appearance, look);
  for (CFormCombComponent& cell : AsComb(comb).cells) ApplyCombLook(cell.appearance, look);
}

// Returns the edges of printed and fill-in cells alike, in the order of the cells and in the
// comb's own coordinates.
std::vector<COMB_CELL_INFO> GetCombFieldCells(const CFormField& comb) {
  std::vector<COMB_CELL_INFO> edges;
  for (const CFormCombComponent& cell : static_cast<const CFormCombField&>(comb).cells) {
    edges.push_back({cell.rect.left, cell.rect.right});
  }
  return edges;
}

// Replaces all cells, printed ones included, by fill-in cells that differ only in their edges.
void SetCombFieldCells(CFormField& comb, std::span<const COMB_CELL_INFO> cells) {
  CFormCombComponent cell(EFormCombComponentType::kFillText);
  cell.appearance.borderStyle = FBS_SOLID;
  cell.appearance.borderWidth = FBW_HAIRLINE;
  cell.appearance.borders = Look::kAllSides;
  // New cells take the top border and the splitter height from the comb, so a SetCombLook made
  // earlier holds for them too.
  ApplyCombLook(cell.appearance, GetCombLook(comb));
  AsComb(comb).Clear();
  for (const COMB_CELL_INFO& edges : cells) {
    // The cells run from 0 to the comb's bottom edge, which presumes a comb placed at its own
    // corner. In a comb 300 high, the edges 100 and 200 give the cell (100, 0, 200, 300).
    cell.rect = {edges.left, 0, edges.right, comb.rect.bottom};
    AsComb(comb).cells.push_back(cell);
  }
}

// `reshape` may change the rectangle of a cell, or return false to drop the cell. The remaining
// cells keep their order, type and look.
void ReshapeCombField(CFormField& comb, SIZE size, FunctionRef<bool(RECT&)> reshape) {
  comb.rect = RectOfSize(size);
  // The old cells are moved out first, so that the loop can refill the comb's vector without
  // disturbing the one it walks through.
  for (CFormCombComponent& cell : std::exchange(AsComb(comb).cells, {})) {
    if (reshape(cell.rect)) AsComb(comb).cells.push_back(cell);
  }
}

}  // namespace velmora
