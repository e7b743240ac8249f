// The section in which binary zone files carry the grids of the user zones.
#include "core/api_call.h"
#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zonefile/binary_zones.h"
#include "page/zones/zone.h"
#include "support/file.h"

namespace velmora {
namespace {

// Saves and restores the cell grids of user zones as one section of a binary file. The section
// starts with its version; from 2 on a table count follows, and each table gives its zone number,
// cell count and cells. Version 3, which SaveTableInfo writes, adds border styles to the cells.
// LoadTableInfo first detaches the old grids, then ReadSection and ReadTable attach new ones one
// by one, so those attached before an error stay.
enum SectionVersion : uint16_t { kUncounted = 1, kCounted = 2, kWithStyles = 3 };

constexpr size_t kCellPadding = 2;

void WriteCell(ByteWriter& out, const CTableCell& cell, SIZE resolution) {
  out.Write(ToFileUnits(cell.rect, resolution));
  out.Write<uint16_t>(cell.IsSelected());
  out.WriteBytes(cell.borderWidth);
  out.WriteZeros(kCellPadding);
  for (const RLSTYLE style : cell.borderStyle) out.Write(static_cast<uint8_t>(style));
}

CTableCell ReadCell(ByteReader& in, uint16_t version, SIZE resolution) {
  CTableCell cell;
  cell.rect = FromFileUnits(in.Read<RECT>(), resolution);
  cell.flags = in.Read<uint16_t>();
  for (uint8_t& width : cell.borderWidth) width = in.Read<uint8_t>();
  in.Skip(kCellPadding);
  // Older sections have no style bytes, and reading them here would eat into the next cell. The
  // cell then keeps its initial styles.
  if (version >= kWithStyles) {
    for (RLSTYLE& style : cell.borderStyle) style = static_cast<RLSTYLE>(in.Read<uint8_t>());
  }
  return cell;
}

RECERR Refuse(const char* field) {
  ApiCall::Complain("%s is not valid - API_PARAMETER_ERR\n", field);
  return SetError(API_PARAMETER_ERR);
}

RECERR ReadTable(ByteReader& in, uint16_t version, SIZE resolution, CPage& page, int first_zone) {
  const int index = first_zone + in.Read<uint16_t>();
  if (!in.Ok()) return SetError(FILE_EOF_ERR);
  const CZone* zone = page.UserZone(index);
  if (!zone) return Refuse("xZone");

  std::vector<CTableCell> cells;
  RECT extent = {};
  // Stopping at the first failed read keeps a count such as 65535 in a truncated file from filling
  // the list with cells that are not there.
  for (int left = in.Read<uint16_t>(); left > 0 && in.Ok(); --left) {
    extent = BoundingBox(extent, cells.emplace_back(ReadCell(in, version, resolution)).rect);
  }
  if (!in.Ok()) return SetError(FILE_EOF_ERR);

  // Truncation can leave the cells a pixel off their zone's size, so they are tested by their own and then fitted.
  // An entry without cells is tested against the zone, which it cannot tile.
  const SIZE size = cells.empty() ? zone->Size() : SizeOf(extent);
  auto table = std::make_unique<CTable>(size, resolution, std::move(cells));
  RETURN_IF_FAILED(table->Sort());
  // The cells were sorted at their own extent: a grid 99 wide in a zone 100 wide is handled at 99
  // and only here brought to 100.
  table->Rescale(zone->Size());
  return page.AttachTable2UserZone(index, table.release()) ? REC_OK : LastError();
}

RECERR ReadSection(ByteReader& in, SIZE resolution, CPage& page, int first_zone) {
  const auto version = in.Read<uint16_t>();
  // No version left to read means a file without tables, which is valid.
  if (!in.Ok()) return REC_OK;
  if (version < kUncounted || version > kWithStyles) return Refuse("vv");
  // Without a count, tables run until fewer than two bytes are left, too few for another zone
  // number.
  if (version == kUncounted) {
    while (in.Holds(1, sizeof(uint16_t))) RETURN_IF_FAILED(ReadTable(in, version, resolution, page, first_zone));
    return REC_OK;
  }
  for (int left = in.Read<uint16_t>(); left > 0; --left)
    RETURN_IF_FAILED(ReadTable(in, version, resolution, page, first_zone));
  return in.Ok() ? REC_OK : SetError(FILE_EOF_ERR);
}

}  // namespace

RECERR CPage::SaveTableInfo(File& file, bool selective, unsigned userdata) const {
  const PageLock lock(*this);
  SIZE resolution;
  RETURN_IF_FAILED(GetImgDPI(*this, II_OCR, resolution));
  if (resolution.cx <= 0 || resolution.cy <= 0) return SetError(API_PARAMETER_ERR);

  ByteWriter out;
  out.Write(kWithStyles);
  const size_t count_position = out.Size();
  uint16_t count = 0;
  out.Write(count);
  // Counts the zones that are saved, not their places on the page: with user data 5, 7, 5 and a
  // selective save for 5, the third zone's grid gets number 1. Zones without a grid count too.
  uint16_t number = 0;
  for (const auto& zone : UserZones()) {
    if (!zone || (selective && zone->userdata != userdata)) continue;
    if (const CTable* table = zone->table.get()) {
      if (table->GetCellNumber() > UINT16_MAX) return SetError(API_PARAMETER_ERR);
      out.Write(number);
      out.Write(static_cast<uint16_t>(table->GetCellNumber()));
      for (const CTableCell& cell : table->Cells()) WriteCell(out, cell, resolution);
      ++count;
    }
    ++number;
  }
  out.Patch(count_position, count);
  return file.Write(out.Data());
}

RECERR CPage::LoadTableInfo(File& file, int first_zone) {
  const PageLock lock(*this);
  SIZE resolution;
  RETURN_IF_FAILED(GetImgDPI(*this, II_OCR, resolution));
  for (int i = std::max(first_zone, 0); i < UserZoneCount(); ++i) AttachTable2UserZone(i, nullptr);

  const uint64_t start = file.Tell();
  Bytes rest;
  RETURN_IF_FAILED(file.ReadBytes(file.Remaining(), &rest));
  ByteReader in(rest);
  const RECERR result = ReadSection(in, resolution, *this, first_zone);
  // The whole rest of the file was read above, so the position goes back to just behind the bytes
  // used, where the caller can read on.
  file.Seek(start + in.Position());
  return result;
}

}  // namespace velmora
