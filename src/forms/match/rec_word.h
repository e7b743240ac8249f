// A word of the template finder: a text with its rectangle and how well it fits.
#pragma once

#include <velmora/types.h>

#include <string>

namespace velmora {

class CPage;

struct CRecWord {
  static constexpr int kNoIndex = -1;  // the tag and index of words cut from page letters and of template anchors

  std::u16string text;
  uint8_t flag = 0;
  int tag = 0;
  RECT rect = {0, 0, 0, 0};  // right and bottom are exclusive
  double textQuality = 1.0;
  int index = 0;  // of a template word in a match result: its anchor's index in the template
  double locationQuality = 1.0;

  CRecWord() = default;
  CRecWord(std::u16string word_text, uint8_t word_flag, int word_tag, const RECT& word_rect, double text_quality,
           int word_index, double location_quality)
      : text(std::move(word_text)),
        flag(word_flag),
        tag(word_tag),
        rect(word_rect),
        textQuality(text_quality),
        index(word_index),
        locationQuality(location_quality) {}

  void Clear() { *this = CRecWord(); }
  // Takes everything of `other`; the rectangle grows to hold both, unless this word has none yet (a bottom of 0).
  void Merge(const CRecWord& other);
  // From `reference_dpi` to the resolution of the page's black-and-white image.
  void ScaleToDpi(const CPage& page, SIZE reference_dpi);
};

// The smallest rectangle that holds both.
RECT RectUnion(const RECT& a, const RECT& b);

// A run of page letters that the finder searches as one text: its first and last letter, and how many it holds.
struct LetterRun {
  int first = 0;
  int last = 0;
  int count = 0;
};

}  // namespace velmora
