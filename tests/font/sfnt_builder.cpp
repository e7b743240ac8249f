/*
 * Assembles table contents and whole collections as byte strings, writing the numbers through
 * BigEndian. The table functions return bare contents without padding, which BuildFont places
 * behind a directory; finished fonts can then go into BuildCollection. Nothing is shared between
 * calls.
 */
#include "tests/font/sfnt_builder.h"

namespace velmora::test {

std::string BuildCollection(const std::vector<std::string>& fonts) {
  BigEndian header;
  header.Text("ttcf").U32(0x00010000).U32(static_cast<uint32_t>(fonts.size()));
  // Members start behind the 12-byte header and one 4-byte offset per font: two fonts of 100 bytes
  // land at 20 and 120.
  uint32_t offset = 12 + 4 * static_cast<uint32_t>(fonts.size());
  std::string members;
  for (const std::string& font : fonts) {
    header.U32(offset + static_cast<uint32_t>(members.size()));
    // Table offsets count from the start of the file: shift each member's.
    std::string shifted = font;
    const uint32_t base = offset + static_cast<uint32_t>(members.size());
    const size_t tables =
        font.size() < 12 ? 0 : static_cast<size_t>(static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]));
    // Only directory entries that lie wholly inside the font are changed, so a truncated font is
    // packed without reading past its end.
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
      // The offset field follows the tag and checksum, 8 bytes into the 16-byte entry. With a base
      // of 120, a table at 28 moves to 148.
      const size_t at = 12 + 16 * i + 8;
      uint32_t value = 0;
      for (int k = 0; k < 4; ++k) value = value << 8 | static_cast<uint8_t>(font[at + k]);
      value += base;
      for (int k = 0; k < 4; ++k) shifted[at + k] = static_cast<char>(value >> (24 - 8 * k));
    }
    members += shifted;
  }
  return header.Bytes() + members;
}

std::string HeadTable(uint16_t unitsPerEm, bool longLoca) {
  BigEndian head;
  // The 16 zeros fill the two 8-byte dates, which puts the box at byte 36 and the loca format at
  // byte 50.
  head.U32(0x00010000).U32(0).U32(0).U32(0x5F0F3CF5).U16(0).U16(unitsPerEm).Zeros(16);
  head.U16(static_cast<uint16_t>(-100)).U16(static_cast<uint16_t>(-200)).U16(900).U16(800);  // the box
  head.U16(0).U16(8).U16(2).U16(longLoca ? 1 : 0).U16(0);
  return head.Bytes();
}

std::string HheaTable(uint16_t advanceWidthMax, uint16_t numberOfHMetrics) {
  BigEndian hhea;
  // The 22 zeros bring the metrics count to byte 34, the last field of the 36-byte table.
  hhea.U32(0x00010000).U16(800).U16(static_cast<uint16_t>(-200)).U16(90).U16(advanceWidthMax).Zeros(22);
  hhea.U16(numberOfHMetrics);
  return hhea.Bytes();
}

std::string MaxpTable(uint16_t numGlyphs) {
  BigEndian maxp;
  // Version 0.5 of the table ends after the glyph count.
  maxp.U32(0x00005000).U16(numGlyphs);
  return maxp.Bytes();
}

std::string NameTable(const std::vector<NameEntry>& entries) {
  BigEndian records, strings;
  for (const NameEntry& entry : entries) {
    records.U16(entry.platform).U16(entry.encoding).U16(entry.language).U16(entry.nameId);
    // The offset counts from the start of the string area, so it must be taken before this entry's
    // bytes are appended.
    records.U16(static_cast<uint16_t>(entry.bytes.size())).U16(static_cast<uint16_t>(strings.Size()));
    strings.Text(entry.bytes);
  }
  BigEndian table;
  table.U16(0).U16(static_cast<uint16_t>(entries.size())).U16(static_cast<uint16_t>(6 + records.Size()));
  return table.Bytes() + records.Bytes() + strings.Bytes();
}

std::string Utf16(const std::string& ascii) {
  std::string bytes;
  // Right for ASCII only, as the high byte is fixed at zero: "AB" becomes 00 41 00 42.
  for (const char c : ascii) bytes += std::string(1, '\0') + c;
  return bytes;
}

}  // namespace velmora::test
