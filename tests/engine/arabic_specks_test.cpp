// Dust of a noisy page that the Arabic module reads as letters goes; the letters of the page stay.
#include <gmock/gmock.h>

#include <string>

#include "engine/arabic/specks.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "support/text.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr int kLetterWidth = 16, kLetterHeight = 24;

// A line of letters in reading order, right to left on the page, 24 pixels high and read without doubt; "*" stands
// for a speck of 2 by 2 pixels read as a sukun with the given doubt, "." for a full stop of 5 by 5 read so.
void AddLine(CLetterCont& letters, std::u16string_view text, int speck_doubt, int top = 100) {
  int right = 1000;
  for (const char16_t code : text) {
    if (code == u' ') {
      letters.AddSpace(static_cast<uint16_t>(right), 1, false);
      right -= kLetterWidth;
      continue;
    }
    const bool speck = code == u'*', stop = code == u'.';
    LETTER letter = MakeLetter(speck ? u'\u0652' : code);
    const int size = speck ? 2 : 5;
    if (speck || stop) {
      SetBox(letter, {right - size, top + kLetterHeight - size, right, top + kLetterHeight});
      SetUncertainty(letter, speck_doubt);
    } else {
      SetBox(letter, {right - kLetterWidth, top, right, top + kLetterHeight});
    }
    letters.AddLetter(letter);
    right -= kLetterWidth;
  }
  SetLayout(letters.Last(), POS_LINE_END | POS_WORD_END);
}

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters.Letters())
    text += EndsLine(letter) ? std::u16string{letter.code, u'|'} : std::u16string{letter.code};
  return text;
}

TEST(ArabicSpecks, DustReadAsALoneLetterGoesWithItsSpace) {
  struct Case {
    std::u16string_view line;
    int doubt;
    std::u16string_view kept;  // "|" marks the line's end
  };
  const Case cases[] = {
      {u"\u0628\u064A\u062A * \u0643\u0628\u064A\u0631", 16, u"\u0628\u064A\u062A \u0643\u0628\u064A\u0631|"},
      {u"\u0628\u064A\u062A \u0643\u0628\u064A\u0631 *", 16, u"\u0628\u064A\u062A \u0643\u0628\u064A\u0631|"},
      {u"* \u0628\u064A\u062A \u0643\u0628\u064A\u0631", 16, u"\u0628\u064A\u062A \u0643\u0628\u064A\u0631|"},
      // a speck read without doubt, and one that is part of a word, stay
      {u"\u0628\u064A\u062A * \u0643\u0628\u064A\u0631", 4, u"\u0628\u064A\u062A \u0652 \u0643\u0628\u064A\u0631|"},
      {u"\u0628\u064A\u062A* \u0643\u0628\u064A\u0631", 16, u"\u0628\u064A\u062A\u0652 \u0643\u0628\u064A\u0631|"},
      // a full stop alone is larger than dust
      {u"\u0628\u064A\u062A . \u0643\u0628\u064A\u0631", 16, u"\u0628\u064A\u062A . \u0643\u0628\u064A\u0631|"},
      // a line of nothing but dust is left as it is
      {u"* *", 16, u"\u0652 \u0652|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    CLetterCont letters;
    AddLine(letters, c.line, c.doubt);
    DropSpecksReadAsLetters(letters);
    EXPECT_EQ(ToUtf8(TextOf(letters)), ToUtf8(std::u16string(c.kept)));
  }
}

// Each line keeps its end where a speck ended it, and the next line is judged by its own letters.
TEST(ArabicSpecks, EveryLineKeepsItsEnd) {
  CLetterCont letters;
  AddLine(letters, u"\u0628\u064A\u062A *", 16, 100);
  AddLine(letters, u"\u0643\u0628\u064A\u0631 \u0641\u064A", 16, 140);
  DropSpecksReadAsLetters(letters);
  EXPECT_EQ(ToUtf8(TextOf(letters)), ToUtf8(u"\u0628\u064A\u062A|\u0643\u0628\u064A\u0631 \u0641\u064A|"));
}

}  // namespace
}  // namespace velmora::test
