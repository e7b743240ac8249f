// Writing the XML zone file.
#include "core/settings/keys/layout.h"
#include "page/form/field_making.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zonefile/anchor_xml.h"
#include "page/zonefile/bar_type_list.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zonefile/zone_xml.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

CIntSetting optimize_anchors("Kernel.Form.AnchorSel.OptimizeAnchors", STS_HIDDEN, 0);

constexpr int kCellNumbersPerZone = 1000;

std::string_view WordOf(ZONETYPE type) { return type >= 0 && type < ZT_SIZE ? kZoneTypeWords[type] : "undefined"; }

// Each byte is written as the signed number that it is.
std::string FormatParams(std::span<const uint8_t> params) {
  std::string text;
  for (const uint8_t byte : params) text += Format("%02x ", static_cast<uint32_t>(static_cast<int8_t>(byte)));
  text.pop_back();
  return text;
}

bool HasBorders(const CTableCell& cell) {
  for (int side = 0; side < kCellSides; ++side) {
    if (cell.Border(side) != CellLine{}) return true;
  }
  return false;
}

class ZoneWriter {
 public:
  ZoneWriter(XMLFileWriter& xml, const CPage& page, ZoneList list, ZoneXmlOptions options)
      : xml_(xml), page_(page), list_(list), options_(options) {}

  void WriteDocument() {
    const int count = ZoneCount(page_, list_);
    xml_.StartBeginNode(u"Zones");
    xml_.AddAttribute(u"znum", count);
    xml_.StopBeginNode(u"Zones");
    for (int i = 0; i < count; ++i) {
      if (const CZone* zone = ZoneAt(page_, list_, i)) WriteZone(*zone, i);
    }
    WriteAttributes(page_.GetZoneAttributes());
    xml_.EndNode(u"Zones");
  }

 private:
  void WriteZone(const CZone& zone, int index) {
    xml_.BeginNode(u"Zone");
    WriteRect(u"BBox", zone.rect);
    if (zone.RectCount() > 1) {
      for (const RECT& rect : zone.Rects()) WriteRect(u"SubRect", rect);
    }
    WriteProps(zone);
    if (options_.ocr_props) WriteOcrProps(zone);
    const bool found_again = list_ == ZoneList::kOcr && !options_.ocr_props && zone.Has(kZoneAutoTable);
    if (zone.type == ZT_TABLE && !found_again) WriteTable(zone.table.get(), index);
    if (zone.formField) WriteFormFieldXML(xml_, *zone.formField, page_);
    WriteAnchorXML(xml_, zone, page_);
    WriteRefZone(zone);
    WriteAttributes(zone.attributes);
    xml_.EndNode(u"Zone");
  }

  void WriteRect(XMLFileWriter::Name name, const RECT& rect) {
    xml_.StartBeginNode(name);
    AddRectAttributes(xml_, rect, page_);
    xml_.StopEmptyNode(name);
  }

  void WriteProps(const CZone& zone) {
    xml_.StartBeginNode(u"Props");
    xml_.AddAttribute(u"type", WordOf(zone.type));
    if (zone.clr != REC_NO_COLOR) xml_.AddColorAttribute(u"clr", zone.clr);
    xml_.AddAttributeInHexIfNotZero(u"userdata", zone.userdata);
    xml_.AddAttributeInHexIfNotZero(u"chk_ctrl", zone.chk_ctrl);
    xml_.AddAttribute(u"fm", int{zone.fm});
    xml_.AddAttribute(u"rm", int{zone.rm});
    xml_.AddAttributeInHexIfNotZero(u"filt", static_cast<unsigned>(zone.filter));
    xml_.AddStrAttributeIfNotEmpty(u"chk_sect", ToUtf16(ViewOfField(zone.chk_sect)));
    xml_.AddStrAttributeIfNotEmpty(u"name", zone.name);
    if (zone.langs[0] != LANG_NO || zone.langs[1] != LANG_NO)
      xml_.AddAttribute(u"langs", Format("%d,%d", zone.langs[0], zone.langs[1]));
    if (options_.zone_ids) xml_.AddAttribute(u"zoneid", zone.zoneid);
    if (zone.type == ZT_IGNORE && zone.Has(kZoneDropOutColor)) xml_.AddAttribute(u"dropoutColor", u"yes");
    xml_.AddAttributeIfNotZero(u"FTEZoneState", zone.FTEZoneState);
    if (zone.barTypes != 0) {
      xml_.AddAttribute(u"barTypes", FormatBarTypes(zone.barTypes));
      xml_.AddAttribute(u"binary", zone.binary ? u"yes" : u"no");
    }
    xml_.StopEmptyNode(u"Props");
  }

  void WriteOcrProps(const CZone& zone) {
    xml_.StartBeginNode(u"OCRProps");
    xml_.AddAttribute(u"u_zone_ind", zone.u_zone_ind);
    xml_.AddAttribute(u"zorder", zone.zorder);
    xml_.AddAttribute(u"params", FormatParams(zone.params));
    xml_.AddAttributeInHex(u"zflags", zone.zflags);
    xml_.AddAttribute(u"pdfsect", int{zone.pdfsect});
    xml_.AddAttribute(u"reserved", int{static_cast<int8_t>(zone.reserved)});
    xml_.StopEmptyNode(u"OCRProps");
  }

  void WriteTable(const CTable* table, int zone_index) {
    if (!table) return xml_.EmptyNode(u"Table");
    SIZE twips = table->GetTableSize();
    page_.TransOcr2Twips(twips, twips);
    xml_.StartBeginNode(u"Table");
    xml_.AddAttribute(u"sizex", twips.cx);
    xml_.AddAttribute(u"sizey", twips.cy);
    xml_.AddAttribute(u"cellnum", table->GetCellNumber());
    xml_.StopBeginNode(u"Table");
    int number = kCellNumbersPerZone * zone_index;
    for (const CTableCell& cell : table->Cells()) WriteCell(cell, number++);
    xml_.EndNode(u"Table");
  }

  void WriteCell(const CTableCell& cell, int number) {
    xml_.StartBeginNode(u"Cell");
    xml_.AddAttribute(u"cn", number);
    AddRectAttributes(xml_, cell.rect, page_);
    xml_.AddAttribute(u"type", WordOf(cell.type));
    xml_.AddColorAttribute(u"clr", cell.color);
    xml_.AddAttributeInHex(u"flags", cell.flags & ~CTableCell::kSelectedFlag);
    xml_.AddStringAttributeIfNoEmpty(u"name", cell.name.c_str());
    if (!HasBorders(cell)) return xml_.StopEmptyNode(u"Cell");
    xml_.StopBeginNode(u"Cell");
    for (int side = 0; side < kCellSides; ++side) {
      xml_.StartBeginNode(u"Border");
      xml_.AddAttribute(u"pos", kCellSideWords[side]);
      xml_.AddColorAttribute(u"clr", cell.borderColor[side]);
      xml_.AddAttribute(u"style", int{cell.borderStyle[side]});
      xml_.AddAttribute(u"width", int{cell.borderWidth[side]});
      xml_.StopEmptyNode(u"Border");
    }
    xml_.EndNode(u"Cell");
  }

  void WriteRefZone(const CZone& zone) {
    const auto& [first, second, third, fourth] = zone.refAnchors;
    REF_ANCHOR_MODE mode = zone.refAnchorMode;
    if (mode < RAM_ONE || mode > RAM_FOUR) return;
    if (OptimizeAnchors()) {
      if (mode == RAM_FOUR && first == third && second == fourth) mode = RAM_TWO;
      if (mode == RAM_TWO && first == second) mode = RAM_ONE;
    }
    xml_.StartBeginNode(u"RefZone");
    if (mode == RAM_ONE) {
      xml_.AddAttribute(u"ref", first);
    } else if (mode == RAM_TWO) {
      xml_.AddAttribute(u"refHorizontal", first);
      xml_.AddAttribute(u"refVertical", second);
    } else {
      xml_.AddAttribute(u"refLeft", first);
      xml_.AddAttribute(u"refTop", second);
      xml_.AddAttribute(u"refRight", third);
      xml_.AddAttribute(u"refBottom", fourth);
    }
    xml_.StopEmptyNode(u"RefZone");
  }

  void WriteAttributes(const AttributeMap& attributes) {
    if (attributes.empty()) return;
    xml_.StartBeginNode(u"Attributes");
    for (const auto& [key, value] : attributes) xml_.AddAttribute(EncodeXmlName(key), value);
    xml_.StopEmptyNode(u"Attributes");
  }

  XMLFileWriter& xml_;
  const CPage& page_;
  ZoneList list_;
  ZoneXmlOptions options_;
};

RECERR SaveList(const CPage& page, const char* path, ZoneList list, ZoneXmlOptions options) {
  if (!path) return SetError(API_PARAMETER_ERR, "FileName");
  RETURN_IF_FAILED(SaveZonesToXML(page, path, list, options));
  return ZoneCount(page, list) == 0 ? SetError(ZONE_NOTFOUND_WARN) : REC_OK;
}

}  // namespace

bool OptimizeAnchors() { return optimize_anchors != 0; }

RECERR SaveZonesToXML(const CPage& page, const std::string& path, ZoneList list, ZoneXmlOptions options) {
  return StoreXmlFile(path, CODEPAGE::kAscii,
                      [&](XMLFileWriter& xml) { ZoneWriter(xml, page, list, options).WriteDocument(); });
}

RECERR UserZoneSaveZones(CPage& page, const char* path) {
  return SaveList(page, path, ZoneList::kUser, {.ocr_props = sts_SaveZoneCellInfo == 0});
}

RECERR OCRZoneSaveZones(CPage& page, const char* path) { return SaveList(page, path, ZoneList::kOcr, {}); }

}  // namespace velmora
