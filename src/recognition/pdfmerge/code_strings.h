// Whether a PDF text and a recognised text for the same glyph mean the same, although their codes differ:
// presentation forms, ligatures, private-use codes of Hong Kong fonts, ellipses, quotes and dashes, letters that
// recognition confuses, and a letter that lost or gained one accent.
#pragma once

#include <string>
#include <string_view>

#include "recognition/pdfmerge/font_matrix.h"

namespace velmora {

// The normalised form of a code string, and its length: 0 when no unit changed, the text then standing as it is.
// *result points into `buffer` or at a constant. Controls are mapped only with mapControls, HKSCS private-use codes
// only with hkscs.
int normalize_code_string(const char16_t** result, std::u16string& buffer, std::u16string_view text, bool mapControls,
                          bool hkscs);
// The normalised text, or the text itself when nothing changes.
std::u16string NormalizedCodeText(std::u16string_view text, bool hkscs);

// The text that a rewritten PDF letter takes: the normalised text, but for the full-width and half-width forms,
// which are characters of CJK text in their own right (the ideographic comma and colon), the trade mark and its kin,
// which are symbols and no letters, and the raised and lowered forms and vulgar fractions, whose plain forms would
// join the digits beside them: they stay as the PDF has them.
std::u16string WrittenCodeText(std::u16string_view text, bool hkscs);

// A unit below the space or in the C1 block: a glyph code that a font without a Unicode table gave as its text.
bool IsControlUnit(char16_t unit);
bool HoldsControlUnit(std::u16string_view text);

bool codes_lookalike(std::u16string_view x, std::u16string_view y);
bool codes_lookalike_normalised(const ff& font, std::u16string_view x, std::u16string_view y);
bool codes_equal_normalised(const ff& font, std::u16string_view x, std::u16string_view y);
bool codes_differ_by_diacritic(const ff& font, std::u16string_view x, std::u16string_view y, bool recursive);
bool codes_equivalent(const ff& font, std::u16string_view x, std::u16string_view y);
// Counted strings match when they are equal, or, each seen once, one is the other with one unit inserted.
bool codes_match_aligned(const ff& font, const ccod& x, const ccod& y);

}  // namespace velmora
