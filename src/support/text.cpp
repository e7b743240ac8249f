/*
 * Converts between UTF-8 and UTF-16 and offers small helpers for copying, trimming, escaping and
 * comparing text. The conversions rest on TakeCharacter, which takes one character off the front
 * of a view; callers repeat it until the view is empty. Malformed input yields the replacement
 * character instead of an error, and HoldsWholeCharacters tells whether that would happen.
 */
#include "support/text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace velmora {
namespace {

constexpr char32_t kLastCharacter = 0x10FFFF;

char32_t ValidOrReplaced(char32_t character) {
  // The unsafe append macros used below do not check their argument, so surrogates and values past
  // the last character are replaced first.
  return character > kLastCharacter || U_IS_SURROGATE(character) ? kReplacementCharacter : character;
}

template <class Char>
bool CopyUnits(Char* buffer, ptrdiff_t size, std::basic_string_view<Char> text) {
  if (!buffer || size < 1) return false;
  // One unit is kept for the terminating zero: with size 4, "abcdef" is cut to "abc" and the
  // result is false.
  const size_t copied = text.copy(buffer, size - 1);
  buffer[copied] = 0;
  return copied == text.size();
}

template <class View>
View Trimmed(View text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

char32_t TakeCharacter(std::string_view& text) {
  // One character needs no more than U8_MAX_LENGTH bytes. Offering just those keeps the length
  // within int32_t however long the text is.
  const auto available = static_cast<int32_t>(std::min<size_t>(text.size(), U8_MAX_LENGTH));
  int32_t taken = 0;
  UChar32 character;
  // The text must not be empty, since the macro reads the first byte unchecked. It consumes at
  // least one byte even when malformed, so the loops over a text come to an end.
  U8_NEXT_OR_FFFD(text.data(), taken, available, character);
  text.remove_prefix(taken);
  return character;
}

char32_t TakeCharacter(std::u16string_view& text) {
  size_t taken = 0;
  UChar32 character;
  U16_NEXT_OR_FFFD(text.data(), taken, text.size(), character);
  text.remove_prefix(taken);
  return character;
}

namespace {

template <class Char>
bool HoldsWholeCharactersOf(std::basic_string_view<Char> text, std::basic_string_view<Char> replacement) {
  while (!text.empty()) {
    const std::basic_string_view<Char> rest = text;
    // A genuine U+FFFD in the text decodes to the same value as an error. Comparing the units at
    // that place with its proper encoding tells the two apart.
    if (TakeCharacter(text) == kReplacementCharacter && !rest.starts_with(replacement)) return false;
  }
  return true;
}

}  // namespace

bool HoldsWholeCharacters(std::string_view text) { return HoldsWholeCharactersOf<char>(text, "\xEF\xBF\xBD"); }

bool HoldsWholeCharacters(std::u16string_view text) {
  return HoldsWholeCharactersOf<char16_t>(text, {&kReplacementCharacter, 1});
}

void AppendUtf8(std::string& text, char32_t character) {
  char units[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(units, length, ValidOrReplaced(character));
  text.append(units, length);
}

void AppendUtf16(std::u16string& text, char32_t character) {
  char16_t units[U16_MAX_LENGTH];
  size_t length = 0;
  character = ValidOrReplaced(character);
  U16_APPEND_UNSAFE(units, length, character);
  text.append(units, length);
}

std::u16string WellFormedUtf16(std::u16string_view text) {
  std::u16string formed;
  // A lone surrogate and its replacement both take one unit, so the result is exactly as long as
  // the input.
  formed.reserve(text.size());
  while (!text.empty()) AppendUtf16(formed, TakeCharacter(text));
  return formed;
}

std::string ToUtf8(std::u16string_view text) {
  std::string converted;
  // Only a lower bound, as one UTF-16 unit can need three bytes of UTF-8. In ToUtf16 the input's
  // size is enough, because no byte yields more than one unit.
  converted.reserve(text.size());
  while (!text.empty()) AppendUtf8(converted, TakeCharacter(text));
  return converted;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string converted;
  converted.reserve(text.size());
  while (!text.empty()) AppendUtf16(converted, TakeCharacter(text));
  return converted;
}

bool CopyText(char* buffer, ptrdiff_t size, std::string_view text) { return CopyUnits(buffer, size, text); }

bool CopyText(char16_t* buffer, ptrdiff_t size, std::u16string_view text) { return CopyUnits(buffer, size, text); }

bool CopyText(char16_t* buffer, ptrdiff_t size, std::string_view text) { return CopyText(buffer, size, ToUtf16(text)); }

std::string ToAsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// Quotes pass through unchanged, so the result suits text between tags and not an attribute's
// value.
std::string EscapedMarkup(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Going through unsigned char puts bytes from 0x80 up after ASCII, whether or not char is
    // signed. Child nodes are kept in this order.
    if (const int difference = AsciiLower<unsigned char>(a[i]) - AsciiLower<unsigned char>(b[i])) return difference;
  }
  // When one text begins with the other, the shorter comes first: "ab" against "abc" gives -1.
  return (a.size() > b.size()) - (a.size() < b.size());
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, {}, AsciiLower<char16_t>, AsciiLower<char16_t>);
}

bool TakePrefixNoCase(std::string_view& text, std::string_view prefix) {
  // A text shorter than the prefix gives a shorter piece and so does not match. On failure `text`
  // is left as it was.
  if (!EqualsNoCase(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string_view Trim(std::string_view text) { return Trimmed(text); }

std::u16string_view Trim(std::u16string_view text) { return Trimmed(text); }

}  // namespace velmora
