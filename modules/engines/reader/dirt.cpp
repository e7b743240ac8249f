#include "engines/reader/dirt.h"

#include <algorithm>

#include "support/unicode.h"

namespace velmora::reader {
namespace {

constexpr size_t kLongestDirt = 3;  // symbols
constexpr int kHopelessGrade = 70;  // uncertainty
constexpr int kShortestWord = 3;    // letters or digits

bool IsWordPart(char16_t code) { return isalpha_uni(code) || isdigit_uni(code); }

}  // namespace

bool IsDirt(std::span<const Symbol> line) {
  return line.size() <= kLongestDirt &&
         std::ranges::all_of(line, [](const Symbol& symbol) { return symbol.uncertainty >= kHopelessGrade; });
}

void ScatterTest::Add(std::span<const Symbol> line) {
  int word = 0;
  for (const Symbol& symbol : line) {
    const bool word_part = IsWordPart(symbol.code);
    word = !word_part ? 0 : symbol.starts_word ? 1 : word + 1;
    longest_word_ = std::max(longest_word_, word);
    ++symbols_;
    scraps_ += !word_part || symbol.uncertainty >= kHopelessGrade;
  }
}

bool ScatterTest::IsScatter() const {
  return symbols_ > static_cast<int>(kLongestDirt) && longest_word_ < kShortestWord && 2 * scraps_ > symbols_;
}

}  // namespace velmora::reader
