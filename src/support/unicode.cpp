/*
 * Answers questions about single characters, normalizes text and orders bidirectional lines, all
 * through ICU. The character tests are direct property lookups. Decomposition and composition
 * differ only in the normalizer they hand to Normalized, which gives the text back unchanged when
 * ICU fails, whereas BidiRuns throws.
 */
#include "support/unicode.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <memory>
#include <new>

namespace velmora {

bool islower_uni(char32_t c) { return u_islower(c); }
bool isupper_uni(char32_t c) { return u_isupper(c); }
bool isalpha_uni(char32_t c) { return u_isalpha(c); }
bool isscriptletter_uni(char32_t c) {
  // The category must be letter or mark; the script then decides. U+093F, a Devanagari vowel sign,
  // passes, while the accent U+0301 is a mark of Inherited script and does not.
  if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) == 0) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  return U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED;
}
bool isdigit_uni(char32_t c) { return u_isdigit(c); }
bool isspace_uni(char32_t c) { return u_isspace(c); }
bool ispunct_uni(char32_t c) { return u_ispunct(c); }
bool isbracket_uni(char32_t c) { return u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE; }
bool isopeningbracket_uni(char32_t c) { return u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_OPEN; }
bool ismirror_uni(char32_t c) { return u_isMirrored(c); }
bool ismathsymbol_uni(char32_t c) { return u_charType(c) == U_MATH_SYMBOL; }
bool isothersymbol_uni(char32_t c) { return u_charType(c) == U_OTHER_SYMBOL; }
char32_t tolower_uni(char32_t c) { return u_tolower(c); }
char32_t tolower_uni(char32_t c, bool turkish) {
  constexpr char32_t kDotlessSmallI = 0x0131;
  return turkish && c == U'I' ? kDotlessSmallI : u_tolower(c);
}
char32_t toupper_uni(char32_t c) { return u_toupper(c); }
char32_t mirror_uni(char32_t c) { return u_charMirror(c); }

BidiClass bidiclass_uni(char32_t c) {
  switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT: return BidiClass::kLeftToRight;
    case U_RIGHT_TO_LEFT: return BidiClass::kRightToLeft;
    case U_RIGHT_TO_LEFT_ARABIC: return BidiClass::kArabicLetter;
    case U_EUROPEAN_NUMBER: return BidiClass::kEuropeanNumber;
    case U_EUROPEAN_NUMBER_SEPARATOR: return BidiClass::kEuropeanSeparator;
    case U_EUROPEAN_NUMBER_TERMINATOR: return BidiClass::kEuropeanTerminator;
    case U_ARABIC_NUMBER: return BidiClass::kArabicNumber;
    case U_COMMON_NUMBER_SEPARATOR: return BidiClass::kCommonSeparator;
    case U_DIR_NON_SPACING_MARK: return BidiClass::kNonSpacingMark;
    case U_BOUNDARY_NEUTRAL: return BidiClass::kBoundaryNeutral;
    case U_BLOCK_SEPARATOR: return BidiClass::kParagraphSeparator;
    case U_SEGMENT_SEPARATOR: return BidiClass::kSegmentSeparator;
    case U_WHITE_SPACE_NEUTRAL: return BidiClass::kWhiteSpace;
    case U_OTHER_NEUTRAL: return BidiClass::kOtherNeutral;
    // Explicit embeddings, overrides and isolates, such as U+202E, end up here.
    default: return BidiClass::kControl;
  }
}

bool IsRightToLeftCharacter(char32_t c) {
  const BidiClass kind = bidiclass_uni(c);
  // U+0661 counts as an Arabic number, but the extended digit U+06F1 does not, because its class
  // is European number.
  return kind == BidiClass::kRightToLeft || kind == BidiClass::kArabicLetter || kind == BidiClass::kArabicNumber;
}

bool IsDirectionMark(char32_t c) { return c == 0x200E || c == 0x200F || c == 0x061C; }

namespace {

std::u16string Normalized(const UNormalizer2* normalizer, std::u16string_view text) {
  if (!normalizer || text.empty()) return std::u16string(text);
  // Four units for each one of input and four more, so 10 units get room for 44. A longer result
  // makes ICU report a failure, and the input is returned.
  std::u16string result(text.size() * 4 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), result.data(),
                                          static_cast<int32_t>(result.size()), &status);
  if (U_FAILURE(status)) return std::u16string(text);
  // Cuts off the unused zero padding.
  result.resize(static_cast<size_t>(length));
  return result;
}

}  // namespace

std::u16string decompose_uni(char32_t c) {
  // U16_APPEND_UNSAFE checks nothing, so values that are no character must be turned away before
  // it.
  if (c > 0x10FFFF || U_IS_SURROGATE(c)) return {};
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFDInstance(&status);
  char16_t units[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(units, length, c);
  return Normalized(U_SUCCESS(status) ? normalizer : nullptr, std::u16string_view(units, static_cast<size_t>(length)));
}

std::u16string compose_uni(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
  return Normalized(U_SUCCESS(status) ? normalizer : nullptr, text);
}

// Runs come in display order, but start and length count UTF-16 units in the stored line. For
// "abc" followed by three Hebrew letters, a left-to-right paragraph gives {0, 3, false}, {3, 3,
// true}; a right-to-left one gives the same two runs in the opposite order.
std::vector<BidiRun> BidiRuns(std::u16string_view line, bool right_to_left_paragraph) {
  if (line.empty()) return {};
  const std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), ubidi_close);
  UErrorCode status = U_ZERO_ERROR;
  // The flag serves as the paragraph level: 0 for left to right, 1 for right to left. ICU keeps a
  // pointer to the line rather than a copy.
  ubidi_setPara(bidi.get(), line.data(), static_cast<int32_t>(line.size()), right_to_left_paragraph, nullptr, &status);
  const int count = ubidi_countRuns(bidi.get(), &status);
  // One check covers both calls and a failed ubidi_open, as ICU calls do nothing once the status
  // holds an error.
  if (U_FAILURE(status)) throw std::bad_alloc();
  std::vector<BidiRun> runs(count);
  for (int i = 0; i < count; ++i) {
    runs[i].right_to_left = ubidi_getVisualRun(bidi.get(), i, &runs[i].start, &runs[i].length) == UBIDI_RTL;
  }
  return runs;
}

}  // namespace velmora
