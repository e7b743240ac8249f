// The region file: a bare list of rectangles and their kinds, for diagnostics and the test tools.
#include <algorithm>

#include "page/page.h"
#include "page/zonefile/binary_zones.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone_lists.h"

namespace velmora {
namespace {

// Loads a list of rectangles as user zones and saves the OCR zones in the same form: a 32-bit
// count, then raw 24-byte entries. Loading checks the count against the cap and the bytes present
// before it frees the old zones, so a refused file changes nothing here. Saving gathers all
// entries in memory first, so a zone that cannot be read leaves the target file alone.
constexpr uint32_t kMostRegions = 8192;

struct RegionEntry {
  RECT rect;
  uint32_t kind;
  uint32_t unused;
};
static_assert(sizeof(RegionEntry) == 24);

// Indexed by kind.
constexpr std::array kRegionTypes = {ZT_FLOW, ZT_VERTTEXT, ZT_TABLE, ZT_GRAPHIC};

// Types without an entry fall back to 0, flow. Ignored zones are saved as 3 and so load again as
// graphics.
uint32_t KindOf(ZONETYPE type) {
  const auto found = std::ranges::find(kRegionTypes, type == ZT_IGNORE ? ZT_GRAPHIC : type);
  return found == kRegionTypes.end() ? 0 : static_cast<uint32_t>(found - kRegionTypes.begin());
}

}  // namespace

bool UserZoneLoadRgn(CPage& page, ByteSpan content) {
  ByteReader reader(content);
  const auto count = reader.Read<uint32_t>();
  if (!reader.Ok() || count > kMostRegions || !reader.Holds(count, sizeof(RegionEntry))) return false;
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  for (const RegionEntry& entry : reader.ReadArray<RegionEntry>(count)) {
    // Only the low 16 bits choose the type, while userdata keeps all 32: 0x10002 loads as a table
    // with user data 0x10002.
    const auto kind = static_cast<uint16_t>(entry.kind);
    ZONE zone = {};
    zone.rect = entry.rect;
    zone.type = kind < kRegionTypes.size() ? kRegionTypes[kind] : ZT_FLOW;
    zone.userdata = entry.kind;
    // A region that the image cannot hold is passed over.
    UserZoneInsertRecord(page, II_CURRENT, zone, page.UserZoneCount());
  }
  return true;
}

bool OCRZoneSaveRgn(CPage& page, const std::string& path, bool black_and_white) {
  ByteWriter out;
  out.Write(static_cast<uint32_t>(page.OCRZoneCount()));
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    ZONE zone;
    if (Failed(OCRZoneGetInfo(page, black_and_white ? II_BW : II_CURRENT, &zone, i))) return false;
    out.Write(RegionEntry{zone.rect, KindOf(zone.type), 0});
  }
  return StoreZoneFile(path, [&](File& file) { return file.Write(out.Data()); }) == REC_OK;
}

}  // namespace velmora
