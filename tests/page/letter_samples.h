// Small letter stores for tests.
#pragma once

#include <string>

#include "page/letters/letter_store.h"
#include "support/text.h"

namespace velmora::test {

// Letters 10 pixels apart on one base line.
inline CLetterCont StoreOf(std::u16string_view text, uint16_t zone = 0) {
  CLetterCont store;
  for (const char16_t code : text) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, {100 + 10 * store.Count(), 35, 108 + 10 * store.Count(), 50});
    letter.textSize = 20;
    letter.baseLine = 50;
    letter.zone = zone;
    letter.style = STY_UPRIGHT | STY_NORMAL;
    store.AddLetter(letter);
  }
  return store;
}

// A word whose letters use every side array, with data derived from the word, and a line end.
inline CLetterCont DecoratedWord(std::u16string_view word, uint16_t zone = 0) {
  CLetterCont store = StoreOf(word, zone);
  store.AddSuggestion(store[0], std::u16string(word) + u"s");
  store.AddLink(store[0], "link " + ToUtf8(word));
  for (LETTER& letter : store) {
    letter.suggestionOffset = store[0].suggestionOffset;
    letter.cntSuggestions = 1;
    store.AddChoice(letter, std::u16string(2, letter.code));
    store.AddChoice(letter, u"?");
    store.AddFontFace(letter, "font " + ToUtf8(word));
    store.AddFGColour(letter, letter.code);
    store.AddBGColour(letter, 0xFFFFFF);
    store.SpreadLink(letter, 0);
    store.CreateExt(letter).runIndex = letter.code;
  }
  store.AddLineEnd();
  return store;
}

inline std::u16string TextOf(const CLetterCont& store) {
  std::u16string text;
  for (const LETTER& letter : store) text += letter.code;
  return text;
}

// All that the letters mean, without the offsets at which it is stored.
inline std::string Meaning(const CLetterCont& store) {
  std::string text;
  for (const LETTER& letter : store) {
    text += ToUtf8({&letter.code, 1});
    for (const std::u16string_view choice : store.Choices(letter)) text += "|" + ToUtf8(choice);
    for (const std::u16string_view suggestion : store.Suggestions(letter)) text += "/" + ToUtf8(suggestion);
    text += std::string(store.GetFontFace(letter)) + std::string(ViewOf(store.GetLink(letter)));
    for (const uint32_t number : {store.GetColour(letter.fgColour), store.GetColour(letter.bgColour),
                                  store.GetExt(letter).runIndex, uint32_t{letter.layout}}) {
      text += " " + std::to_string(number);
    }
    text += "\n";
  }
  return text;
}

}  // namespace velmora::test
