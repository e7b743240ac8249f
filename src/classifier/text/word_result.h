// One word of a document's text as the classifier sees it: a word or a key-phrase token, with its place on the page.
#pragma once

#include <velmora/languages.h>

#include <string>

namespace velmora::DC {

// The classifier's page positions are twips of the page's original image; kNoPosition marks a missing one.
inline constexpr int kNoPosition = -1;

struct WordResult {
  std::u16string text;  // a word, or a '^' token
  LANGUAGES language = LANG_ENG;
  int left = kNoPosition;
  int top = kNoPosition;
  int right = kNoPosition;
  int bottom = kNoPosition;
  int firstChar = kNoPosition;  // index in the document's text of the word's first code unit

  bool HasBox() const { return left != kNoPosition; }
  bool HasAnySide() const {
    return left != kNoPosition || top != kNoPosition || right != kNoPosition || bottom != kNoPosition;
  }
};

}  // namespace velmora::DC
