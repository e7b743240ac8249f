// One line of text between its logical order (as it is typed) and its visual order (as it is shown, left to right).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class bidi_page {
 public:
  // The direction of the paragraph that the line belongs to.
  enum Mode { kLeftToRight = 0, kRightToLeft = 1, kAutomatic = 2 };

  // A stretch of the converted line; `mark` is a direction mark to write before it, or 0.
  struct Run {
    char16_t mark = 0;
    std::u16string text;
  };

  void set_line(std::u16string_view line, int mode);
  // With `to_visual` the line is taken as logical and given in display order; otherwise it is taken as displayed
  // and given back in logical order. False when the text cannot be ordered.
  bool convert_ordering(bool to_visual);
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::u16string line_;
  int mode_ = kAutomatic;
  std::vector<Run> runs_;
};

}  // namespace velmora
