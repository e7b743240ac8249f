#pragma once

#include <optional>

#include "support/bytes.h"

namespace velmora {

inline constexpr char16_t kByteOrderMark = 0xFEFF;

/// The white space of XML.
constexpr bool IsXmlSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool IsBlankOrControl(char c) { return static_cast<uint8_t>(c) <= ' '; }

inline bool HasUtf8Mark(ByteSpan start) {
  return start.size() >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF;
}

/// The byte order of a document in UTF-16, told by its mark or by its first character; nothing for 8-bit text.
inline std::optional<std::endian> Utf16ByteOrder(ByteSpan start) {
  for (const std::endian order : {std::endian::little, std::endian::big}) {
    const auto first = ByteReader(start, order).Read<char16_t>();
    if (first == kByteOrderMark || first == '<' || IsXmlSpace(first)) return order;
  }
  return std::nullopt;
}

}  // namespace velmora
