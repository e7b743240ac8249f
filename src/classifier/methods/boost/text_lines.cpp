/*
 * Cuts a text into lines and reads numbers from the start of a line with std::from_chars. NextInts
 * and NextReal join the two steps, and the line they take is used up even when its numbers cannot
 * be read.
 */
#include "classifier/methods/boost/text_lines.h"

#include <charconv>

namespace velmora::DC {
namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

}  // namespace

// A line end at the close of the text adds no empty line, but blank lines within it count:
// "a\n\nb\n" gives "a", "" and "b".
bool LineReader::Next(std::string& line) {
  if (position_ >= text_.size()) return false;
  size_t end = text_.find('\n', position_);
  if (end == std::string_view::npos) end = text_.size();
  line.assign(text_.substr(position_, end - position_));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  position_ = end + 1;
  return true;
}

// Text after the last wanted number is ignored, so "3 4 x" with a count of 2 gives 3 and 4. A
// number too large for int fails the whole line.
std::optional<std::vector<int>> ReadInts(std::string_view line, size_t count) {
  std::vector<int> values;
  values.reserve(count);
  while (values.size() < count) {
    SkipBlanks(line);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc()) return std::nullopt;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    values.push_back(value);
  }
  return values;
}

std::optional<double> ReadReal(std::string_view line) {
  SkipBlanks(line);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> NextInts(LineReader& lines, size_t count) {
  std::string line;
  if (!lines.Next(line)) return std::nullopt;
  return ReadInts(line, count);
}

std::optional<double> NextReal(LineReader& lines) {
  std::string line;
  if (!lines.Next(line)) return std::nullopt;
  return ReadReal(line);
}

}  // namespace velmora::DC
