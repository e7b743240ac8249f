// Aligns two texts by their common stretches, the longest first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What became of a character.
enum EditCode : char { kEditEqual = '.', kEditSubstituted = 's', kEditInserted = 'i' };

struct Alignment {
  std::string a, b;  // an EditCode for each character
};

// The position of `needle`, or the haystack's length. It may take different characters as the same.
using FindText = size_t (*)(std::u16string_view haystack, std::u16string_view needle);
size_t FindWideSubstring(std::u16string_view haystack, std::u16string_view needle);

struct AlignOptions {
  unsigned anchor_length = 15;  // of the longest stretches that are sought
  // When given, a mismatch has its whole word aligned anew; unless they are none, anchors start at words only.
  std::optional<std::u16string_view> separators = {};
  std::u16string_view run_characters = {};  // fillers, whose runs are paired whatever their lengths
  char16_t key = 0;                         // a placeholder, which is passed over at the start of `a`
  FindText find = FindWideSubstring;
};

Alignment AlignStrings(std::u16string_view a, std::u16string_view b, const AlignOptions& options);

}  // namespace velmora
