// The simple XML vocabulary, for zone files written by hand or by other programs.
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zonefile/bar_type_list.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Reads the simple XML form into user zones. ZoneLoadSimpleXML clears the page's list, then
// ReadXmlFile parses the file and runs the callback, which turns each child element of Zones into
// a CZone through ReadZone and appends it. Content that does not fit ends in RefuseContent, whose
// exception ReadXmlFile turns into API_FILEFORMAT_ERR; zones appended before that stay on the
// page.
constexpr auto kNames =
    std::to_array<const char*>({"", "Page", "Zones", "Zone", "BoundingRect", "ZoneType", "Id", "Value", "Top", "Left",
                                "Bottom", "Right", "FillingMethod", "Filter", "BarcodeType", "*"});
constexpr auto kTokens = NumberedTokens(kNames);
consteval int Token(std::string_view name) { return TokenIn(kNames, name); }

using Word = XML_READER::TOKEN_ID;
constexpr int kUnknown = -1;
constexpr Word kZoneTypes[] = {{"Text", ZT_FLOW},     {"Table", ZT_TABLE},   {"Graphic", ZT_GRAPHIC}, {"Auto", ZT_AUTO},
                               {"Ignore", ZT_IGNORE}, {"Anchor", ZT_IGNORE}, {"FormField", ZT_FLOW}};
constexpr Word kFilters[] = {{"All", FILTER_ALL},
                             {"Digit", FILTER_DIGIT},
                             {"Uppercase", FILTER_UPPERCASE},
                             {"Lowercase", FILTER_LOWERCASE},
                             {"Misc", FILTER_MISCELLANEOUS},
                             {"*", kUnknown}};
constexpr Word kMethods[] = {{"Default", FM_DEFAULT},     {"Text", FM_PLIXFONT}, {"Barcode", FM_BARCODE},
                             {"Barcode2D", FM_BARCODE2D}, {"MICR", FM_MICR},     {"OCRA", FM_OCRA},
                             {"OCRB", FM_OCRB},           {"*", kUnknown}};

void ReadZone(const DOM_ELEMENT& element, CZone& zone) {
  zone.type = static_cast<ZONETYPE>(element.get_attr_value_enum(Token("ZoneType"), kZoneTypes));
  const DOM_ELEMENT& box = *element.find_child_of(Token("BoundingRect"));
  zone.rect = {box.get_attr_value_int(Token("Left")), box.get_attr_value_int(Token("Top")),
               box.get_attr_value_int(Token("Right")), box.get_attr_value_int(Token("Bottom"))};
  if (const auto* id = element.has_attr(Token("Id"))) zone.SetFieldName(WideValue(*id));
  if (const auto* list = element.has_attr(Token("BarcodeType"))) {
    // The list is parsed whatever the zone's type, so a malformed one refuses the file even on a
    // table. Only flow zones, form fields included, keep the result.
    const std::optional<BarTypeSet> types = ParseSimpleBarTypes(list->get_value_u8str());
    if (!types) RefuseContent();
    if (zone.type == ZT_FLOW) zone.barTypes = *types;
  }

  // The type is ZT_IGNORE for plain ignored zones too, so the word itself is compared. An anchor
  // returns early, so Filter and FillingMethod on it have no effect.
  if (element.get_attr_value_u8str(Token("ZoneType")) == "Anchor") {
    auto anchor = std::make_unique<CTextAnchor>();
    anchor->SetText(WideValue(element.find_attr(Token("Value"))));
    zone.AttachAnchorInfo(std::move(anchor));
    return;
  }
  if (const auto* filter = element.has_attr(Token("Filter")))
    zone.filter = static_cast<CHR_FILTER>(filter->get_value_enum(kFilters));
  if (const auto* method = element.has_attr(Token("FillingMethod")))
    zone.fm = static_cast<FILLINGMETHOD>(method->get_value_enum(kMethods));
}

}  // namespace

RECERR ZoneLoadSimpleXML(CPage& page, const std::string& path) {
  // Freed before parsing, which also removes zones that an earlier reader of the same file left.
  // LoadXml relies on this when it tries this vocabulary second.
  page.FreeUserZoneBuffer();
  return ReadXmlFile(path, kTokens, [&](const DOM_ELEMENT& root) -> RECERR {
    if (root.id != Token("Page")) RefuseContent();
    for (const DOM_ELEMENT* element : ChildElements(*root.find_child_of(Token("Zones")), false)) {
      CZone zone;
      ReadZone(*element, zone);
      // A zone that the page does not accept ends the load, whereas the region file passes over
      // such a zone.
      if (!page.InsertUserZone(page.UserZoneCount(), zone)) RefuseContent();
    }
    return REC_OK;
  });
}

}  // namespace velmora
