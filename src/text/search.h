// Searches in text that is not terminated.
#pragma once

#include <string_view>

namespace velmora {

// The first occurrence of `text` in the buffer, or null.
inline const char* MemFindStr(const char* buffer, size_t length, const char* text) {
  const size_t position = std::string_view(buffer, length).find(text);
  return position == std::string_view::npos ? nullptr : buffer + position;
}

// The last C0 or C1 control character or DEL, or null.
inline const char16_t* FindLastControlChar(const char16_t* text, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] < u' ' || (text[i] >= 0x7F && text[i] <= 0x9F)) return text + i;
  }
  return nullptr;
}

}  // namespace velmora
