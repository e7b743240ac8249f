// The style of a CJK font as far as its names, PANOSE and selection bits tell it: pairs of opposite properties, each
// with a bit of its own, so that both clear means unknown.
#pragma once

#include <cstdint>
#include <string>

#include "font/sfnt/panose.h"
#include "font/sfnt/serializable.h"

namespace velmora::font {

// The Asian property word.
enum AsianProperty : uint32_t {
  kAsianSerif = 0x001,
  kAsianSansSerif = 0x002,
  kAsianLight = 0x004,
  kAsianBold = 0x008,
  kAsianItalic = 0x010,
  kAsianNotItalic = 0x020,
  kAsianCondensed = 0x040,
  kAsianNotCondensed = 0x080,
  kAsianMonospaced = 0x100,
  kAsianProportional = 0x200,
  kAsianPrinted = 0x400,
  kAsianScript = 0x800,
  kAsianSymbol = 0x1000,
  kAsianNotSymbol = 0x2000,
};

class AsianStyleFlags : public ISerializable {
 public:
  AsianStyleFlags() = default;

  // The font passes its fsSelection word, PANOSE, full name, family name, Asian full name and Asian family name.
  bool init(uint16_t selection, const Panose& panose, const std::string& name1, const std::string& name2,
            const std::string& name3, const std::string& name4);

  bool isSerif() const { return Has(kAsianSerif); }
  bool isSansSerif() const { return Has(kAsianSansSerif); }
  bool isNotBold() const { return Has(kAsianLight); }
  bool isBold() const { return Has(kAsianBold); }
  bool isItalic() const { return Has(kAsianItalic); }
  bool isNotItalic() const { return Has(kAsianNotItalic); }
  bool isCondensed() const { return Has(kAsianCondensed); }
  bool isNotCondensed() const { return Has(kAsianNotCondensed); }
  bool isFixedPitch() const { return Has(kAsianMonospaced); }
  bool isVariablePitch() const { return Has(kAsianProportional); }
  bool isPrinted() const { return Has(kAsianPrinted); }
  bool isScript() const { return Has(kAsianScript); }
  bool isSymbol() const { return Has(kAsianSymbol); }
  bool isNotSymbol() const { return Has(kAsianNotSymbol); }

  uint32_t getProperties() const { return flags_; }
  // The compact style word of the selectors: the bits of the Western property word.
  uint32_t getStyle() const;

  bool operator==(const AsianStyleFlags& other) const { return flags_ == other.flags_; }
  bool operator!=(const AsianStyleFlags& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  bool Has(AsianProperty property) const { return (flags_ & property) != 0; }

  uint32_t flags_ = 0;
};

}  // namespace velmora::font
