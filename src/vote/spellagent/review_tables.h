// The character tables of the closing reviews: bullet signs, the punctuation of stray rows, and math signs.
#pragma once

#include <string_view>

namespace velmora {

// Bullet signs besides U+2022.
inline constexpr std::u16string_view kBulletCodes =
    u"\u2666\u25CA\u2756\u220E\u25AA\u2751\u25A0\u25BA\u27A2\u21D2\u2713";

// The characters that make up stray rows of punctuation, the letters i and j among them (specks read as letters).
inline constexpr std::u16string_view kPunctuationCodes = u".,;:-_'\"%/\u2022\uFFFDij\u00B0\u201E`";

// Signs that stand between the digits of a formula or an amount.
inline constexpr std::u16string_view kMathSigns = u"\u00B1+/*<>-.,()";

inline bool isBulletCode(char16_t c) { return kBulletCodes.find(c) != std::u16string_view::npos; }
inline bool isPunctuationCode(char16_t c) { return kPunctuationCodes.find(c) != std::u16string_view::npos; }
inline bool isMathSign(char16_t c) { return kMathSigns.find(c) != std::u16string_view::npos; }
inline bool isBulletSign(char16_t c) { return c == u'\u2022' || isBulletCode(c); }

}  // namespace velmora
