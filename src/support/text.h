// Narrow and 16-bit text. Narrow text is UTF-8 throughout; so is the "ANSI code page" of the A calls.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// An invalid sequence or a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
void AppendUtf8(std::string& text, char32_t character);
void AppendUtf16(std::u16string& text, char32_t character);
// The text with every lone surrogate replaced by U+FFFD, so that any UTF-16 reader takes it.
std::u16string WellFormedUtf16(std::u16string_view text);

// Take the first character off a text that is not empty.
char32_t TakeCharacter(std::string_view& text);
char32_t TakeCharacter(std::u16string_view& text);
// Whether the text holds only whole characters: a replacement character stands in it only where the text itself has
// one, not for a broken sequence or a lone surrogate.
bool HoldsWholeCharacters(std::string_view text);
bool HoldsWholeCharacters(std::u16string_view text);

// A null pointer gives the empty text.
template <class Char>
std::basic_string_view<Char> ViewOf(const Char* text) {
  return text ? std::basic_string_view<Char>(text) : std::basic_string_view<Char>();
}

// The text in a fixed-size field, which need not be terminated.
template <class Char, size_t kSize>
std::basic_string_view<Char> ViewOfField(const Char (&field)[kSize]) {
  return {field, static_cast<size_t>(std::find(field, field + kSize, Char()) - field)};
}

// A text argument in the other form, for forwarding it: `return kRecXU8(sid, Utf8Str(name));`. Null stays null.
template <class Char>
class ConvertedText {
 public:
  explicit ConvertedText(const char16_t* text) {
    if (text) text_ = ToUtf8(text);
  }
  explicit ConvertedText(const char* text) {
    if (text) text_ = ToUtf16(text);
  }
  const Char* c_str() const { return text_ ? text_->c_str() : nullptr; }
  operator const Char*() const { return c_str(); }  // NOLINT: implicit by design

 private:
  std::optional<std::basic_string<Char>> text_;
};
using Utf8Str = ConvertedText<char>;
using Utf8toUtf16 = ConvertedText<char16_t>;

// Copy at most `size` - 1 units and terminate them; false when the text was cut or there is no room at all. UTF-8
// becomes UTF-16 for a 16-bit buffer.
bool CopyText(char* buffer, ptrdiff_t size, std::string_view text);
bool CopyText(char16_t* buffer, ptrdiff_t size, std::u16string_view text);
bool CopyText(char16_t* buffer, ptrdiff_t size, std::string_view text);

// Case and white space of ASCII alone, as keys and file names need; unicode.h has the full classes.
template <class Char>
constexpr Char AsciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}
template <class Char>
constexpr Char AsciiUpper(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}
// Whether `c` is one of the characters of `set`.
constexpr bool IsIn(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }
constexpr bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
std::string ToAsciiLower(std::string_view text);
// The text with the characters that HTML and XML give a meaning to in element text written as references.
std::string EscapedMarkup(std::string_view text);
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !CompareNoCase(a, b);
}
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// Takes the prefix off the front of the text, whatever its case; false, with the text as it was, when it is not there.
bool TakePrefixNoCase(std::string_view& text, std::string_view prefix);
std::string_view Trim(std::string_view text);
std::u16string_view Trim(std::u16string_view text);

}  // namespace velmora
