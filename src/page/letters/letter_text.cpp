/*
 * Turns a run of letters into UTF-16 text in one pass. A letter that passes the cell filter first
 * adds its own characters, spelled plainly or with escapes as the form asks. If it ends a line,
 * paragraph or zone, the break characters follow.
 */
#include "page/letters/letter_text.h"

#include "core/settings/keys/recognition.h"
#include "page/letters/letter.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

std::u16string PlainForm(const LETTER& letter) {
  constexpr std::u16string_view kLeaders = u" \t._-";
  // A leader kind beyond this table falls back to a blank.
  if (IsSpace(letter))
    return std::u16string(BlankCount(letter), kLeaders[letter.leaderKind < kLeaders.size() ? letter.leaderKind : 0]);
  const bool is_control = letter.code < ' ' || (letter.code >= 0x7F && letter.code <= 0x9F);
  return {is_control ? char16_t{CODE_NO_CHARACTERS} : letter.code};
}

std::u16string BinaryForm(const LETTER& letter) {
  // A limit of 0 turns escaping off, the doubling of backslashes included. With a limit of 256,
  // code 7 becomes \x07, while code 300 stays as it is.
  const auto limit = static_cast<uint16_t>(sts_OcrMgrCodesEscapeBarBinary.Get());
  if (letter.code == '\\' && limit) return u"\\\\";
  if ((letter.code < ' ' || letter.code > '~') && letter.code < limit)
    return ToUtf16(Format("\\x%02x", int{letter.code}));
  return {letter.code};
}

}  // namespace

std::u16string LettersToText(std::span<const LETTER> letters, LetterTextForm form, int cell) {
  const bool binary = form == LetterTextForm::kBinaryBarcodes;
  std::u16string text;
  for (const LETTER& letter : letters) {
    if (cell != kAllCells && letter.cellIndex != cell) continue;
    const bool ends_line = HasLayout(letter, POS_LINE_END | POS_PARA_END | POS_ZONE_END);
    // An empty space that merely holds a line end adds no blank; the binary form drops every space
    // of width 0.
    const bool carries_end_only = IsSpace(letter) && letter.width == 0 && (ends_line || binary);
    if (!carries_end_only) text += binary ? BinaryForm(letter) : PlainForm(letter);
    if (!ends_line) continue;

    // The last letter of the whole span counts here, whatever cell is asked for.
    const bool is_last = &letter == &letters.back();
    const bool has_own_break = !binary && HasLayout(letter, POS_BREAK_MASK);
    if (has_own_break && HasLayout(letter, POS_BREAK_CR)) text += u'\r';
    if (has_own_break && HasLayout(letter, POS_BREAK_LF)) text += u'\n';
    // The last letter gets this line feed on top of its own break, so CR and LF there give
    // "\r\n\n".
    if (!has_own_break || is_last) text += u'\n';
    if (form != LetterTextForm::kPlain && EndsParagraph(letter) && !is_last) text += u'\f';
  }
  return text;
}

}  // namespace velmora
