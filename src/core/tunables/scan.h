// The small readers that type texts, value expressions and array texts share. Each takes what it reads off the front
// of the text, and nothing when it fails.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::scan {

inline constexpr std::string_view kBlanks = " \t\r\n";

void Skip(std::string_view& text, std::string_view characters = kBlanks);
bool Take(std::string_view& text, char character);
// Ignores case, and does not look at what follows the keyword.
bool TakeKeyword(std::string_view& text, std::string_view keyword);
// Everything before the first of `stops`.
std::string_view TakeUntil(std::string_view& text, std::string_view stops);
// Blanks, then the colon that opens a clause's list.
bool TakeListColon(std::string_view& text);

// Digits of the base, kept to 32 bits.
std::optional<int> TakeDigits(std::string_view& text, int base);
// An optional sign, then a decimal, 0x hexadecimal or 0 octal number, kept to 32 bits.
std::optional<int> TakeInteger(std::string_view& text);
std::optional<double> TakeReal(std::string_view& text);
// A character in single quotes.
std::optional<char> TakeQuotedCharacter(std::string_view& text);

}  // namespace velmora::scan
