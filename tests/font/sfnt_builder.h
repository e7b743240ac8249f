// Small font files built in memory, table by table, for the cases that no installed font shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

// Big-endian bytes, as font tables hold them.
class BigEndian {
 public:
  BigEndian& U8(uint32_t value) { return Put(value, 1); }
  BigEndian& U16(uint32_t value) { return Put(value, 2); }
  BigEndian& U32(uint32_t value) { return Put(value, 4); }
  BigEndian& Text(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  BigEndian& Zeros(size_t count) {
    bytes_.append(count, '\0');
    return *this;
  }
  BigEndian& U16s(std::initializer_list<uint32_t> values) {
    for (const uint32_t value : values) U16(value);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  BigEndian& Put(uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(value >> shift));
    return *this;
  }
  std::string bytes_;
};

// An sfnt file of the given tables, in tag order, each at a 4-byte boundary.
inline std::string BuildFont(const std::map<std::string, std::string>& tables, uint32_t version = 0x00010000) {
  BigEndian file;
  file.U32(version).U16(static_cast<uint32_t>(tables.size())).U16(0).U16(0).U16(0);
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  std::string data;
  for (const auto& [tag, bytes] : tables) {
    file.Text(tag).U32(0).U32(offset + static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(bytes.size()));
    data += bytes;
    data.append((4 - data.size() % 4) % 4, '\0');
  }
  return file.Bytes() + data;
}

// A collection whose members are the given fonts, each shifted to its place.
std::string BuildCollection(const std::vector<std::string>& fonts);

// The tables a font cannot do without, with the given glyph count, metrics count and loca format.
std::string HeadTable(uint16_t unitsPerEm, bool longLoca);
std::string HheaTable(uint16_t advanceWidthMax, uint16_t numberOfHMetrics);
std::string MaxpTable(uint16_t numGlyphs);
// A name table of (platform, encoding, language, name ID, UTF-16 or byte text) records.
struct NameEntry {
  uint16_t platform, encoding, language, nameId;
  std::string bytes;
};
std::string NameTable(const std::vector<NameEntry>& entries);
std::string Utf16(const std::string& ascii);

}  // namespace velmora::test
