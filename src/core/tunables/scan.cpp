#include "core/tunables/scan.h"

#include <charconv>
#include <cstdint>

#include "support/text.h"

namespace velmora::scan {
namespace {

int DigitValue(char character) {
  constexpr int kNoDigit = 99;
  const char lower = AsciiLower(character);
  if (IsAsciiDigit(lower)) return lower - '0';
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : kNoDigit;
}

}  // namespace

void Skip(std::string_view& text, std::string_view characters) {
  text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

bool Take(std::string_view& text, char character) {
  if (!text.starts_with(character)) return false;
  text.remove_prefix(1);
  return true;
}

bool TakeKeyword(std::string_view& text, std::string_view keyword) { return TakePrefixNoCase(text, keyword); }

std::string_view TakeUntil(std::string_view& text, std::string_view stops) {
  const std::string_view taken = text.substr(0, text.find_first_of(stops));
  text.remove_prefix(taken.size());
  return taken;
}

bool TakeListColon(std::string_view& text) {
  Skip(text);
  return Take(text, ':');
}

std::optional<int> TakeDigits(std::string_view& text, int base) {
  if (text.empty() || DigitValue(text.front()) >= base) return std::nullopt;
  uint32_t value = 0;
  for (; !text.empty() && DigitValue(text.front()) < base; text.remove_prefix(1)) {
    value = value * base + DigitValue(text.front());
  }
  return static_cast<int>(value);
}

std::optional<int> TakeInteger(std::string_view& text) {
  std::string_view rest = text;
  const bool negative = Take(rest, '-');
  if (!negative) Take(rest, '+');
  const bool hexadecimal = rest.size() > 2 && DigitValue(rest[2]) < 16 && TakeKeyword(rest, "0x");
  const std::optional<int> value = TakeDigits(rest, hexadecimal ? 16 : rest.starts_with('0') ? 8 : 10);
  if (!value) return std::nullopt;
  text = rest;
  return negative ? static_cast<int>(0u - *value) : *value;
}

std::optional<double> TakeReal(std::string_view& text) {
  std::string_view rest = text;
  const bool negative = Take(rest, '-');
  if (!negative) Take(rest, '+');
  if (rest.empty() || !(IsAsciiDigit(rest.front()) || rest.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(stop - text.data());
  return negative ? -value : value;
}

std::optional<char> TakeQuotedCharacter(std::string_view& text) {
  if (text.size() < 3 || text[0] != '\'' || text[2] != '\'') return std::nullopt;
  const char character = text[1];
  text.remove_prefix(3);
  return character;
}

}  // namespace velmora::scan
