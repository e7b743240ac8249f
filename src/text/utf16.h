// Surrogate pairs.
#pragma once

#include <string_view>

namespace velmora {

inline constexpr char32_t kFirstSupplementary = 0x10000;
inline constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the first character; 0 for no text and for a high surrogate without its low half.
constexpr size_t CJKUtf16CharLength(std::u16string_view text) {
  if (text.empty()) return 0;
  if (!IsHighSurrogate(text[0])) return 1;
  return text.size() > 1 && IsLowSurrogate(text[1]) ? 2 : 0;
}

}  // namespace velmora
