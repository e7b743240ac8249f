/*
 * Turns what a font says about its Latin style into three-state flags, derives two summaries from
 * them, and stores them. init fills the flags from one pair of masks, except printed, which
 * follows the PANOSE family kind alone. getStyle and getPitchAndFamilyForTovra combine the flags
 * with the pitch-and-family byte, so both need init or deserialize to have run first. serialize
 * and deserialize must walk the flags in the same order, because the stream carries no labels.
 */
#include "font/sfnt/western_style_flags.h"

#include "font/sfnt/style_properties.h"

namespace velmora::font {
namespace {

// The six flags share one u16 in the stream, two bits each, in this order from the lowest bits.
constexpr unsigned kFlagBits = 2;
// Wide enough for the three states 0 to 2.
constexpr unsigned kFlagMask = 3;

StyleFlag FlagOf(unsigned property, unsigned yes, unsigned knownNo) {
  return WesternStyleFlags::createFlag((yes & property) != 0, (knownNo & property) != 0);
}

}  // namespace

// A yes outranks a known no; with neither, the flag is unknown rather than no.
StyleFlag WesternStyleFlags::createFlag(bool yes, bool knownNo) {
  return yes ? StyleFlag::kYes : knownNo ? StyleFlag::kNo : StyleFlag::kUnknown;
}

bool WesternStyleFlags::init(unsigned short fsSelection, const Panose& panose, const std::string& postScriptName) {
  unsigned short knownAbsent = 0;
  const unsigned properties =
      calculateWesternProperties(postScriptName, panose, fsSelection, pitchAndFamily_, knownAbsent);
  serif_ = FlagOf(kWesternSerif, properties, knownAbsent);
  condensed_ = FlagOf(kWesternCondensed, properties, knownAbsent);
  italic_ = FlagOf(kWesternItalic, properties, knownAbsent);
  bold_ = FlagOf(kWesternBold, properties, knownAbsent);
  symbol_ = FlagOf(kWesternSymbol, properties, knownAbsent);
  // Hand-written faces get a definite no, which is what isScript reports; kinds other than these
  // two, such as decorative or symbol faces, stay unknown.
  switch (static_cast<PanoseFamilyKind>(panose.getFamilyKind())) {
    case PanoseFamilyKind::kLatinText: printed_ = StyleFlag::kYes; break;
    case PanoseFamilyKind::kLatinHandWritten: printed_ = StyleFlag::kNo; break;
    default: printed_ = StyleFlag::kUnknown; break;
  }
  return true;
}

// No and unknown both leave a bit clear, so the word cannot tell them apart. A bold italic font of
// fixed pitch and no other property gives 0x04 + 0x02 + 0x20 = 0x26.
unsigned int WesternStyleFlags::getStyle() const {
  unsigned style = 0;
  if (isSerif()) style |= kWesternSerif;
  if (isItalic()) style |= kWesternItalic;
  if (isBold()) style |= kWesternBold;
  // Taken from the family nibble, not from printed_, so this bit and isScript can disagree.
  if (Family() == kFamilyScript) style |= kWesternScriptFamily;
  if (isCondensed()) style |= kWesternCondensed;
  if ((pitchAndFamily_ & kPitchMask) == kPitchFixed) style |= kWesternFixedPitch;
  if (isSymbol()) style |= kWesternSymbol;
  return style;
}

unsigned char WesternStyleFlags::getPitchAndFamilyForTovra() const {
  const unsigned nibble = pitchAndFamily_ & kPitchMask;
  // A pitch nibble other than 1 or 2 becomes unknown; a 3, for example, gives 0.
  const unsigned pitch = nibble == kPitchFixed || nibble == kPitchVariable ? nibble : unsigned{kPitchUnknown};
  if (isUnknownFamily() || Family() == kFamilyScript || Family() == kFamilyDecorative)
    return static_cast<unsigned char>(Family() | pitch);
  // Roman, swiss and modern are all replaced here: 0x32 gives 0x22 when serif is a known no, 0x12
  // when it is yes, and 0x02 when it is unknown.
  unsigned family = kFamilyUnknown;
  if (serif_ == StyleFlag::kNo) family = kFamilySwiss;
  if (serif_ == StyleFlag::kYes) family = kFamilyRoman;
  return static_cast<unsigned char>(family | pitch);
}

bool WesternStyleFlags::operator==(const WesternStyleFlags& other) const {
  return pitchAndFamily_ == other.pitchAndFamily_ && serif_ == other.serif_ && condensed_ == other.condensed_ &&
         italic_ == other.italic_ && bold_ == other.bold_ && symbol_ == other.symbol_ && printed_ == other.printed_;
}

void WesternStyleFlags::serialize(std::ostream& out) const {
  // Serif yes, bold yes, printed unknown and the rest no give 1 + (1 << 6) + (2 << 10) = 0x841.
  uint16_t packed = 0;
  unsigned position = 0;
  for (const StyleFlag flag : {serif_, condensed_, italic_, bold_, symbol_, printed_}) {
    packed |= static_cast<uint16_t>((static_cast<unsigned>(flag) & kFlagMask) << position);
    position += kFlagBits;
  }
  WriteValue(out, pitchAndFamily_);
  WriteValue(out, packed);
}

void WesternStyleFlags::deserialize(std::istream& in) {
  pitchAndFamily_ = ReadValue<uint8_t>(in);
  const auto packed = ReadValue<uint16_t>(in);
  unsigned position = 0;
  // The same order as in serialize; changing only one of the lists would swap flags without any
  // error.
  for (StyleFlag* flag : {&serif_, &condensed_, &italic_, &bold_, &symbol_, &printed_}) {
    *flag = static_cast<StyleFlag>((packed >> position) & kFlagMask);
    position += kFlagBits;
  }
}

}  // namespace velmora::font
