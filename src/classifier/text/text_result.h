// A document's text as the classifier's text processing sees it.
#pragma once

#include <velmora/languages.h>
#include <velmora/types.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace velmora::DC {

// The box and language of one character of a page's text, in OCR-image pixels.
struct CharInfo {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int language = LANG_ENG;
};

// The rectangle of a word without a place on a page.
inline constexpr RECT kNoBox = {-1, -1, -1, -1};
constexpr bool HasBox(const RECT& box) {
  return box.left != -1 || box.top != -1 || box.right != -1 || box.bottom != -1;
}
// The smallest rectangle holding both; a box that is absent leaves the other as it is.
constexpr RECT UniteBoxes(const RECT& a, const RECT& b) {
  if (!HasBox(a)) return b;
  if (!HasBox(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

struct WordResult {
  std::u16string word;
  LANGUAGES language = LANG_ENG;
  RECT rect = kNoBox;  // twips of the page; kNoBox for a word of a given text
  int firstChar = -1;  // index in TextResult::text of the first character; -1 for an n-gram token
};

struct TextResult {
  std::u16string text;            // lower-cased: one character per letter of a page, or the normalised given text
  std::vector<CharInfo> chars;    // for a page one entry per character of text; empty for a given text
  std::list<WordResult> words;    // in text order
  LANGUAGES language = LANG_ENG;  // of a given text

  // The language of character `index`.
  LANGUAGES LanguageAt(size_t index) const {
    return index < chars.size() ? static_cast<LANGUAGES>(chars[index].language) : language;
  }
};

// The stage whose words the diagnostic processing returns.
enum DCTextProcessorPhase {
  DCTPP_TEXT = 0,       // the plain text before any word processing
  DCTPP_METAWORDS = 1,  // the words after the meta-word pass
  DCTPP_NGRAMS = 2,     // the words after n-gram detection, unfiltered
  DCTPP_FILTERED = 3,   // the words after the word filter
  DCTPP_STOPWORDS = 4,  // the words after stop-word removal; any other value acts as this one
};

// The marks around the tokens that the processing writes into a word list.
inline constexpr char16_t kNgramMark = u'^';
inline constexpr char16_t kMetaWordMark = u'#';

inline std::u16string NgramToken(std::u16string_view value) {
  return std::u16string(1, kNgramMark).append(value).append(1, kNgramMark);
}
inline std::u16string MetaWordToken(std::u16string_view value) {
  return std::u16string(1, kMetaWordMark).append(value).append(1, kMetaWordMark);
}

}  // namespace velmora::DC
