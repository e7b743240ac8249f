// One character map of a font: a cmap subtable (formats 0, 4, 6, 12, 13) turned into sorted lookup tables, with the
// Unicode values that the font's glyph names add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "font/sfnt/serializable.h"

namespace velmora::font {

inline constexpr uint32_t kNoGlyph = 0xFFFFFFFF;
inline constexpr uint16_t kNoIdentifier = 0xFFFF;

class TrueTypeEncoding : public ISerializable {
 public:
  TrueTypeEncoding();
  TrueTypeEncoding(const TrueTypeEncoding& other);
  TrueTypeEncoding(TrueTypeEncoding&& other) noexcept;
  TrueTypeEncoding& operator=(const TrueTypeEncoding& other);
  TrueTypeEncoding& operator=(TrueTypeEncoding&& other) noexcept;
  ~TrueTypeEncoding() override;
  void swap(TrueTypeEncoding& other) noexcept { impl_.swap(other.impl_); }

  // `size` is the number of bytes from the start of the subtable to the end of the cmap. True when the subtable was
  // taken; pairs parsed before a failure stay.
  bool setCmapSubtable(uint16_t platformID, uint16_t encodingID, const char* data, size_t size);
  // Adds the Unicode values of the post table's glyph names.
  bool addPostTable(const char* data, size_t size);
  // Sorts the tables; the lookups by key need it.
  void init();
  void set2ByteIdentityEncoding();

  uint16_t getPlatformID() const;
  uint16_t getEncodingID() const;
  uint32_t getGlyphIndex(uint32_t code) const;
  uint32_t getUnicode(uint32_t code) const;
  uint32_t getGlyphIndexByUnicode(uint32_t unicode) const;
  uint32_t getUnicodeByGlyphIndex(uint32_t glyph) const;
  // The codes that the subtable maps.
  size_t getCountOfCodes() const;
  size_t getCountOfBMPUnicodes() const;
  size_t getCountOfHighUnicodes() const;
  // Where the codes of a Windows Symbol map lie: 0xF0, 0xF1, 0xF2 (their high byte), 0 (single bytes) or 0xFF.
  uint32_t getSymbolicEncodingHighByte() const;

  bool operator==(const TrueTypeEncoding& other) const;
  bool operator!=(const TrueTypeEncoding& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::font
