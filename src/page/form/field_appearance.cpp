/*
 * Carries the look of a form field between five representations: the record in a form object, the
 * kind of a PDF form field, the attributes of a zone file, the elements of a form document, and a
 * text dump. Tables pair each attribute token with a pointer to the member it fills, so
 * WriteXMLAttribs and ReadXML walk the same rows and cannot drift apart. The readers for zone
 * files and form documents first reset the object, so what the input leaves out stays unknown or
 * without a colour. Which sides are drawn is kept as four bits of one byte, apart from the style,
 * width and colour that the sides share.
 */
#include "page/form/field_appearance.h"

#include "page/form/form_object.h"
#include "page/pdf/pdf_info.h"
#include "page/zonefile/xml_values.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

using Look = CFormFieldAppearance;

// Stored as it is for the word "defaultForeground", without the swap of red and blue that numeric
// colours go through.
constexpr COLORREF kDefaultForeground = 0x80000000;

// Indexed by the FormBorderStyle value, so the order must stay that of the enum.
constexpr std::string_view kStyleNames[] = {"UNKNOWN", "SOLID", "DASHED", "DOTTED", "DASHDOT", "DASHDOTDOT"};
// Indexed by width and by shadow offset alike: entry 5 is 1POINT, as FBW_1POINT is 5, and entry 16
// is 12POINT. The length of each name table is also the limit that ReadXML puts on the value, so
// dropping a name makes ReadXML refuse that value.
constexpr std::string_view kWidthNames[] = {"UNKNOWN", "HAIRLINE", "QTRPOINT", "HALFPOINT", "3QTRPOINT", "1POINT",
                                            "2POINT",  "3POINT",   "4POINT",   "5POINT",    "6POINT",    "7POINT",
                                            "8POINT",  "9POINT",   "10POINT",  "11POINT",   "12POINT"};
// The index counts eighths: 4 is 1HALF and 8 is FULL.
constexpr std::string_view kHeightNames[] = {"UNKNOWN",  "1EIGHTH",   "1QUARTER", "3EIGHTHS", "1HALF",
                                             "5EIGHTHS", "3QUARTERS", "7EIGHTHS", "FULL"};
constexpr std::string_view kLocationNames[] = {"UNKNOWN", "NONE", "LOWERRIGHT", "LOWERLEFT", "UPPERLEFT", "UPPERRIGHT"};

struct ColorAttribute {
  int token;
  COLORREF Look::*member;
};
constexpr ColorAttribute kColors[] = {{ZoneToken("BorderColor"), &Look::borderColor},
                                      {ZoneToken("BackColor"), &Look::backColor},
                                      {ZoneToken("ForeColor"), &Look::foreColor}};

// The reader needs the word list only for its length, and the writer does not use it: the file
// holds numbers, not names.
struct EnumAttribute {
  int token;
  uint32_t Look::*member;
  WordList values;
};
constexpr EnumAttribute kEnums[] = {{ZoneToken("ShadowLocation"), &Look::shadowLocation, kLocationNames},
                                    {ZoneToken("ShadowOffset"), &Look::shadowOffset, kWidthNames},
                                    {ZoneToken("BorderStyle"), &Look::borderStyle, kStyleNames},
                                    {ZoneToken("BorderWidth"), &Look::borderWidth, kWidthNames},
                                    {ZoneToken("LeftBorderHeight"), &Look::leftBorderHeight, kHeightNames},
                                    {ZoneToken("RightBorderHeight"), &Look::rightBorderHeight, kHeightNames}};

struct SideNames {
  Look::Side side;
  int attribute;  // in a zone file
  int element;    // in a form document
};
// The order matters to ReadQVXML, which takes the common frame from the first side present.
constexpr SideNames kSides[] = {{Look::kLeft, ZoneToken("LeftBorder"), ZoneToken("leftBorder")},
                                {Look::kRight, ZoneToken("RightBorder"), ZoneToken("rightBorder")},
                                {Look::kTop, ZoneToken("TopBorder"), ZoneToken("topBorder")},
                                {Look::kBottom, ZoneToken("BottomBorder"), ZoneToken("bottomBorder")}};

// A missing attribute leaves the colour as the caller set it. Anything that is neither one of the
// two words nor a single hexadecimal number is refused.
void ReadQVXMLColor(const DOM_ELEMENT& element, int token, COLORREF& color) {
  const XML_READER::TOKEN* attribute = element.has_attr(token);
  if (!attribute) return;
  const std::string word = attribute->get_value_u8str();
  if (word == "defaultBackground" || word == "defaultForeground") {
    color = word == "defaultBackground" ? REC_NO_COLOR : kDefaultForeground;
    return;
  }
  if (attribute->get_value_numarray(&color, 1, sizeof color, 16, 0) != 1) RefuseContent();
  // The text has red in front, while a COLORREF has it in the lowest byte: FF0000 is read as
  // 0xFF0000 and stored as 0x0000FF.
  color = SwapRedBlue(color);
}

// The three solid words become one style, so the difference between single, thick and double is
// not kept.
FormBorderStyle StyleOf(std::string_view word) {
  if (word == "single" || word == "thick" || word == "double") return FBS_SOLID;
  if (word == "dash") return FBS_DASHED;
  return word == "dotted" ? FBS_DOTTED : FBS_UNKNOWN;
}

void ReadFrame(const DOM_ELEMENT& border, Look& look) {
  if (const auto* type = border.has_attr(ZoneToken("type"))) look.borderStyle = StyleOf(type->get_value_u8str());
  // Only the presence of a width counts: whatever its value, the frame becomes a hairline.
  if (border.has_attr(ZoneToken("width"))) look.borderWidth = FBW_HAIRLINE;
  ReadQVXMLColor(border, ZoneToken("color"), look.borderColor);
}

// The bound check lets Dump print a value from a damaged record: 6 in the width table gives
// "FBW_2POINT", 17 gives "(unknown)".
std::string NameOf(const char* prefix, WordList names, uint32_t value) {
  return value < names.size() ? prefix + std::string(names[value]) : "(unknown)";
}

}  // namespace

// Both side heights share a byte, the left one in the upper half: 0x84 gives 8, full height, on
// the left and 4, half height, on the right. Flags of the record above the four side bits are not
// carried over.
CFormFieldAppearance::CFormFieldAppearance(const tagXFAppearanceParms4& record)
    : borderColor(record.border_color),
      backColor(record.back_color),
      foreColor(record.fore_color),
      shadowLocation(record.shadow_location),
      shadowOffset(record.shadow_offset),
      borderStyle(record.border_style),
      borderWidth(record.border_width),
      leftBorderHeight(record.side_heights >> 4),
      rightBorderHeight(record.side_heights & 0xF),
      borders(record.flags & kAllSides) {}

// The first test is a range, so kinds numbered between kCheckBox and kButton get the check box
// look as well. Kinds that match neither test keep the defaults.
CFormFieldAppearance::CFormFieldAppearance(const PDACROFORMFIELD& field) {
  if (field.kind >= PDACROFORMFIELD::kCheckBox && field.kind <= PDACROFORMFIELD::kButton) InitDefaultCheckBox();
  if (field.kind == PDACROFORMFIELD::kText) InitDefaultSingleLineFillText();
}

// The presets set the four side bits only: the upper bits of the border byte belong to the caller.
void CFormFieldAppearance::InitDefaultSingleLineFillText() {
  // Saved first because InitDefault clears the whole byte.
  const uint8_t upper_bits = borders & ~kAllSides;
  InitDefault();
  // Zero is black here; the absence of a colour is REC_NO_COLOR.
  borderColor = 0;
  borderStyle = FBS_SOLID;
  borderWidth = FBW_HAIRLINE;
  borders = upper_bits;
}

// Does not start from InitDefault, unlike the other two presets. No side is left drawn, so the
// caller switches on those it wants, as NewSingleLineField does.
void CFormFieldAppearance::InitDefaultSingleLineFormFiled() {
  borderStyle = FBS_SOLID;
  borderWidth = FBW_3QTRPOINT;
  leftBorderHeight = rightBorderHeight = FBH_FULL;
  borders &= ~kAllSides;
}

void CFormFieldAppearance::InitDefaultCheckBox() {
  InitDefaultSingleLineFillText();
  leftBorderHeight = rightBorderHeight = FBH_FULL;
  borders |= kAllSides;
}

// Leaves out whatever equals the default that ReadXML puts back. Black is zero and still gets
// written, since colours are compared with REC_NO_COLOR and not with zero.
void CFormFieldAppearance::WriteXMLAttribs(XMLFileWriter& writer) const {
  const auto name = [](int token) { return ToUtf16(kZoneTokenNames[token]); };
  for (const auto& [token, member] : kColors) {
    if (this->*member != REC_NO_COLOR) writer.AddColorAttribute(name(token), this->*member);
  }
  for (const auto& [token, member, values] : kEnums) {
    writer.AddAttributeIfNotZero(name(token), static_cast<int>(this->*member));
  }
  for (const SideNames& side : kSides) writer.AddAttributeIfNotZero(name(side.attribute), Has(side.side));
}

void CFormFieldAppearance::ReadXML(const DOM_ELEMENT& element) {
  InitDefault();
  // An absent colour passes through the swap too, so REC_NO_COLOR has to read the same with red
  // and blue exchanged.
  for (const auto& [token, member] : kColors) this->*member = SwapRedBlue(IntOr(element, token, REC_NO_COLOR));
  for (const auto& [token, member, values] : kEnums) {
    // A negative number turns into a huge unsigned one and fails the same test as one that is too
    // large. Such a value leaves the member unknown: a border width of 16 is taken, 17 is not.
    if (const uint32_t value = IntOr(element, token, 0); value < values.size()) this->*member = value;
  }
  for (const SideNames& side : kSides) Set(side.side, IntOr(element, side.attribute, 0) != 0);
}

void CFormFieldAppearance::ReadQVXML(const DOM_ELEMENT& element) {
  InitDefault();
  for (const SideNames& side : kSides) {
    const DOM_ELEMENT* border = element.get_first_child_of(side.element);
    // The frame is read while no side is set yet, so this has to come before Set. With a right and
    // a top border, the right one gives style, width and colour, and the top one only its side
    // bit.
    if (border && borders == 0) ReadFrame(*border, *this);
    Set(side.side, border != nullptr);
  }
  // The height is not read from the document: a side border that is present runs the full height.
  if (Has(kLeft)) leftBorderHeight = FBH_FULL;
  if (Has(kRight)) rightBorderHeight = FBH_FULL;
  ReadQVXMLColor(element, ZoneToken("backColor"), backColor);
  ReadQVXMLColor(element, ZoneToken("foreColor"), foreColor);
}

std::string CFormFieldAppearance::Dump() const {
  const auto line = [](const char* label, const char* prefix, WordList names, uint32_t value) {
    return Format("%s: %u %s\n", label, value, NameOf(prefix, names, value).c_str());
  };
  return Format("## APPEARANCE\nborderColor: 0x%lx\nbackColor: 0x%lx\nforeColor: 0x%lx\n", borderColor, backColor,
                foreColor) +
         line("shadowLocation", "FSL_", kLocationNames, shadowLocation) +
         line("shadowOffset", "FSO_", kWidthNames, shadowOffset) +
         line("borderStyle", "FBS_", kStyleNames, borderStyle) + line("borderWidth", "FBW_", kWidthNames, borderWidth) +
         "l/r borderHeight: " + NameOf("FBH_", kHeightNames, leftBorderHeight) + "/" +
         NameOf("FBH_", kHeightNames, rightBorderHeight) +
         Format("\nl/r/t/b border: %d/%d/%d/%d\n", Has(kLeft), Has(kRight), Has(kTop), Has(kBottom));
}

}  // namespace velmora
