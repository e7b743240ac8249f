#include "karvo/glyphless_font.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmora::karvo {
namespace {

constexpr int kUnitsPerEm = 1000;
// The missing glyph and the layer's glyph; both draw nothing.
constexpr uint16_t kGlyphCount = 2;
constexpr uint32_t kTrueTypeVersion = 0x00010000, kTableVersion = 0x00010000, kPostVersion = 0x00030000;
constexpr uint32_t kHeadMagic = 0x5F0F3CF5, kChecksumTarget = 0xB1B0AFBA;
// head: the base line at y 0, the left side bearing at x 0, and instructions that may depend on the size.
constexpr uint16_t kHeadFlags = 0x000B;
constexpr uint16_t kSmallestReadableSize = 3, kStrongLeftToRight = 2, kShortOffsets = 0;
constexpr int16_t kUnderlinePosition = -100, kUnderlineThickness = 50;
constexpr uint16_t kTwilightZones = 2;
// Where the whole-font checksum adjustment lies in the head table.
constexpr size_t kAdjustmentOffset = 8;
// 2000-01-01 00:00, in seconds from 1904, the start of the font's clock.
constexpr uint32_t kFontTime = 3029529600;

class BigEndian {
 public:
  BigEndian& U16(uint32_t value) {
    bytes_.push_back(static_cast<char>(value >> 8)), bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  BigEndian& U32(uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
  BigEndian& Zeros(size_t count) {
    bytes_.append(count, '\0');
    return *this;
  }
  BigEndian& Tag(const char (&tag)[5]) {
    bytes_.append(tag, 4);
    return *this;
  }
  BigEndian& Bytes(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  std::string& Text() { return bytes_; }

 private:
  std::string bytes_;
};

uint32_t Checksum(const std::string& bytes) {
  uint32_t sum = 0;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) word = word << 8 | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0);
    sum += word;
  }
  return sum;
}

struct Table {
  char tag[5];
  std::string bytes;
};

std::string Head(int advance, int ascent, int descent) {
  BigEndian head;
  head.U32(kTableVersion).U32(kTableVersion).U32(0).U32(kHeadMagic).U16(kHeadFlags).U16(kUnitsPerEm);
  // Created and modified at a fixed time, so that the same document is written the same way; readers take a time
  // of nought for a damaged table.
  for (int i = 0; i < 2; ++i) head.U32(0).U32(kFontTime);
  head.U16(0)
      .U16(static_cast<uint16_t>(descent))
      .U16(static_cast<uint16_t>(advance))
      .U16(static_cast<uint16_t>(ascent));
  head.U16(0).U16(kSmallestReadableSize).U16(kStrongLeftToRight).U16(kShortOffsets).U16(0);
  return head.Text();
}

std::string HorizontalHeader(int advance, int ascent, int descent) {
  BigEndian hhea;
  hhea.U32(kTableVersion).U16(static_cast<uint16_t>(ascent)).U16(static_cast<uint16_t>(descent)).U16(0);
  hhea.U16(static_cast<uint16_t>(advance)).U16(0).U16(0).U16(0);  // widest, least left and right bearings, extent
  hhea.U16(1).U16(0).U16(0);                                      // an upright caret
  hhea.Zeros(8).U16(0).U16(kGlyphCount);
  return hhea.Text();
}

std::string MaximumProfile() {
  BigEndian maxp;
  maxp.U32(kTableVersion).U16(kGlyphCount).U16(0).U16(0).U16(0).U16(0).U16(kTwilightZones);
  maxp.Zeros(16);  // no twilight points, storage, functions, instructions or components
  return maxp.Text();
}

std::string HorizontalMetrics(int advance) {
  BigEndian hmtx;
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) hmtx.U16(static_cast<uint16_t>(advance)).U16(0);
  return hmtx.Text();
}

std::string Locations() {
  BigEndian loca;
  for (int glyph = 0; glyph <= kGlyphCount; ++glyph) loca.U16(0);
  return loca.Text();
}

std::string PostScript() {
  BigEndian post;
  post.U32(kPostVersion).U32(0).U16(static_cast<uint16_t>(kUnderlinePosition)).U16(kUnderlineThickness).U32(1);
  post.Zeros(16);
  return post.Text();
}

}  // namespace

std::string GlyphlessTrueType(int advance, int ascent, int descent) {
  // In the order of their tags, as the table directory lists them.
  std::vector<Table> tables = {
      {"glyf", {}},
      {"head", Head(advance, ascent, descent)},
      {"hhea", HorizontalHeader(advance, ascent, descent)},
      {"hmtx", HorizontalMetrics(advance)},
      {"loca", Locations()},
      {"maxp", MaximumProfile()},
      {"post", PostScript()},
  };
  const auto count = static_cast<uint16_t>(tables.size());
  uint16_t power = 1, exponent = 0;
  while (power * 2 <= count) power *= 2, ++exponent;
  BigEndian font;
  font.U32(kTrueTypeVersion).U16(count).U16(power * 16).U16(exponent).U16(count * 16 - power * 16);
  size_t offset = 12 + 16 * tables.size();
  for (Table& table : tables) {
    font.Tag(table.tag).U32(Checksum(table.bytes)).U32(static_cast<uint32_t>(offset));
    font.U32(static_cast<uint32_t>(table.bytes.size()));
    offset += (table.bytes.size() + 3) / 4 * 4;
  }
  size_t head_at = 0;
  for (const Table& table : tables) {
    if (std::string_view(table.tag) == "head") head_at = font.Text().size();
    font.Bytes(table.bytes).Zeros((4 - table.bytes.size() % 4) % 4);
  }
  std::string& bytes = font.Text();
  const uint32_t adjustment = kChecksumTarget - Checksum(bytes);
  for (int i = 0; i < 4; ++i) {
    bytes[head_at + kAdjustmentOffset + i] = static_cast<char>(adjustment >> (24 - 8 * i));
  }
  return bytes;
}

std::string LayerGlyphMap(unsigned last_code) {
  BigEndian map;
  map.U16(0);
  for (unsigned code = 1; code <= last_code; ++code) map.U16(kLayerGlyph);
  return map.Text();
}

}  // namespace velmora::karvo
