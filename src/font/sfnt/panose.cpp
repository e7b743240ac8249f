/*
 * Fills, streams and interprets the ten classification bytes. They are stored without judging
 * their values; meaning arises only when a test runs. Byte 0 then picks the family kind, and the
 * kind decides which byte is examined and against which range. Kinds that a test does not list
 * answer false, while weight is read from byte 2 for every kind.
 */
#include "font/sfnt/panose.h"

#include <algorithm>

namespace velmora::font {
namespace {

// PANOSE digits 0 (any) and 1 (no fit) say nothing; the readings start at 2.
constexpr unsigned kFirstReading = 2;
// Weights 2 to 6 are not bold, and 7 upwards is bold.
constexpr unsigned kHeaviestNotBoldWeight = 6;
// Also used for decorative faces, which share the text faces' values for byte 3.
constexpr unsigned kLatinTextMonospaced = 9;
constexpr unsigned kLatinTextLastProportional = 8;
// Also used for hand-written faces: there 3 is monospaced, while in a text face 3 is proportional.
constexpr unsigned kSymbolMonospaced = 3;
constexpr unsigned kSymbolProportional = 2;
constexpr unsigned kLatinTextLastUprightLetterform = 8;
constexpr unsigned kHandWrittenLastUprightForm = 5;
constexpr unsigned kLastSerifStyle = 10;

bool InRange(unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; }
// Style 14 is left out and also lies above kLastSerifStyle, so such a face is neither serif nor
// sans serif.
bool IsSansSerifStyle(unsigned value) { return value == 11 || value == 12 || value == 13 || value == 15; }

}  // namespace

Panose::Panose(const uint8_t (&bytes)[kSize]) { std::copy_n(bytes, kSize, bytes_.begin()); }

Panose::Panose(const std::vector<uint8_t>& bytes) { std::copy_n(bytes.begin(), kSize, bytes_.begin()); }

Panose::Panose(uint8_t familyKind, uint8_t byte1, uint8_t weight, uint8_t byte3, uint8_t byte4, uint8_t byte5,
               uint8_t byte6, uint8_t byte7, uint8_t byte8, uint8_t byte9)
    : bytes_{familyKind, byte1, weight, byte3, byte4, byte5, byte6, byte7, byte8, byte9} {}

// Reads ten bytes from the pointer without a length to check against, so the result is always
// true.
bool Panose::init(const uint8_t* ten) {
  std::copy_n(ten, kSize, bytes_.begin());
  return true;
}

bool Panose::init(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != kSize) return false;
  std::copy_n(bytes.begin(), kSize, bytes_.begin());
  return true;
}

void Panose::serialize(std::ostream& out) const {
  out.write(reinterpret_cast<const char*>(bytes_.data()), kSize);
  CheckWritten(out);
}

// Reads straight into bytes_, so when a short stream makes CheckRead throw, the bytes that did
// arrive have already replaced the old ones.
void Panose::deserialize(std::istream& in) {
  in.read(reinterpret_cast<char*>(bytes_.data()), kSize);
  CheckRead(in);
}

unsigned Panose::getLatinSymbolAspectRatioAndContrast() const {
  return Kind() == PanoseFamilyKind::kLatinSymbol ? bytes_[4] : 1;
}

bool Panose::isBold() const { return getWeight() > kHeaviestNotBoldWeight; }

bool Panose::isNotBold() const { return InRange(getWeight(), kFirstReading, kHeaviestNotBoldWeight); }

// The limit depends on the kind: a 6 in byte 7 is italic for a hand-written face but upright for a
// text face, where italic starts at 9.
bool Panose::isItalic() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return bytes_[7] > kLatinTextLastUprightLetterform;
    case PanoseFamilyKind::kLatinHandWritten: return bytes_[7] > kHandWrittenLastUprightForm;
    default: return false;
  }
}

bool Panose::isNotItalic() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return InRange(bytes_[7], kFirstReading, kLatinTextLastUprightLetterform);
    case PanoseFamilyKind::kLatinHandWritten: return InRange(bytes_[7], kFirstReading, kHandWrittenLastUprightForm);
    default: return false;
  }
}

bool Panose::isSerif() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return InRange(bytes_[1], kFirstReading, kLastSerifStyle);
    // Decorative faces keep their serif variant in byte 5; their byte 1 holds the class.
    case PanoseFamilyKind::kLatinDecorative: return InRange(bytes_[5], kFirstReading, kLastSerifStyle);
    default: return false;
  }
}

bool Panose::isSansSerif() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return IsSansSerifStyle(bytes_[1]);
    case PanoseFamilyKind::kLatinDecorative: return IsSansSerifStyle(bytes_[5]);
    default: return false;
  }
}

bool Panose::isMonospaced() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText:
    case PanoseFamilyKind::kLatinDecorative: return bytes_[3] == kLatinTextMonospaced;
    case PanoseFamilyKind::kLatinHandWritten:
    case PanoseFamilyKind::kLatinSymbol: return bytes_[3] == kSymbolMonospaced;
    default: return false;
  }
}

// Not the plain opposite of isMonospaced: a hand-written face with 4 in byte 3 fails both tests.
bool Panose::isProportional() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText:
    case PanoseFamilyKind::kLatinDecorative: return InRange(bytes_[3], kFirstReading, kLatinTextLastProportional);
    case PanoseFamilyKind::kLatinHandWritten:
    case PanoseFamilyKind::kLatinSymbol: return bytes_[3] == kSymbolProportional;
    default: return false;
  }
}

// Text faces take this from the same byte as the spacing, so a monospaced one, with 9 there, is
// neither condensed nor not condensed.
bool Panose::isCondensed() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return bytes_[3] == 6 || bytes_[3] == 8;
    case PanoseFamilyKind::kLatinHandWritten: return bytes_[4] == 2 || bytes_[4] == 3;
    case PanoseFamilyKind::kLatinDecorative: return InRange(bytes_[3], 2, 4);
    default: return false;
  }
}

bool Panose::isNotCondensed() const {
  switch (Kind()) {
    case PanoseFamilyKind::kLatinText: return InRange(bytes_[3], 2, 5) || bytes_[3] == 7;
    // No upper limit here: any value from 4 up counts as not condensed.
    case PanoseFamilyKind::kLatinHandWritten: return bytes_[4] > 3;
    case PanoseFamilyKind::kLatinDecorative: return InRange(bytes_[3], 5, 8);
    default: return false;
  }
}

}  // namespace velmora::font
