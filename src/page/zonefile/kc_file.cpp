// The binary "KC" zone file.
#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zonefile/binary_zones.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr char kMagic[] = "KC";
// The type matters as well as the value, since the size goes into the file as two bytes. Loading
// accepts shorter records, but none that are longer.
constexpr uint16_t kRecordSize = 280;
constexpr uint32_t kCheckResultBits = 0x70000;  // of chk_ctrl: written back by the word checks

// The fields that a record holds in another form than the zone.
struct StoredForms {
  RECT rect = {};
  uint32_t chk_ctrl = 0;
  // A record too short to hold this count stands for a zone of one rectangle, with no array after
  // it.
  uint16_t rect_count = 1;
  uint8_t binary = 0;
};

// Calls `field` with the offset of each value in the record; every other byte is 0.
template <class Zone, class Visitor>
void VisitRecord(Zone& zone, StoredForms& stored, Visitor field) {
  // Writing and reading both go through this list, so the offsets cannot drift apart. A new field
  // must not overlap its neighbours (the rectangle fills bytes 8 to 23, and the type starts at 24)
  // and must end within kRecordSize, as WriteZone copies without a check.
  field(8, stored.rect);
  field(24, zone.type);
  field(28, zone.userdata);
  field(32, stored.chk_ctrl);
  field(36, zone.fm);
  field(40, zone.rm);
  field(44, zone.filter);
  field(56, zone.chk_sect);
  field(80, stored.rect_count);
  field(136, zone.charSetMask);
  field(140, zone.clr);
  field(144, zone.zorder);
  field(148, zone.langs);
  field(156, zone.params);
  field(184, zone.u_zone_ind);
  field(188, zone.zoneid);
  field(192, zone.zflags);
  field(194, zone.pdfsect);
  field(195, zone.reserved);
  field(216, zone.refAnchorMode);
  field(220, zone.refAnchors);
  field(264, zone.FTEZoneState);
  field(268, zone.seq);
  field(271, stored.binary);
  field(272, zone.barTypes);
}

void WriteZone(ByteWriter& out, const CZone& zone, SIZE resolution) {
  // At 300 dpi, x = 150 is stored as 150 * 1200 / 300 = 600; loaded into a page of 200 dpi, it
  // becomes 600 * 200 / 1200 = 100.
  StoredForms stored = {ToFileUnits(zone.rect, resolution), zone.chk_ctrl & ~kCheckResultBits,
                        static_cast<uint16_t>(zone.RectCount()), zone.binary};
  std::array<uint8_t, kRecordSize> record = {};
  VisitRecord(zone, stored,
              [&](size_t offset, const auto& field) { std::memcpy(&record[offset], &field, sizeof field); });
  out.WriteBytes(record);
  // A single rectangle is not repeated after the record: ReadZone expects an array only for a
  // count above 1.
  if (zone.RectCount() == 1) return;
  for (const RECT& rect : zone.Rects()) out.Write(ToFileUnits(rect, resolution));
}

bool ReadZone(BinaryZoneFile& file, CZone& zone) {
  const ZoneRecord record = file.NextRecord();
  StoredForms stored;
  VisitRecord(zone, stored, [&](size_t offset, auto& field) { record.Read(offset, field); });
  zone.rect = file.ToPixels(stored.rect);
  zone.chk_ctrl = stored.chk_ctrl;
  zone.binary = stored.binary != 0;
  if (zone.type < 0 || zone.type >= ZT_SIZE) zone.type = ZT_FLOW;
  if (stored.rect_count > 1) {
    std::vector<RECT> rects = file.Reader().ReadArray<RECT>(stored.rect_count);
    for (RECT& rect : rects) rect = file.ToPixels(rect);
    // Saved before AssignRects, so that the final bound covers both: if the stated one ends at x =
    // 100 and a rectangle at 120, the zone ends at 120.
    const RECT stated_bound = zone.rect;
    zone.AssignRects(rects);
    zone.rect = BoundingBox(zone.rect, stated_bound);
  }
  return file.Reader().Ok();
}

}  // namespace

RECERR UserZoneLoadKC(BinaryZoneFile& file) {
  if (file.RecordSize() == 0 || file.RecordSize() > kRecordSize) return file.Damaged();
  for (int i = 0; i < file.RecordCount(); ++i) {
    CZone zone;
    if (!ReadZone(file, zone)) return file.Damaged();
    file.Page().InsertUserZone(i, zone);
  }
  return file.FinishWithTables();
}

RECERR UserZoneSaveZonesI(CPage& page, const std::string& path, std::optional<uint32_t> only_userdata) {
  SIZE resolution;
  RETURN_IF_FAILED(GetImgDPI(page, II_OCR, resolution));
  std::vector<const CZone*> zones;
  for (const auto& zone : page.UserZones()) {
    if (zone && (!only_userdata || zone->userdata == *only_userdata)) zones.push_back(zone.get());
  }
  // The resolution is a divisor in ToFileUnits, and the number of zones must fit the signed 16-bit
  // count, so both are checked before anything is written.
  if (resolution.cx <= 0 || resolution.cy <= 0 || zones.size() > INT16_MAX) return SetError(API_PARAMETER_ERR);
  // A filter that matches no zone still stores a file, without content, and then reports the
  // error. With no filter, a page without zones gets a regular file whose count is 0.
  if (only_userdata && zones.empty()) {
    RETURN_IF_FAILED(StoreZoneFile(path, [](File&) -> RECERR { return REC_OK; }));
    return SetError(ZONE_NOTFOUND_ERR);
  }

  ByteWriter out;
  // The span includes the zero that ends the literal, so three bytes go out ahead of the record
  // size.
  out.WriteBytes(BytesOf(std::span(kMagic)));
  out.Write(kRecordSize);
  out.Write(static_cast<int16_t>(zones.size()));
  for (const CZone* zone : zones) WriteZone(out, *zone, resolution);
  return StoreZoneFile(path, [&](File& file) -> RECERR {
    RETURN_IF_FAILED(file.Write(out.Data()));
    // The flag is needed because the value alone cannot tell a filter for userdata 0 from no
    // filter.
    return page.SaveTableInfo(file, only_userdata.has_value(), only_userdata.value_or(0));
  });
}

}  // namespace velmora
