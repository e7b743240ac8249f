// Which code pages a font's OS/2 table claims (ulCodePageRange1 and 2). The queries read the first word only; the
// second is kept and stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font/sfnt/serializable.h"

namespace velmora::font {

// Bits of the first code-page word that the CJK queries read.
enum class CodePageBit : uint32_t {
  kJapanese = 17,            // 932
  kSimplifiedChinese = 18,   // 936
  kKoreanWansung = 19,       // 949
  kTraditionalChinese = 20,  // 950
  kKoreanJohab = 21,         // 1361
};

class CodePageRanges : public ISerializable {
 public:
  CodePageRanges() = default;
  CodePageRanges(uint32_t range1, uint32_t range2) : range1_(range1), range2_(range2) {}

  void init(const uint32_t* ranges) { init(ranges[0], ranges[1]); }
  void init(uint32_t range1, uint32_t range2) { range1_ = range1, range2_ = range2; }
  uint32_t getRange(size_t index) const { return index == 0 ? range1_ : index == 1 ? range2_ : 0; }

  bool hasJapaneseCodePage() const { return Has(CodePageBit::kJapanese); }
  bool hasSimplifiedChineseCodePage() const { return Has(CodePageBit::kSimplifiedChinese); }
  bool hasKoreanCodePage() const { return Has(CodePageBit::kKoreanWansung) || Has(CodePageBit::kKoreanJohab); }
  bool hasTraditionalChineseCodePage() const { return Has(CodePageBit::kTraditionalChinese); }
  bool hasCJKCodePages() const;
  bool hasAllCJKCodePages() const;

  bool operator==(const CodePageRanges& other) const { return range1_ == other.range1_ && range2_ == other.range2_; }
  bool operator!=(const CodePageRanges& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  bool Has(CodePageBit bit) const { return (range1_ >> static_cast<uint32_t>(bit)) & 1; }

  uint32_t range1_ = 0;
  uint32_t range2_ = 0;
};

}  // namespace velmora::font
