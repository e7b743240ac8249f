// Where the Arabic reading needs a space and where a space is wrong. Arabic letters join on the base line: a gap in
// the ink near the base line between letters that normally join, or a wide gap before a letter that never joins to
// its left, marks a word boundary. Each line learns its own gap threshold from the gaps it holds; fixed rules for
// letter pairs and punctuation, in per cent of the line height, do the rest.
#pragma once

#include <cstdint>
#include <span>

#include "engine/arabic/fix_context.h"
#include "support/error.h"

namespace velmora {

// Over letters in display order; always REC_OK.
RECERR FixArabicByRules(AraFixContext& context);

// Whether no joining stroke crosses the gap between letters `left` and `right` near their base line.
bool gap_is_open(AraFixContext& context, int left, int right);

// The bin that best splits a histogram into two classes (the first of equal scores), or -1 for an empty one.
int otsu_split(std::span<const uint16_t> histogram);

}  // namespace velmora
