// The Unicode coverage that a font's OS/2 table claims (ulUnicodeRange1 to 4). Bit numbers count from the least
// significant bit of the first word.
#pragma once

#include <array>
#include <cstdint>

#include "font/sfnt/serializable.h"

namespace velmora::font {

enum class UnicodeRangeBit : uint32_t {
  kHiragana = 49,
  kKatakana = 50,
  kCjkUnifiedIdeographs = 59,
};

class UnicodeRanges : public ISerializable {
 public:
  UnicodeRanges() = default;

  void init(const unsigned int* words) { init(words[0], words[1], words[2], words[3]); }
  void init(unsigned int range1, unsigned int range2, unsigned int range3, unsigned int range4) {
    words_ = {range1, range2, range3, range4};
  }
  unsigned int getRange(unsigned long index) const { return index < words_.size() ? words_[index] : 0; }

  bool hasHiragana() const { return Has(UnicodeRangeBit::kHiragana); }
  bool hasKatakana() const { return Has(UnicodeRangeBit::kKatakana); }
  bool hasKanji() const { return Has(UnicodeRangeBit::kCjkUnifiedIdeographs); }

  // Only the first two words take part: fonts differ in the others too freely to tell them apart by it.
  bool operator==(const UnicodeRanges& other) const {
    return words_[0] == other.words_[0] && words_[1] == other.words_[1];
  }
  bool operator!=(const UnicodeRanges& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  bool Has(UnicodeRangeBit bit) const {
    const auto number = static_cast<uint32_t>(bit);
    return (words_[number / 32] >> (number % 32)) & 1;
  }

  std::array<uint32_t, 4> words_{};
};

}  // namespace velmora::font
