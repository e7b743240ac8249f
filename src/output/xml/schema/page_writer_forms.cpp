// The objects of a form zone.
#include "output/xml/schema/page_writer.h"
#include "page/form/field_appearance.h"
#include "page/form/form_page.h"
#include "page/letters/page_letters.h"
#include "page/page.h"

namespace velmora {
namespace {

// In twips, whatever the document's unit.
int LineWidthOf(unsigned code) {
  // A code below a point counts quarter points up from FBW_HAIRLINE, and from FBW_1POINT on it
  // counts whole points up from FBW_3QTRPOINT. One step past FBW_HAIRLINE is thus 5 twips, and one
  // step past FBW_3QTRPOINT is 20.
  constexpr int kQuarterPoint = 5, kPoint = 20;
  // Codes outside the named range get a width of 1, which keeps the subtractions below from seeing
  // a code they were not made for.
  if (code < FBW_QTRPOINT || code > FBW_12POINT) return 1;
  return static_cast<int>(code < FBW_1POINT ? (code - FBW_HAIRLINE) * kQuarterPoint : (code - FBW_3QTRPOINT) * kPoint);
}

_LE_LINESTYLE LineStyleOf(unsigned code) {
  // Mixed patterns go by their dashes: dash-dot becomes a dash, dash-dot-dot becomes dotted. Any
  // other code, known or not, is a single line.
  if (code == FBS_DASHED || code == FBS_DASHDOT) return _LE_LINESTYLE::kDash;
  return code == FBS_DOTTED || code == FBS_DASHDOTDOT ? _LE_LINESTYLE::kDotted : _LE_LINESTYLE::kSingle;
}

_LE_RECTCORNER ShadowCornerOf(unsigned code) {
  switch (code) {
    case FSL_NONE: return _LE_RECTCORNER::kNone;
    case FSL_LOWERLEFT: return _LE_RECTCORNER::kBottomLeft;
    case FSL_UPPERLEFT: return _LE_RECTCORNER::kTopLeft;
    case FSL_UPPERRIGHT: return _LE_RECTCORNER::kTopRight;
    // The lower right corner also takes in codes that are not listed.
    default: return _LE_RECTCORNER::kBottomRight;
  }
}

_LE_PATTERNTYPE PatternOf(int code) {
  const auto type = static_cast<_LE_PATTERNTYPE>(code);
  // The cast comes first, so the range has to be checked before the value is used; a code beyond
  // either end becomes kNone.
  return type >= _LE_PATTERNTYPE::kFirst && type <= _LE_PATTERNTYPE::kLast ? type : _LE_PATTERNTYPE::kNone;
}

// The four sides share one style, width and colour, and differ only in whether they are present.
_LS_BORDER BorderOf(const tagXFAppearanceParms4& record) {
  const auto side = [&](AppearanceFlag flag) -> _LS_LINEATTR {
    // APPPARM_BORDERCLEAR overrules the flags of the single sides. An absent side still carries
    // the default colour, while its other fields keep their initial values.
    if ((record.flags & APPPARM_BORDERCLEAR) || !(record.flags & flag)) return {.color = kDefaultForeground};
    return {LineStyleOf(record.border_style), LineWidthOf(record.border_width), record.border_color};
  };
  return {side(APPPARM_BORDERTOP), side(APPPARM_BORDERBOTTOM), side(APPPARM_BORDERLEFT), side(APPPARM_BORDERRIGHT)};
}

bool HasOneChild(const CXFFormObject& object) { return object.first_child && !object.first_child->next_sibling; }

// A fill text is an input line as a part of a comb, or as the lone child of a single fill. In the
// second case WriteFormObject writes no element for the parent, so the two tests must change
// together.
bool IsInputLine(const CXFFormObject& fill) {
  return fill.parent.Is(OT_COMB) || (fill.parent.Is(OT_SINGLEFILL) && HasOneChild(*fill.parent.object));
}

// The table gives counts but no sizes here, so each row and column gets a zero. A negative count
// is raised to 0, because as a vector's size it would turn into a huge number.
GridSizes GridOfZeros(const CXFTableObject& table) {
  return {std::vector<int>(std::max<int>(table.rows, 0)), std::vector<int>(std::max<int>(table.columns, 0))};
}

}  // namespace

Appearance HPAGEW3CXMLWriter::LookOf(const CXFFormObject& object) const {
  // An object without an appearance is read as one with border and background both cleared, so
  // both branches below are skipped.
  constexpr tagXFAppearanceParms4 kPlain = {.flags = APPPARM_BORDERCLEAR | APPPARM_BACKCLEAR};
  const tagXFAppearanceParms4& record = object.HasAppearance() ? object.appearance : kPlain;
  Appearance look;
  look.border = BorderOf(record);
  look.pattern.color = kDefaultForeground;
  if (!(record.flags & APPPARM_BORDERCLEAR)) {
    constexpr unsigned kAllCorners = 0xF;
    look.shadow = {ShadowCornerOf(record.shadow_location), LineWidthOf(record.shadow_offset)};
    // The division moves the APPPARM_BORDERROUNDTL bit down to bit 0, and the mask keeps it and
    // the three bits above it. That flag alone gives 1, and the next higher one gives 2. The
    // radius is a length in the form's own coordinates, unlike the width codes, and needs its own
    // conversion.
    look.corner = {record.flags / APPPARM_BORDERROUNDTL & kAllCorners, Length(FormCoordinate(record.corner_radius))};
  }
  if (!(record.flags & APPPARM_BACKCLEAR)) {
    look.pattern = {PatternOf(record.pattern), record.fore_color};
    look.back_color = record.back_color;
  }
  return look;
}

void HPAGEW3CXMLWriter::WriteFormContent(const CXFFormPage& form) {
  // A form with letters of its own replaces the current store; otherwise the one set before stays.
  // The letter indexes of the text lines refer to this store, so it must be set before any object
  // is written.
  if (form.letters) store_ = form.letters;
  for (const CXFFormObject* object : form.GetObjectsInOrder()) {
    // Objects with a parent are reached through WriteFormObject's recursion, and writing them here
    // as well would repeat them.
    if (!object->parent) WriteFormObject(*object);
  }
}

// Writes an object and, for most types, its children between the begin and end calls, so that the
// nesting of the XML follows that of the form.
void HPAGEW3CXMLWriter::WriteFormObject(const CXFFormObject& object) {
  const _LS_RECT rect = Place(object.rect);
  const Appearance look = LookOf(object);
  const auto write_children = [&] {
    for (const CXFFormObject* child : object.Children()) WriteFormObject(*child);
  };
  const auto write_group = [&](_LE_FORMTYPE type) {
    BeginFormGroup(rect, look, type);
    write_children();
    EndFormGroup();
  };
  const auto write_input_line = [&] {
    BeginInputLine(rect, look);
    write_children();
    EndInputLine();
  };

  switch (object.type) {
    case OT_BOX:
      BeginFormZone(rect, look, {});
      write_children();
      return EndFormZone();
    case OT_CELL:
      BeginZoneCell(rect, look, {}, {}, {.user_zone_id = 0, .field_name = {}});
      write_children();
      return EndZoneCell();
    case OT_CHECKBOX:
      BeginCheckBox(rect, look);
      write_children();
      return EndCheckBox();
    case OT_CIRTEXT:
      BeginCircleText(rect, look);
      write_children();
      return EndCircleText();
    case OT_FILLGRAPHIC:
      BeginFillGraphics(rect, look);
      write_children();
      return EndFillGraphics();
    case OT_TABLE:
      BeginTableZone(rect, look, GridOfZeros(*object.As<CXFTableObject>()), {.user_zone_id = 0, .field_name = {}});
      write_children();
      return EndTableZone();
    case OT_COMB: return write_group(_LE_FORMTYPE::kComb);
    case OT_GROUP: return write_group(_LE_FORMTYPE::kNone);
    // Outside a comb or a single fill with one child, a fill text becomes a multi-line group.
    case OT_FILLTEXT: return IsInputLine(object) ? write_input_line() : write_group(_LE_FORMTYPE::kMultiLine);
    // With one child the element is left to that child; with none or several, the single fill is
    // the input line itself and encloses them.
    case OT_SINGLEFILL: return HasOneChild(object) ? write_children() : write_input_line();
    case OT_LINE: return WriteRuleLineNode(rect, _LE_FLOWTYPE::kNone, {}, {});
    // The shape has bounds but no rectangles, so WritePictureZone adds no shape nodes.
    case OT_REGGRAPHIC: return WritePictureZone({rect, {}}, {});
    // The line's own letters come first, then its children as for OT_REGTEXT, which adds no
    // element of its own.
    case OT_TEXTLINE: WriteFormTextLine(*object.As<CXFTextLineObject>()); [[fallthrough]];
    case OT_REGTEXT: return write_children();
    default: return;
  }
}

void HPAGEW3CXMLWriter::WriteFormTextLine(const CXFTextLineObject& line) {
  // The range is half open: 5 to 8 means letters 5, 6 and 7. Empty, reversed or overlong ranges
  // write nothing, and passing this test is what makes `letters.front()` valid below.
  if (line.first_letter < 0 || line.first_letter >= line.letter_end || line.letter_end > store_->Count()) return;
  // The letters are copied because TransformLetters changes them in place, while the store is
  // const and shared.
  std::vector<LETTER> letters(store_->begin() + line.first_letter, store_->begin() + line.letter_end);
  TransformLetters(*page_, ii_, letters);
  const _LS_RECT rect = Place(line.rect);
  const int mean = MeanBaseline(letters, false, 0);
  // A mean of 0 counts as no baseline, and the bottom of the line stands in. That value is already
  // in the document's unit, so only the mean is converted.
  const int baseline = mean != 0 ? ConvertBaseline(mean, letters.front()) : rect.bottom;
  // Inside a circle text the words stand without a line element around them.
  WriteLine(letters, rect, baseline, {}, !line.parent.Is(OT_CIRTEXT));
}

}  // namespace velmora
