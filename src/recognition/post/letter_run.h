#pragma once

#include <velmora/letters.h>

#include <span>

namespace velmora {

enum class Shift { kLowered = -1, kNone = 0, kRaised = 1 };

// A stretch of letters up to a space, a line end or a step in the base line.
struct LetterRun {
  // The run at the start of `letters`.
  static LetterRun CutRun(std::span<LETTER> letters);

  bool LooksLikeText() const;
  int Size() const { return letters.empty() ? 0 : letters.front().textSize; }
  void Mark(Shift shift) const;

  std::span<LETTER> letters;
  std::span<LETTER> rest;  // what follows it and its spaces
  int base_line = 0;
  bool ends_line = true;
  int alphabetic = 0, digits = 0, punctuation = 0, others = 0;
  int shifted = 0;  // letters that an engine has marked already
};

// Marks single letters that lie above or below their run: exponents, ordinal endings, fractions, trademark signs.
class IndexLetterMarker {
 public:
  void MarkIndexLetters(const LetterRun& run);

 private:
  Shift ShiftOfLetter(const LETTER& letter, int base_line);

  Shift previous_shift_ = Shift::kNone;
  char16_t previous_code_ = 0;
  int known_size_ = 0;
};

}  // namespace velmora
