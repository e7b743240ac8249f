// Reading the XML zone file. A content error is thrown as an xml_exc.
#include "page/form/field_making.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zonefile/anchor_xml.h"
#include "page/zonefile/bar_type_list.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zonefile/zone_xml.h"
#include "page/zones/zone.h"
#include "support/text.h"

namespace velmora {
namespace {

using Attribute = XML_READER::TOKEN;

template <class Field>
void ReadRequired(const DOM_ELEMENT& element, int attribute, Field& field) {
  field = static_cast<Field>(element.get_attr_value_int(attribute));
}

template <class Field>
void ReadOptional(const DOM_ELEMENT& element, int attribute, Field& field) {
  if (element.has_attr(attribute)) ReadRequired(element, attribute, field);
}

template <class Number, size_t kCount>
void ReadNumbers(const Attribute& attribute, int base, std::array<Number, kCount>& numbers) {
  if (attribute.get_value_numarray(numbers.data(), kCount, sizeof(Number), base, 0) != kCount) RefuseContent();
}

COLORREF ColorOf(const Attribute& attribute) { return SwapRedBlue(static_cast<COLORREF>(attribute.get_value_int())); }

ZONETYPE ZoneTypeOf(const Attribute& attribute) {
  return static_cast<ZONETYPE>(FindWord(kZoneTypeWords, attribute.get_value_u8str()).value_or(ZT_FLOW));
}

// The name as the file has it, whether the vocabulary knows it or not.
std::u16string KeyOf(const Attribute& attribute) {
  std::string name = kZoneTokenNames[attribute.id];
  if (name.ends_with('*')) name.replace(name.size() - 1, 1, attribute.remainder);
  return DecodeXmlName(ToUtf16(name));
}

// The types up to the first bad one are kept.
void ReadBarTypes(const Attribute& attribute, CZone& zone) {
  const SavedError not_reported;
  BarTypeSet types = 0;
  ParseBarTypes(attribute.get_value_u8str(), &types);
  BAR_ENA enabled;
  FromBarTypeSet(types, enabled);
  zone.SetBarTypes(enabled);
}

void ReadProps(const DOM_ELEMENT& props, CZone& zone, std::optional<int>& zone_id) {
  zone.type = ZoneTypeOf(props.find_attr(ZoneToken("type")));
  if (const Attribute* color = props.has_attr(ZoneToken("clr"))) zone.clr = ColorOf(*color);
  ReadOptional(props, ZoneToken("userdata"), zone.userdata);
  ReadOptional(props, ZoneToken("chk_ctrl"), zone.chk_ctrl);
  ReadOptional(props, ZoneToken("rm"), zone.rm);
  ReadOptional(props, ZoneToken("filt"), zone.filter);
  ReadOptional(props, ZoneToken("FTEZoneState"), zone.FTEZoneState);
  if (const Attribute* types = props.has_attr(ZoneToken("barTypes"))) ReadBarTypes(*types, zone);
  if (const Attribute* binary = props.has_attr(ZoneToken("binary"))) zone.binary = binary->get_value_u8str() == "yes";
  std::ranges::fill(zone.chk_sect, '\0');
  if (const Attribute* section = props.has_attr(ZoneToken("chk_sect")))
    section->get_value_u8str().copy(zone.chk_sect, sizeof zone.chk_sect - 1);
  if (const Attribute* name = props.has_attr(ZoneToken("name"))) zone.SetFieldName(WideValue(*name));
  if (const Attribute* languages = props.has_attr(ZoneToken("langs"))) ReadNumbers(*languages, 10, zone.langs);
  if (const Attribute* id = props.has_attr(ZoneToken("zoneid"))) zone_id = id->get_value_int();
  if (zone.type == ZT_IGNORE && props.has_attr(ZoneToken("dropoutColor"))) zone.Set(kZoneDropOutColor);
}

void ReadOcrProps(const DOM_ELEMENT& props, CZone& zone) {
  ReadRequired(props, ZoneToken("u_zone_ind"), zone.u_zone_ind);
  ReadRequired(props, ZoneToken("zorder"), zone.zorder);
  ReadNumbers(props.find_attr(ZoneToken("params")), 16, zone.params);
  ReadRequired(props, ZoneToken("zflags"), zone.zflags);
  ReadRequired(props, ZoneToken("pdfsect"), zone.pdfsect);
  ReadRequired(props, ZoneToken("reserved"), zone.reserved);
}

void ReadRefZone(const DOM_ELEMENT& element, CZone& zone) {
  const auto refer = [&](REF_ANCHOR_MODE mode, std::initializer_list<int> attributes) {
    const bool spread = OptimizeAnchors();
    zone.refAnchorMode = spread ? RAM_FOUR : mode;
    for (size_t i = 0; i < (spread ? zone.refAnchors.size() : attributes.size()); ++i) {
      ReadRequired(element, attributes.begin()[i % attributes.size()], zone.refAnchors[i]);
    }
  };
  if (element.has_attr(ZoneToken("ref"))) {
    refer(RAM_ONE, {ZoneToken("ref")});
  } else if (element.has_attr(ZoneToken("refHorizontal"))) {
    refer(RAM_TWO, {ZoneToken("refHorizontal"), ZoneToken("refVertical")});
  } else if (element.has_attr(ZoneToken("refLeft"))) {
    refer(RAM_FOUR, {ZoneToken("refLeft"), ZoneToken("refTop"), ZoneToken("refRight"), ZoneToken("refBottom")});
  }
}

void ReadBorder(const DOM_ELEMENT& border, CTableCell& cell) {
  const std::optional<int> side = FindWord(kCellSideWords, border.get_attr_value_u8str(ZoneToken("pos")));
  if (!side) RefuseContent();
  cell.borderColor[*side] = ColorOf(border.find_attr(ZoneToken("clr")));
  ReadRequired(border, ZoneToken("style"), cell.borderStyle[*side]);
  ReadRequired(border, ZoneToken("width"), cell.borderWidth[*side]);
}

class ZoneReader {
 public:
  ZoneReader(CPage& page, ZoneList list, bool keep_index) : page_(page), list_(list), keep_index_(keep_index) {}

  void ReadDocument(const DOM_ELEMENT& root) {
    std::vector<const DOM_ELEMENT*> page_anchors;
    int position = 0;
    for (const DOM_ELEMENT* child : ChildElements(root, false)) {
      if (child->id == ZoneToken("Zone")) {
        ReadZone(*child, position++);
      } else if (child->id == ZoneToken("PageAnchor")) {
        page_anchors.push_back(child);
      } else if (child->id == ZoneToken("Attributes")) {
        for (const Attribute& pair : child->attributes) page_.SetTemplateAttribute(KeyOf(pair), WideValue(pair));
      }
    }
    if (!page_anchors.empty()) ReadPageAnchorsXML(page_anchors, page_);
  }

 private:
  void ReadZone(const DOM_ELEMENT& element, int position) {
    const std::vector<const DOM_ELEMENT*> children = ChildElements(element, true);
    CZone zone;
    std::optional<int> zone_id;
    ReadArea(children, zone);
    for (const DOM_ELEMENT* child : children) ReadPart(*child, zone, zone_id);
    if (list_ == ZoneList::kUser) {
      if (!page_.InsertUserZone(position, zone)) RefuseContent();
      if (zone_id) page_.SetUserZoneId(position, *zone_id);
      return;
    }
    const int user_zone = zone.u_zone_ind;
    if (!keep_index_) zone.u_zone_ind = CZone::kNoZone;
    if (!page_.InsertOCRZone(position, zone)) RefuseContent();
    CZone& inserted = *page_.OCRZone(position);
    inserted.u_zone_ind = user_zone;
    inserted.zoneid = zone_id.value_or(inserted.zoneid);
  }

  // The filling method and the engine come first, since they decide which areas the zone may have.
  void ReadArea(std::span<const DOM_ELEMENT* const> children, CZone& zone) const {
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if ((*child)->id != ZoneToken("Props")) continue;
      ReadOptional(**child, ZoneToken("fm"), zone.fm);
      ReadOptional(**child, ZoneToken("rm"), zone.rm);
    }
    std::vector<RECT> rects;
    for (const DOM_ELEMENT* child : children) {
      if (child->id == ZoneToken("SubRect")) rects.push_back(ReadRectAttributes(*child, page_));
    }
    if (rects.size() > CZone::kMaxRects) RefuseContent();
    const SavedError not_reported;
    if (rects.empty() || zone.SetRects(rects)) return;
    zone.rect = rects.front();
    for (const RECT& rect : std::span(rects).subspan(1)) zone.AddRect(rect, false);
  }

  void ReadPart(const DOM_ELEMENT& part, CZone& zone, std::optional<int>& zone_id) {
    switch (part.id) {
      case ZoneToken("SubRect"): break;
      case ZoneToken("BBox"):
        if (zone.RectCount() == 1) zone.rect = ReadRectAttributes(part, page_);
        break;
      case ZoneToken("Props"): ReadProps(part, zone, zone_id); break;
      case ZoneToken("OCRProps"): ReadOcrProps(part, zone); break;
      case ZoneToken("Table"):
        if (zone.type == ZT_TABLE && IntOr(part, ZoneToken("cellnum"), 0) > 0) zone.table = ReadTable(part);
        break;
      case ZoneToken("FormFillTextField"):
      case ZoneToken("FormCheckBoxField"):
      case ZoneToken("FormCombField"):
      case ZoneToken("FormCircleTextField"):
      case ZoneToken("FormGroupField"): zone.SetField(ReadFormFieldXML(part, page_)); break;
      case ZoneToken("PageAnchor"):
        zone.AttachAnchorInfo(ReadAnchorXML(part, page_));
        if (!zone.anchor) RefuseContent();
        break;
      case ZoneToken("RefZone"): ReadRefZone(part, zone); break;
      case ZoneToken("Attributes"):
        for (const Attribute& pair : part.attributes) zone.SetAttribute(KeyOf(pair), WideValue(pair));
        break;
      default: RefuseContent();
    }
  }

  std::unique_ptr<CTable> ReadTable(const DOM_ELEMENT& element) const {
    SIZE size = {element.get_attr_value_int(ZoneToken("sizex")), element.get_attr_value_int(ZoneToken("sizey"))};
    SIZE resolution;
    if (Failed(page_.TransTwips2Ocr(size, size)) || Failed(GetImgDPI(page_, II_OCR, resolution))) RefuseContent();
    std::unique_ptr<CTable> table = ImgNewTable(size, resolution, 0);
    for (const DOM_ELEMENT* child : ChildElements(element, true)) {
      const CTableCell cell = ReadCell(*child);
      // A cell outside the table or overlapping another is a damaged grid, not one to keep in part.
      if (table->InsertCell(cell) != REC_OK) RefuseContent();
      table->SetCellName(table->GetCellNumber() - 1, cell.name);
    }
    if (table->CellsOverlap()) RefuseContent();
    return table;
  }

  CTableCell ReadCell(const DOM_ELEMENT& element) const {
    if (element.id != ZoneToken("Cell")) RefuseContent();
    CTableCell cell;
    cell.rect = ReadRectAttributes(element, page_);
    if (const Attribute* type = element.has_attr(ZoneToken("type"))) cell.type = ZoneTypeOf(*type);
    cell.color = ColorOf(element.find_attr(ZoneToken("clr")));
    ReadRequired(element, ZoneToken("flags"), cell.flags);
    if (const Attribute* name = element.has_attr(ZoneToken("name"))) cell.name = name->get_value_u8str();
    for (const DOM_ELEMENT* child : ChildElements(element, false)) {
      if (child->id == ZoneToken("Border")) ReadBorder(*child, cell);
    }
    return cell;
  }

  CPage& page_;
  ZoneList list_;
  bool keep_index_;
};

}  // namespace

RECERR LoadZonesFromXML(CPage& page, const std::string& path, ZoneList list, bool keep_index) {
  return ReadXmlFile(path, kZoneTokens, [&](const DOM_ELEMENT& root) -> RECERR {
    if (root.id == ZoneToken("document")) return ReadFormDocument(root, page);
    if (root.id != ZoneToken("Zones")) RefuseContent();
    ZoneReader(page, list, keep_index).ReadDocument(root);
    return REC_OK;
  });
}

}  // namespace velmora
