/*
 * Finds one font in a seekable stream and loads its table directory. The flow is a chain in which
 * each step leaves the stream where the next begins: the collection header gives a font count, the
 * count and an index select an offset, and the directory at that offset fills tables_. A count of
 * 0 stands for a plain font, whose directory starts at byte 0. Bad input is reported by returning
 * false.
 */
#include "font/sfnt/offset_table.h"

#include <algorithm>
#include <array>

#include "support/bytes.h"
#include "support/log.h"

namespace velmora::font {
namespace {

constexpr std::string_view kCollectionTag = "ttcf";
constexpr size_t kHeaderSize = 12;
constexpr size_t kTableRecordSize = 16;
// The members' 4-byte offsets follow the 12-byte collection header, so member 2 has its offset at
// 12 + 4 * 2 = 20.
constexpr size_t kFirstMemberOffset = 12;
constexpr uint32_t kMostCollectionMembers = 100;
constexpr uint16_t kMostTables = 100;

template <size_t N>
bool ReadBytes(std::istream& in, std::array<uint8_t, N>& bytes) {
  // A short read sets failbit, so a truncated header or record counts as a failure.
  in.read(reinterpret_cast<char*>(bytes.data()), N);
  return !in.fail() && !in.bad();
}

ByteReader BigEndian(ByteSpan bytes) { return ByteReader(bytes, std::endian::big); }

}  // namespace

bool OffsetTable::readCollectionHeader(std::istream& font) {
  font.seekg(0);
  std::array<uint8_t, kHeaderSize> header{};
  if (!ReadBytes(font, header)) return false;
  if (std::string_view(reinterpret_cast<const char*>(header.data()), 4) == kCollectionTag) {
    ByteReader reader = BigEndian(header);
    // Steps over the tag and the four bytes after it to the count at bytes 8 to 11.
    reader.Skip(8);
    fontCount_ = reader.Read<uint32_t>();
  } else {
    fontCount_ = 0;
    font.seekg(0);
  }
  return !font.fail();
}

// Takes the index as already checked; the overload below compares it with the count first.
bool OffsetTable::getFontOffset(std::istream& font, int32_t fontIndex, uint32_t& offset) {
  font.seekg(static_cast<std::streamoff>(kFirstMemberOffset + 4 * static_cast<uint64_t>(fontIndex)));
  std::array<uint8_t, 4> bytes{};
  if (font.fail() || !ReadBytes(font, bytes)) return false;
  offset = BigEndian(bytes).Read<uint32_t>();
  return true;
}

bool OffsetTable::getFontOffset(std::istream& font, uint32_t fontCount, int32_t fontIndex, uint32_t& offset) {
  if (fontCount > kMostCollectionMembers || fontIndex < 0 || static_cast<uint32_t>(fontIndex) >= fontCount)
    return false;
  return getFontOffset(font, fontIndex, offset);
}

bool OffsetTable::seekToFont(std::istream& font, uint32_t fontCount, int32_t fontIndex) {
  // read() passes a negative index on only for a plain font, which starts at byte 0.
  if (fontIndex < 0) {
    font.seekg(0);
    return !font.fail();
  }
  uint32_t offset = 0;
  if (!getFontOffset(font, fontCount, fontIndex, offset)) return false;
  // Seeking past the end of a file need not fail here; the next read then does.
  font.seekg(offset);
  return !font.fail();
}

// Consumes the whole 12-byte header, though only bytes 4 and 5 are used, so that the stream stands
// at the first table record.
bool OffsetTable::readTableCount(std::istream& font, uint16_t& count) {
  std::array<uint8_t, kHeaderSize> header{};
  if (!ReadBytes(font, header)) return false;
  ByteReader reader = BigEndian(header);
  reader.Skip(4);
  count = reader.Read<uint16_t>();
  return count >= 1 && count <= kMostTables;
}

bool OffsetTable::read(std::istream& font, int32_t fontIndex) {
  tables_.clear();
  if (!readCollectionHeader(font)) return false;
  // A collection asked for no particular member gives its first.
  const int32_t index = fontIndex < 0 && fontCount_ != 0 ? 0 : fontIndex;
  if (!seekToFont(font, fontCount_, index)) return false;
  uint16_t count = 0;
  if (!readTableCount(font, count)) return false;

  const bool tracing = LogEnabled();
  std::string line = "|  Add tag:";
  for (uint16_t i = 0; i < count; ++i) {
    std::array<uint8_t, kTableRecordSize> record{};
    if (!ReadBytes(font, record)) {
      if (tracing) Trace(LogModule::kFont, "%s !!FAILED", line);
      return false;
    }
    ByteReader reader = BigEndian(record);
    const ByteSpan tag = reader.Take(4);
    reader.Skip(4);  // the checksum, which nothing verifies
    // Added only after all 16 bytes have arrived, so the list holds no half-read record. Records
    // read before a failure stay in it.
    TableRecord& table = tables_.emplace_back();
    table.tag.assign(tag.begin(), tag.end());
    table.offset = reader.Read<uint32_t>();
    table.length = reader.Read<uint32_t>();
    if (tracing) line += " " + table.tag;
  }
  if (tracing) Trace(LogModule::kFont, "%s", line);
  return true;
}

// The first record with the tag wins; a missing one gives an empty tag, offset 0 and length 0.
TableRecord OffsetTable::findTable(const std::string& tag) const {
  const auto table = std::ranges::find_if(tables_, [&](const TableRecord& record) { return record.tag == tag; });
  return table == tables_.end() ? TableRecord() : *table;
}

}  // namespace velmora::font
