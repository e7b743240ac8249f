// The mappings of a multi-byte encoding, converted one character at a time. Filled once, then only read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Byte sequences are held in strings.
class CJKCodeSpaceTable {
 public:
  // A sequence belongs to a range when each of its bytes lies between those of `lowest` and `highest`. Ranges come
  // before mappings; a later one is ignored.
  void AddRange(std::string_view lowest, std::string_view highest);
  // Ignored for bytes outside the ranges. Among rivals the shorter stays, then the smaller.
  void AddMapping(std::string_view bytes, std::u16string_view units);
  // The sequences from `first` to `last`, counted within the bounds, decode to consecutive code points from the last
  // character of `units` on. They are never encoded.
  void AddLinearRange(std::string_view first, std::string_view last, std::string_view upper, std::string_view lower,
                      std::u16string_view units);
  // False when no range was declared.
  bool Finish();
  void Clear() { *this = CJKCodeSpaceTable(); }

  size_t MappingCount() const { return mapping_count_; }
  size_t MaxLength() const;

  // The bytes or units of the first character; 0 when it is in no range, or cannot be encoded.
  size_t CharLength(std::string_view bytes) const;
  size_t UnitCount(std::u16string_view units) const;

  // Convert the first character. False with `produced` 0 when it has no mapping, and with the size needed when the
  // output is too small.
  bool Decode(std::string_view bytes, size_t& consumed, std::span<char16_t> output, size_t& produced) const;
  bool Encode(std::u16string_view units, size_t& consumed, std::span<char> output, size_t& produced) const;

 private:
  static constexpr size_t kMaxDirectLength = 4;

  struct Range {
    bool Holds(std::string_view bytes) const;
    std::string lowest;
    std::string highest;
  };

  struct LinearRange {
    Range bounds;
    std::string first;
    std::string last;
    std::u16string prefix;
    char32_t base;
  };

  // From the sequences of one length to single units: a row for each beginning in use, as wide as the bounds.
  class DirectTable {
   public:
    void Widen(const Range& range);
    // For bytes within the bounds.
    void Add(std::string_view bytes, char16_t unit);
    char16_t Find(std::string_view bytes) const;

   private:
    uint32_t NewRow(size_t position);
    size_t Column(std::string_view bytes, size_t position) const;

    Range bounds_;
    std::vector<uint32_t> cells_;  // the start of the next row, or in a last row the unit; 0 for none
  };

  struct ShortCode {
    std::string_view Bytes() const { return {bytes.data(), length}; }
    std::array<char, kMaxDirectLength> bytes{};
    uint8_t length = 0;
    bool starts_sequence = false;  // the unit begins an entry of long_codes_
  };

  void AddForward(std::string_view bytes, std::u16string_view units);
  void AddReverse(std::string_view bytes, std::u16string_view units);
  ShortCode& ShortCodeFor(char16_t unit);
  std::u16string UnitsOfRareCode(std::string_view bytes) const;
  // The bytes of the longest encodable beginning of `units`, and its length.
  std::string_view FindCode(std::u16string_view units, size_t& length) const;

  std::vector<Range> ranges_;
  std::array<DirectTable, kMaxDirectLength> direct_;  // by length
  std::map<std::string, std::u16string, std::less<>> long_units_;
  std::vector<LinearRange> linear_ranges_;
  std::array<std::unique_ptr<std::array<ShortCode, 256>>, 256> short_codes_;  // by the unit's high and low byte
  std::map<std::u16string, std::string, std::less<>> long_codes_;
  size_t longest_units_ = 0;  // among the keys of long_codes_
  size_t terminator_length_ = 0;
  size_t mapping_count_ = 0;
};

// Takes the last character off a text that is not empty.
char32_t TakeLastCharacter(std::u16string& units);

}  // namespace velmora
