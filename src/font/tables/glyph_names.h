// Read-only glyph-name and encoding tables for any part of a PDF or font pipeline that turns character codes into
// Unicode and back. They are exported under their plain names. Each function stores the number of elements in *count
// and returns static data that lives as long as the library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

extern "C" {

// The glyph-name dictionary: the names in byte order (a name's position is its name index); name to Unicode, sorted by
// name index; Unicode to preferred name, sorted by Unicode. Both hold (name index << 16) | Unicode value.
const char* const* get_Glyphs(uint32_t* count);
const uint32_t* get_GlyphtoUni(uint32_t* count);
const uint32_t* get_GlyphfromUni(uint32_t* count);

// Nine single-byte encodings, four tables each: code to Unicode (0 undefined), code to glyph name (null undefined), the
// Unicode values of the defined codes in ascending order, and the code of each of those.
#define VELMORA_SINGLE_BYTE_ENCODING(prefix)                 \
  const uint16_t* get_##prefix##tou(uint32_t* count);        \
  const char* const* get_##prefix##toglyph(uint32_t* count); \
  const uint16_t* get_##prefix##fu(uint32_t* count);         \
  const uint8_t* get_##prefix##fuc(uint32_t* count);
VELMORA_SINGLE_BYTE_ENCODING(std)    // StandardEncoding
VELMORA_SINGLE_BYTE_ENCODING(mac)    // MacRomanEncoding
VELMORA_SINGLE_BYTE_ENCODING(macos)  // the Mac OS Roman character set of Macintosh cmaps
VELMORA_SINGLE_BYTE_ENCODING(win)    // WinAnsiEncoding
VELMORA_SINGLE_BYTE_ENCODING(pd)     // PDFDocEncoding
VELMORA_SINGLE_BYTE_ENCODING(ext)    // MacExpertEncoding
VELMORA_SINGLE_BYTE_ENCODING(sym)    // the Symbol font
VELMORA_SINGLE_BYTE_ENCODING(zapf)   // the ZapfDingbats font
VELMORA_SINGLE_BYTE_ENCODING(wings)  // the Wingdings font
#undef VELMORA_SINGLE_BYTE_ENCODING

// The Unicode value of each CFF standard string as a glyph name, by string ID; 0 for those that are no glyph names.
const uint16_t* get_sidunitou(uint32_t* count);
}

// One glyph name turned into a Unicode value through the dictionary, or through the "uniXXXX" form.
struct Glyph2Uni_r {
  int32_t index = -1;    // name index in the dictionary; -1 when the name is not in it
  uint32_t unicode = 0;  // the value found

  bool g2u(const char* name);
};

namespace velmora::font {

// The Unicode value of a glyph name of the dictionary, looked up by exact bytes; none for a name that is not in it, or
// that stands for several characters or for U+0000.
std::optional<uint32_t> UnicodeOfGlyphName(std::string_view name);

// The Unicode value of a glyph name of TeX's fonts that the dictionary does not hold ("angbracketleft" of the math
// symbols), looked up by exact bytes.
std::optional<uint32_t> UnicodeOfTexGlyphName(std::string_view name);

// The 258 glyph names of the standard Macintosh order, spelt as the dictionary spells them.
std::span<const char* const> MacintoshGlyphOrder();

}  // namespace velmora::font
