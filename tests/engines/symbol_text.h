// Readings of a line written as text, a space before each word but the first, and back.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engines/reader/recognizer.h"

namespace velmora::reader {

// The symbols of `text`, the one after each space starting a word.
inline std::vector<Symbol> SymbolsRead(std::u16string_view text) {
  std::vector<Symbol> symbols;
  bool starts_word = true;
  for (const char16_t code : text) {
    if (code == u' ') {
      starts_word = true;
      continue;
    }
    symbols.push_back({.code = code, .starts_word = starts_word});
    starts_word = false;
  }
  return symbols;
}

// The codes of the symbols, a space before each word but the first.
inline std::u16string TextRead(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) {
    if (symbol.starts_word && !text.empty()) text += u' ';
    text += symbol.code;
  }
  return text;
}

}  // namespace velmora::reader
