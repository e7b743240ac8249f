// The binary zone files: what their readers share, and the readers. Each appends to the page's user zones.
#pragma once

#include <string>

#include "support/bytes.h"
#include "support/error.h"

namespace velmora {

class CPage;

// Multiplies by `to` / `from`, truncating. Coordinates count as unsigned, so a negative one lands far outside any
// image.
inline RECT RescaleStoredRect(const RECT& rect, SIZE from, SIZE to) {
  const auto scale = [](int value, int divisor, int factor) {
    return static_cast<int>(std::min<int64_t>(int64_t{static_cast<uint32_t>(value)} * factor / divisor, INT32_MAX));
  };
  return {scale(rect.left, from.cx, to.cx), scale(rect.top, from.cy, to.cy), scale(rect.right, from.cx, to.cx),
          scale(rect.bottom, from.cy, to.cy)};
}

inline constexpr SIZE kZoneFileResolution = {1200, 1200};
inline RECT ToFileUnits(const RECT& rect, SIZE resolution) {
  return RescaleStoredRect(rect, resolution, kZoneFileResolution);
}
inline RECT FromFileUnits(const RECT& rect, SIZE resolution) {
  return RescaleStoredRect(rect, kZoneFileResolution, resolution);
}

// One record. A field that lies beyond the end of a short one keeps its value.
class ZoneRecord {
 public:
  explicit ZoneRecord(ByteSpan bytes) : bytes_(bytes) {}

  template <class Field>
  void Read(size_t offset, Field& field) const {
    if (offset + sizeof field <= bytes_.size()) std::memcpy(&field, bytes_.data() + offset, sizeof field);
  }
  template <class Field>
  Field At(size_t offset) const {
    Field field{};
    Read(offset, field);
    return field;
  }

 private:
  ByteSpan bytes_;
};

// A file that is being loaded into a page, past its two letters and their zero.
class BinaryZoneFile {
 public:
  BinaryZoneFile(CPage& page, ByteSpan rest, std::string path);

  CPage& Page() const { return page_; }
  ByteReader& Reader() { return reader_; }
  size_t RecordSize() const { return record_size_; }
  int RecordCount() const { return record_count_; }
  ZoneRecord NextRecord() { return ZoneRecord(reader_.Take(record_size_)); }

  RECT ToPixels(const RECT& stored) const { return FromFileUnits(stored, resolution_); }
  // Inverted rectangles are in no image.
  bool IsInImage(const RECT& rect) const;

  // Drops the zones read so far.
  RECERR Damaged(SourcePlace place = SourcePlace::Here()) const;
  // Reads the table section, and only then, as that counts the records, deletes the zones outside the image.
  RECERR FinishWithTables();

 private:
  CPage& page_;
  ByteReader reader_;
  std::string path_;
  size_t record_size_;
  int record_count_;
  SIZE resolution_ = {};
  SIZE image_size_ = {};
};

RECERR UserZoneLoadKC(BinaryZoneFile& file);
RECERR UserZoneLoadRT(BinaryZoneFile& file);
RECERR UserZoneLoadRC(BinaryZoneFile& file);
RECERR UserZoneLoadWZ(BinaryZoneFile& file);
RECERR UserZoneLoadRZ(BinaryZoneFile& file);

// False, with the page unchanged, when `content` is no region file. Otherwise it replaces all zones of the page.
bool UserZoneLoadRgn(CPage& page, ByteSpan content);

}  // namespace velmora
