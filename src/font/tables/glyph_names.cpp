/*
 * Finds the Unicode value of a glyph name in static sorted tables and hands the tables themselves
 * out through plain C getters. UnicodeOfGlyphName and Glyph2Uni_r::g2u share one binary search,
 * FindName, over elements that pack a name index above a 16-bit Unicode value. TeX names have a
 * sorted table and a search of their own. The searches hold only while the tables stay in byte
 * order of their names.
 */
#include "font/tables/glyph_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

#include "font/tables/glyph_tables.inc"
#include "font/tables/tex_glyph_names.inc"

constexpr uint32_t kNameIndexShift = 16;
constexpr uint32_t kUnicodeMask = 0xFFFF;
constexpr std::string_view kUniPrefix = "uni";
constexpr size_t kUniDigits = 4;

// N is deduced from the array itself, so the count cannot disagree with the table. A caller that
// does not need it may pass null.
template <class T, size_t N>
const T* Table(const T (&table)[N], uint32_t* count) {
  if (count) *count = N;
  return table;
}

// The element 0x00050041 splits into name index 5 and Unicode value 0x41.
uint32_t NameIndexOf(uint32_t element) { return element >> kNameIndexShift; }

bool StartsWithUni(const char* name) {
  for (size_t i = 0; i < kUniPrefix.size(); ++i)
    if (name[i] == '\0' || (name[i] | 0x20) != kUniPrefix[i]) return false;
  return true;
}

// The element of the name-to-Unicode table for a name. That table is in name order, since the names are sorted and it
// is sorted by name index.
const uint32_t* FindName(std::string_view name) {
  const auto* found = std::lower_bound(std::begin(kGlyphToUnicode), std::end(kGlyphToUnicode), name,
                                       [](uint32_t element, std::string_view wanted) {
                                         return std::string_view(kGlyphNames[NameIndexOf(element)]) < wanted;
                                       });
  if (found == std::end(kGlyphToUnicode) || kGlyphNames[NameIndexOf(*found)] != name) return nullptr;
  return found;
}

}  // namespace

std::optional<uint32_t> velmora::font::UnicodeOfGlyphName(std::string_view name) {
  const uint32_t* found = FindName(name);
  // A Unicode part of 0 counts as no value here, while g2u returns true for the same element and
  // leaves unicode at 0.
  if (!found || (*found & kUnicodeMask) == 0) return std::nullopt;
  return *found & kUnicodeMask;
}

std::optional<uint32_t> velmora::font::UnicodeOfTexGlyphName(std::string_view name) {
  const auto* found = std::lower_bound(
      std::begin(kTexGlyphNames), std::end(kTexGlyphNames), name,
      [](const TexGlyphName& entry, std::string_view wanted) { return std::string_view(entry.name) < wanted; });
  if (found == std::end(kTexGlyphNames) || found->name != name) return std::nullopt;
  return found->unicode;
}

std::span<const char* const> velmora::font::MacintoshGlyphOrder() { return kMacintoshGlyphOrder; }

extern "C" {

const char* const* get_Glyphs(uint32_t* count) { return Table(kGlyphNames, count); }
const uint32_t* get_GlyphtoUni(uint32_t* count) { return Table(kGlyphToUnicode, count); }
const uint32_t* get_GlyphfromUni(uint32_t* count) { return Table(kGlyphFromUnicode, count); }
const uint16_t* get_sidunitou(uint32_t* count) { return Table(kSidToUnicode, count); }

#define VELMORA_SINGLE_BYTE_ENCODING(prefix)                                                               \
  const uint16_t* get_##prefix##tou(uint32_t* count) { return Table(k_##prefix##_tou, count); }            \
  const char* const* get_##prefix##toglyph(uint32_t* count) { return Table(k_##prefix##_toglyph, count); } \
  const uint16_t* get_##prefix##fu(uint32_t* count) { return Table(k_##prefix##_fu, count); }              \
  const uint8_t* get_##prefix##fuc(uint32_t* count) { return Table(k_##prefix##_fuc, count); }
VELMORA_SINGLE_BYTE_ENCODING(std)
VELMORA_SINGLE_BYTE_ENCODING(mac)
VELMORA_SINGLE_BYTE_ENCODING(macos)
VELMORA_SINGLE_BYTE_ENCODING(win)
VELMORA_SINGLE_BYTE_ENCODING(pd)
VELMORA_SINGLE_BYTE_ENCODING(ext)
VELMORA_SINGLE_BYTE_ENCODING(sym)
VELMORA_SINGLE_BYTE_ENCODING(zapf)
VELMORA_SINGLE_BYTE_ENCODING(wings)
#undef VELMORA_SINGLE_BYTE_ENCODING
}

bool Glyph2Uni_r::g2u(const char* name) {
  if (const uint32_t* found = FindName(name)) {
    index = static_cast<int32_t>(NameIndexOf(*found));
    unicode = *found & kUnicodeMask;
    return true;
  }
  index = -1;
  if (!StartsWithUni(name)) return false;
  const char* digits = name + kUniPrefix.size();
  char* end = nullptr;
  // strtol stops at the first character that is no hex digit: "uni20AC" gives 0x20AC after four
  // characters and succeeds, "uni20A" stops after three and fails. unicode is overwritten either
  // way, so it means something only when the result is true.
  unicode = static_cast<uint32_t>(std::strtol(digits, &end, 16));
  return static_cast<size_t>(end - digits) == kUniDigits;
}
