/*
 * Holds the style of a CJK font as one word of Asian property bits and restates it as Western bits
 * on request. init works the word out from four names, Panose and the selection value; getStyle
 * translates it without changing it. Serialization carries the untranslated word, so a restored
 * object needs no init.
 */
#include "font/sfnt/asian_style_flags.h"

#include "font/sfnt/style_properties.h"
#include "font/sfnt/western_style_flags.h"

namespace velmora::font {

bool AsianStyleFlags::init(uint16_t selection, const Panose& panose, const std::string& name1, const std::string& name2,
                           const std::string& name3, const std::string& name4) {
  // The Asian names come first: they are where a CJK font says its style.
  flags_ = static_cast<uint32_t>(calculateAsianStyle(name4, name3, name2, name1, panose, selection, true));
  return true;
}

uint32_t AsianStyleFlags::getStyle() const {
  struct StyleBit {
    AsianProperty property;
    WesternProperty style;
  };
  // Asian bits without a row here do not reach the Western word.
  static constexpr StyleBit kStyleBits[] = {
      {kAsianSerif, kWesternSerif},         {kAsianItalic, kWesternItalic},
      {kAsianBold, kWesternBold},           {kAsianScript, kWesternScriptFamily},
      {kAsianCondensed, kWesternCondensed}, {kAsianMonospaced, kWesternFixedPitch},
      {kAsianSymbol, kWesternSymbol},
  };
  uint32_t style = 0;
  for (const StyleBit& bit : kStyleBits)
    if (Has(bit.property)) style |= bit.style;
  return style;
}

void AsianStyleFlags::serialize(std::ostream& out) const { WriteValue(out, flags_); }

void AsianStyleFlags::deserialize(std::istream& in) { flags_ = ReadValue<uint32_t>(in); }

}  // namespace velmora::font
