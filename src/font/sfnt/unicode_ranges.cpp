/*
 * Writes the four coverage words to the font-list cache in array order and reads them back
 * likewise.
 */
#include "font/sfnt/unicode_ranges.h"

namespace velmora::font {

void UnicodeRanges::serialize(std::ostream& out) const {
  for (const uint32_t word : words_) WriteValue(out, word);
}

void UnicodeRanges::deserialize(std::istream& in) {
  for (uint32_t& word : words_) word = ReadValue<uint32_t>(in);
}

}  // namespace velmora::font
