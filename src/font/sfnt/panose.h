// The ten-byte PANOSE classification of a font, with its readings per family kind and the property tests that the font
// selectors compare fonts by. Values 0 (any) and 1 (no fit) make both a test and its negative partner false, so that an
// unknown property stays apart from an absent one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "font/sfnt/serializable.h"

namespace velmora::font {

// The meaning of byte 0. A byte above 5 still converts to this type but equals no enumerator, so
// the kind switches send it to their default case.
enum class PanoseFamilyKind : uint8_t {
  kAny = 0,
  kNoFit = 1,
  kLatinText = 2,
  kLatinHandWritten = 3,
  kLatinDecorative = 4,
  kLatinSymbol = 5,
};

// A plain value of ten bytes that can be copied, compared and stored in the cache. Byte 0 decides
// how bytes 1 and 3 to 9 are to be read, so the getters come in one group per family kind, each
// giving a neutral value when the font is of another kind. The property tests hide those
// differences from callers.
class Panose : public ISerializable {
 public:
  static constexpr size_t kSize = 10;

  // Ten zeros: the family kind is any, and every property test returns false.
  Panose() = default;
  explicit Panose(const uint8_t (&bytes)[kSize]);
  // The first ten bytes; the caller passes at least ten.
  explicit Panose(const std::vector<uint8_t>& bytes);
  // The arguments go into the bytes in order. Only the family kind and the weight are named, since
  // the other bytes change meaning with the kind.
  Panose(uint8_t familyKind, uint8_t byte1, uint8_t weight, uint8_t byte3, uint8_t byte4, uint8_t byte5, uint8_t byte6,
         uint8_t byte7, uint8_t byte8, uint8_t byte9);

  // The pointer must lead to at least ten readable bytes.
  bool init(const uint8_t* ten);
  // False, and nothing changes, unless the vector holds exactly ten bytes.
  bool init(const std::vector<uint8_t>& bytes);

  // An index of 10 or more gives 0, which cannot be told from a stored 0.
  unsigned get(size_t index) const { return index < kSize ? bytes_[index] : 0; }
  // Replaces whatever the vector held, so it ends with exactly ten elements.
  void read(std::vector<uint8_t>& out) const { out.assign(bytes_.begin(), bytes_.end()); }

  // Compares all ten bytes, so fonts can differ here and still agree in every property test.
  bool operator==(const Panose& other) const { return bytes_ == other.bytes_; }
  bool operator!=(const Panose& other) const { return !(*this == other); }

  // Ten raw bytes without a count in front, as the size is fixed.
  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

  // Readings that hold for every family kind.
  unsigned getFamilyKind() const { return bytes_[0]; }
  // The getters with Old in their names return the byte whatever the family kind. For a
  // hand-written face, getOldSerifStyle gives byte 1 while getLatinTextSerifStyle gives 0.
  unsigned getOldFamilyKind() const { return bytes_[0]; }
  unsigned getOldSerifStyle() const { return bytes_[1]; }
  unsigned getWeight() const { return bytes_[2]; }
  unsigned getOldWeight() const { return bytes_[2]; }
  unsigned getOldProportion() const { return bytes_[3]; }
  unsigned getOldContrast() const { return bytes_[4]; }
  unsigned getOldStrokeVariation() const { return bytes_[5]; }
  unsigned getOldArmStyle() const { return bytes_[6]; }
  unsigned getOldLetterform() const { return bytes_[7]; }
  unsigned getOldMidline() const { return bytes_[8]; }
  unsigned getOldXHeight() const { return bytes_[9]; }

  // Latin text faces; 0 for another family kind.
  unsigned getLatinTextSerifStyle() const { return Of(PanoseFamilyKind::kLatinText, 1); }
  // Byte 2 is missing from this group and the ones below because getWeight reads it for every
  // kind.
  unsigned getLatinTextProportion() const { return Of(PanoseFamilyKind::kLatinText, 3); }
  unsigned getLatinTextContrast() const { return Of(PanoseFamilyKind::kLatinText, 4); }
  unsigned getLatinTextStrokeVariation() const { return Of(PanoseFamilyKind::kLatinText, 5); }
  unsigned getLatinTextArmStyle() const { return Of(PanoseFamilyKind::kLatinText, 6); }
  unsigned getLatinTextLetterform() const { return Of(PanoseFamilyKind::kLatinText, 7); }
  unsigned getLatinTextMidline() const { return Of(PanoseFamilyKind::kLatinText, 8); }
  unsigned getLatinTextXHeight() const { return Of(PanoseFamilyKind::kLatinText, 9); }

  // Latin hand-written faces.
  unsigned getLatinHandWrittenToolKind() const { return Of(PanoseFamilyKind::kLatinHandWritten, 1); }
  unsigned getLatinHandWrittenSpacing() const { return Of(PanoseFamilyKind::kLatinHandWritten, 3); }
  unsigned getLatinHandWrittenAspectRatio() const { return Of(PanoseFamilyKind::kLatinHandWritten, 4); }
  unsigned getLatinHandWrittenContrast() const { return Of(PanoseFamilyKind::kLatinHandWritten, 5); }
  unsigned getLatinHandWrittenTopology() const { return Of(PanoseFamilyKind::kLatinHandWritten, 6); }
  // isItalic reads this digit: 6 and above is italic, 2 to 5 is not.
  unsigned getLatinHandWrittenForm() const { return Of(PanoseFamilyKind::kLatinHandWritten, 7); }
  unsigned getLatinHandWrittenFinials() const { return Of(PanoseFamilyKind::kLatinHandWritten, 8); }
  unsigned getLatinHandWrittenXAscent() const { return Of(PanoseFamilyKind::kLatinHandWritten, 9); }

  // Latin decorative faces.
  unsigned getLatinDecorativeClass() const { return Of(PanoseFamilyKind::kLatinDecorative, 1); }
  // Serves two pairs of tests: 2 to 4 is condensed, 5 to 8 is not, and 9 is monospaced.
  unsigned getLatinDecorativeAspectRatio() const { return Of(PanoseFamilyKind::kLatinDecorative, 3); }
  unsigned getLatinDecorativeContrast() const { return Of(PanoseFamilyKind::kLatinDecorative, 4); }
  unsigned getLatinDecorativeSerifVariant() const { return Of(PanoseFamilyKind::kLatinDecorative, 5); }
  unsigned getLatinDecorativeTreatment() const { return Of(PanoseFamilyKind::kLatinDecorative, 6); }
  unsigned getLatinDecorativeLining() const { return Of(PanoseFamilyKind::kLatinDecorative, 7); }
  unsigned getLatinDecorativeTopology() const { return Of(PanoseFamilyKind::kLatinDecorative, 8); }
  unsigned getLatinDecorativeRangeOfCharacters() const { return Of(PanoseFamilyKind::kLatinDecorative, 9); }

  // Latin symbol faces. The aspect ratio and contrast reads 1, not 0, for another family kind.
  unsigned getLatinSymbolKind() const { return Of(PanoseFamilyKind::kLatinSymbol, 1); }
  // 2 is proportional and 3 monospaced; other values satisfy neither test.
  unsigned getLatinSymbolSpacing() const { return Of(PanoseFamilyKind::kLatinSymbol, 3); }
  unsigned getLatinSymbolAspectRatioAndContrast() const;
  // The property tests use none of the symbol digits in bytes 4 to 9.
  unsigned getLatinSymbol94AspectRatio() const { return Of(PanoseFamilyKind::kLatinSymbol, 5); }
  unsigned getLatinSymbol119AspectRatio() const { return Of(PanoseFamilyKind::kLatinSymbol, 6); }
  unsigned getLatinSymbol157AspectRatio() const { return Of(PanoseFamilyKind::kLatinSymbol, 7); }
  unsigned getLatinSymbol163AspectRatio() const { return Of(PanoseFamilyKind::kLatinSymbol, 8); }
  unsigned getLatinSymbol211AspectRatio() const { return Of(PanoseFamilyKind::kLatinSymbol, 9); }

  // Works on the weight alone, whatever the family kind.
  bool isBold() const;
  // Not the same as !isBold(), which is also true for the weights 0 and 1 that tell nothing.
  bool isNotBold() const;
  bool isItalic() const;
  bool isNotItalic() const;
  // Known for text and decorative faces only; hand-written and symbol faces answer false to this
  // and to isSansSerif.
  bool isSerif() const;
  bool isSansSerif() const;
  bool isMonospaced() const;
  bool isProportional() const;
  // Symbol faces answer false to this and to isNotCondensed.
  bool isCondensed() const;
  bool isNotCondensed() const;

 private:
  PanoseFamilyKind Kind() const { return static_cast<PanoseFamilyKind>(bytes_[0]); }
  // A 0 from here means either another family kind or a stored 0; check getFamilyKind when the
  // difference matters. The index is not checked, so it must stay below kSize.
  unsigned Of(PanoseFamilyKind kind, size_t index) const { return Kind() == kind ? bytes_[index] : 0; }

  // Zeroed from the start, so a constructor that sets nothing still leaves readable digits.
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace velmora::font
