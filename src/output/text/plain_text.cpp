#include "output/text/plain_text.h"

#include <algorithm>

#include "output/letter_runs.h"
#include "output/text/text_settings.h"

namespace velmora {
namespace {

CBoolSetting sts_IgnoreSpaceAtEOL("Kernel.DTxt.txt.IgnoreSpaceAtEOL", 0, false);
CUStringSetting sts_CellLineBreak("Kernel.DTxt.txt.CellLineBreak", 0, u"\v");
CUStringSetting sts_BeginCell("Kernel.DTxt.txt.BeginCell", 0, u"");
CUStringSetting sts_EndCell("Kernel.DTxt.txt.EndCell", 0, u"");
CUStringSetting sts_CellSeparator("Kernel.DTxt.txt.CellSeparator", 0, u"\t");
CUStringSetting sts_ZoneSeparator("Kernel.DTxt.txt.ZoneSeparator", 0, u"");

constexpr unsigned kEndsOfLines = POS_LINE_END | POS_ZONE_END | POS_PAGE_END | POS_CELL_END | POS_ROW_END;

// Whether only blanks and tabulators are left in the line.
bool IsTrailing(LetterRun rest) {
  for (const LETTER& letter : rest) {
    if (IsLineBreak(letter)) return true;
    if ((!IsSpace(letter) && letter.code != u'\t') || LeaderOf(letter)) return false;
    if (HasLayout(letter, kEndsOfLines)) return true;
  }
  return true;
}

// Whether the first letter ends a word that the next one follows without a space between them. Reading may mark a
// word's end and leave out the space after it; the two words stay two, as they are in ALTO, hOCR and the PDF's hidden
// text.
bool EndsWordWithoutSpace(LetterRun rest) {
  const LETTER& letter = rest.front();
  if (!EndsWord(letter) || HasLayout(letter, kEndsOfLines) || IsSpace(letter) || letter.code == u'\t') return false;
  const auto next = std::ranges::find_if(rest.subspan(1), [](const LETTER& other) { return other.code != 0; });
  return next != rest.end() && !IsSpace(*next) && next->code != u'\t' && !IsLineBreak(*next);
}

class PlainTextWriter {
 public:
  explicit PlainTextWriter(std::u16string& text) : text_(text) {}

  // Writes the first of the letters; the others tell what follows it.
  void Write(LetterRun rest) {
    const LETTER& letter = rest.front();
    if (IsInTable(letter) != in_cell_) {
      in_cell_ = !in_cell_;
      text_ += (in_cell_ ? sts_BeginCell : sts_EndCell).Get();
    }
    if (!IsLineBreak(letter)) WriteCharacter(rest);
    if (EndsWordWithoutSpace(rest)) text_ += u' ';
    if (!in_cell_) {
      EndLine(letter);
    } else if (IsLineBreak(letter) || HasLayout(letter, kEndsOfLines | POS_WORD_END)) {
      EndLineInCell(rest);
    }
    if (EndsZone(letter) && rest.size() > 1) text_ += sts_ZoneSeparator.Get();
  }

 private:
  void WriteCharacter(LetterRun rest) {
    const LETTER& letter = rest.front();
    if (!IsSpace(letter)) {
      text_ += letter.code;
    } else if (const char16_t leader = LeaderOf(letter)) {
      text_.append(letter.spaceCount, leader);
    } else if (!drop_trailing_spaces_ || !IsTrailing(rest)) {
      text_ += letter.leaderKind == LEADER_TAB ? u'\t' : u' ';
    }
  }

  // A line of barcode data ends as it did in the code.
  void EndLine(const LETTER& letter) {
    if (!EndsLine(letter)) return;
    if (IsLineBreak(letter) || !HasLayout(letter, POS_BREAK_MASK)) {
      text_ += line_break_;
      return;
    }
    if (HasLayout(letter, POS_BREAK_CR)) text_ += u'\r';
    if (HasLayout(letter, POS_BREAK_LF)) text_ += u'\n';
  }

  void EndLineInCell(LetterRun rest) {
    const LETTER& letter = rest.front();
    const bool ends_cell = HasLayout(letter, POS_CELL_END), ends_row = HasLayout(letter, POS_ROW_END);
    if (!ends_cell && ends_row) {
      text_ += line_break_;
    } else if (!ends_cell && EndsLine(letter)) {
      text_ += sts_CellLineBreak.Get();
    } else if (ends_cell || EndsZone(letter) || rest.size() == 1) {
      text_ += sts_EndCell.Get();
      in_cell_ = false;
      if (ends_row) {
        text_ += line_break_;
      } else if (rest.size() > 1 && !EndsZone(letter) && IsInTable(rest[1])) {
        text_ += sts_CellSeparator.Get();
      }
    }
  }

  std::u16string& text_;
  const std::u16string line_break_ = sts_txt_LineBreak.Get();
  const bool drop_trailing_spaces_ = sts_IgnoreSpaceAtEOL;
  bool in_cell_ = false;
};

}  // namespace

void AppendPlainText(std::span<const LETTER> letters, std::u16string& text) {
  PlainTextWriter writer(text);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (letters[i].code) writer.Write(letters.subspan(i));
  }
}

}  // namespace velmora
