// Letters and vote results made by hand for the tests of the voting layer.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "vote/results/vote_result.h"

namespace velmora::test {

// Builds letter containers as the engines deliver them: letters of a fixed pitch, the word-end flag on the last
// letter of each word, a space between words, and a zero-width space with the line-end flag closing each line.
class LetterLines {
 public:
  static constexpr int kPitch = 20;
  static constexpr int kHeight = 30;

  explicit LetterLines(int module = 12, int language = 0) : module_(module), language_(language) {}

  // One line of text at `top`, starting at `left`. Characters of `wide` (same length as text, 'w' marks) are
  // twice as wide.
  LetterLines& Line(std::u16string_view text, int left = 100, int top = 100) {
    int x = left;
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t code = text[i];
      LETTER letter = MakeLetter(code);
      const int width = code == u' ' ? kPitch / 2 : kPitch - 4;
      SetBox(letter, {x, top, x + width, top + kHeight});
      letter.baseLine = static_cast<uint16_t>(top + kHeight);
      letter.textSize = kHeight;
      letter.language = static_cast<int16_t>(language_);
      SetModuleId(letter, module_);
      if (code == u' ' && !cont_.Empty()) SetLayout(cont_.Last(), POS_WORD_END);
      cont_.AddLetter(letter);
      x += code == u' ' ? kPitch / 2 : kPitch;
    }
    SetLayout(cont_.Last(), POS_WORD_END);
    LETTER end = MakeLetter(u' ');
    SetBox(end, {x, top, x, top + kHeight});
    end.baseLine = static_cast<uint16_t>(top + kHeight);
    end.textSize = kHeight;
    end.language = static_cast<int16_t>(language_);
    SetModuleId(end, module_);
    SetLayout(end, POS_LINE_END);
    cont_.AddLetter(end);
    return *this;
  }

  CLetterCont& Letters() { return cont_; }

 private:
  int module_;
  int language_;
  CLetterCont cont_;
};

// A vote result read from one line of letters, kept beside the letters it was read from.
struct ReadLine {
  explicit ReadLine(std::u16string_view text, int module = 12, int language = 0) : lines(module, language) {
    lines.Line(text);
    res.readLetters(lines.Letters());
  }
  LetterLines lines;
  CVoteRes res;
};

// A result of objects given as (text, left, width) on one line at top 100, height 30, the last one ending the line.
struct Piece {
  std::u16string_view text;
  int left;
  int width;
  bool wordEnd = false;
};

inline CVoteRes Make(std::initializer_list<Piece> pieces) {
  CVoteRes res;
  for (const Piece& piece : pieces) {
    CVoteObj obj;
    obj.letter.left = static_cast<uint16_t>(piece.left);
    obj.letter.top = 100;
    obj.letter.width = static_cast<uint16_t>(piece.width);
    obj.letter.height = 30;
    obj.letter.baseLine = 130;
    obj.letter.textSize = 30;
    obj.letter.layout = piece.wordEnd ? POS_WORD_END : 0;
    res.Append(obj, piece.text.data(), static_cast<int>(piece.text.size()));
  }
  res.GetObj(res.GetCount() - 1).letter.layout |= POS_LINE_END;
  return res;
}

// The text of a result with a '|' after each line end.
inline std::u16string Text(const CVoteRes& res) {
  std::u16string text;
  for (int i = 0; i < res.GetCount(); ++i) {
    text += res.GetObjText(i);
    if (res.GetObj(i).EndsLine()) text += u'|';
  }
  return text;
}

// The codes of a container.
inline std::u16string Text(const CLetterCont& cont) {
  std::u16string text;
  for (const LETTER& letter : cont) text += letter.code;
  return text;
}

}  // namespace velmora::test
