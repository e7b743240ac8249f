// Reading the 8-bit text blocks of the boosting model's file: lines, whole numbers and real numbers, all of which
// ignore the host's locale.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::DC {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its line end; false at the end of the text.
  bool Next(std::string& line);

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// The first `count` whole numbers of a line, separated by blanks; none when the line holds fewer.
std::optional<std::vector<int>> ReadInts(std::string_view line, size_t count);
// The number in the first word of a line.
std::optional<double> ReadReal(std::string_view line);

// The next line's numbers, or none when the text ends or the line holds too few.
std::optional<std::vector<int>> NextInts(LineReader& lines, size_t count);
std::optional<double> NextReal(LineReader& lines);

}  // namespace velmora::DC
