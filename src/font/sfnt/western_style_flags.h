// What is known of a Latin font's style: three-state flags (no, yes, unknown) for serif, condensed, italic, bold,
// symbol and printed, and a Windows-style pitch-and-family byte.
#pragma once

#include <cstdint>
#include <string>

#include "font/sfnt/panose.h"
#include "font/sfnt/serializable.h"

namespace velmora::font {

// The Western property word.
enum WesternProperty : uint32_t {
  kWesternSerif = 0x01,
  kWesternItalic = 0x02,
  kWesternBold = 0x04,
  // Set by getStyle from the family nibble of the byte below, while the serif, italic, bold,
  // condensed and symbol bits come from the flags.
  kWesternScriptFamily = 0x08,
  kWesternCondensed = 0x10,
  kWesternFixedPitch = 0x20,
  kWesternSymbol = 0x40,
};

// The two nibbles of the pitch-and-family byte.
enum PitchAndFamily : uint8_t {
  kPitchUnknown = 0x00,
  kPitchFixed = 0x01,
  kPitchVariable = 0x02,
  // The pitch is a number, not a set of bits, so it is masked and then compared whole: a nibble of
  // 3 is neither fixed nor variable.
  kPitchMask = 0x0F,
  kFamilyUnknown = 0x00,
  kFamilyRoman = 0x10,
  kFamilySwiss = 0x20,
  kFamilyModern = 0x30,
  kFamilyScript = 0x40,
  kFamilyDecorative = 0x50,
  kFamilyMask = 0xF0,
};

// These numbers go into the cache record in two bits each, so they must stay below 4, and
// renumbering them changes the meaning of records already written.
enum class StyleFlag : uint32_t { kNo = 0, kYes = 1, kUnknown = 2 };

// The flags and the byte are separate sources that need not agree. A default object holds no in
// each flag, not unknown, so before init or deserialize it reports itself as sans serif and not
// bold.
class WesternStyleFlags : public ISerializable {
 public:
  WesternStyleFlags() = default;

  static StyleFlag createFlag(bool yes, bool knownNo);

  // Returns true in every case.
  bool init(unsigned short fsSelection, const Panose& panose, const std::string& postScriptName);

  // The Western property word.
  unsigned int getStyle() const;

  // For an unknown flag both this query and its opposite are false, so !isSerif() does not mean
  // isSansSerif(); the other pairs work alike.
  bool isSerif() const { return serif_ == StyleFlag::kYes; }
  bool isCondensed() const { return condensed_ == StyleFlag::kYes; }
  bool isItalic() const { return italic_ == StyleFlag::kYes; }
  bool isBold() const { return bold_ == StyleFlag::kYes; }
  bool isSymbol() const { return symbol_ == StyleFlag::kYes; }
  bool isPrinted() const { return printed_ == StyleFlag::kYes; }
  bool isSansSerif() const { return serif_ == StyleFlag::kNo; }
  bool isNotCondensed() const { return condensed_ == StyleFlag::kNo; }
  bool isNotItalic() const { return italic_ == StyleFlag::kNo; }
  bool isNotBold() const { return bold_ == StyleFlag::kNo; }
  bool isNotSymbol() const { return symbol_ == StyleFlag::kNo; }
  // Reads the printed flag; isScriptFamily reads the byte instead.
  bool isScript() const { return printed_ == StyleFlag::kNo; }

  unsigned char getPitchAndFamily() const { return pitchAndFamily_; }
  bool isFixedPitch() const { return (pitchAndFamily_ & kPitchMask) == kPitchFixed; }
  bool isVariablePitch() const { return (pitchAndFamily_ & kPitchMask) == kPitchVariable; }
  // Below 16 the high nibble is zero, whatever the pitch: 0x02 is of unknown family, 0x12 is
  // roman.
  bool isUnknownFamily() const { return pitchAndFamily_ < 16; }
  bool isRomanFamily() const { return Family() == kFamilyRoman; }
  bool isSwissFamily() const { return Family() == kFamilySwiss; }
  bool isModernFamily() const { return Family() == kFamilyModern; }
  bool isScriptFamily() const { return Family() == kFamilyScript; }
  bool isDecorativeFamily() const { return Family() == kFamilyDecorative; }
  // The byte with the family taken from the serif flag, except for unknown, script and decorative families.
  unsigned char getPitchAndFamilyForTovra() const;

  // Compares states exactly, so unknown differs from no.
  bool operator==(const WesternStyleFlags& other) const;
  bool operator!=(const WesternStyleFlags& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  // The nibble stays in its high position, so it compares directly with the kFamily values.
  unsigned Family() const { return pitchAndFamily_ & kFamilyMask; }

  uint8_t pitchAndFamily_ = 0;
  StyleFlag serif_ = StyleFlag::kNo;
  StyleFlag condensed_ = StyleFlag::kNo;
  StyleFlag italic_ = StyleFlag::kNo;
  StyleFlag bold_ = StyleFlag::kNo;
  StyleFlag symbol_ = StyleFlag::kNo;
  StyleFlag printed_ = StyleFlag::kNo;
};

}  // namespace velmora::font
