/*
 * Combines the single code-page queries into any-of and all-of tests for CJK, and stores the two
 * words in the order in which they are read back.
 */
#include "font/sfnt/code_page_ranges.h"

namespace velmora::font {

bool CodePageRanges::hasCJKCodePages() const {
  return hasJapaneseCodePage() || hasSimplifiedChineseCodePage() || hasKoreanCodePage() ||
         hasTraditionalChineseCodePage();
}

// Either Korean bit, 19 or 21, meets the Korean condition.
bool CodePageRanges::hasAllCJKCodePages() const {
  return hasJapaneseCodePage() && hasSimplifiedChineseCodePage() && hasTraditionalChineseCodePage() &&
         hasKoreanCodePage();
}

void CodePageRanges::serialize(std::ostream& out) const {
  WriteValue(out, range1_);
  WriteValue(out, range2_);
}

void CodePageRanges::deserialize(std::istream& in) {
  range1_ = ReadValue<uint32_t>(in);
  range2_ = ReadValue<uint32_t>(in);
}

}  // namespace velmora::font
