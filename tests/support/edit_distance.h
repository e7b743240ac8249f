// How far a reading is from the truth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora::test {

// The characters to change, drop or add to turn one text into the other.
template <class Char>
size_t EditDistance(std::basic_string_view<Char> read, std::basic_string_view<Char> truth) {
  std::vector<size_t> row(truth.size() + 1), next = row;
  for (size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (size_t i = 0; i < read.size(); ++i, row.swap(next)) {
    next[0] = i + 1;
    for (size_t j = 0; j < truth.size(); ++j)
      next[j + 1] = std::min({row[j] + (read[i] != truth[j]), row[j + 1] + 1, next[j] + 1});
  }
  return row.back();
}
inline size_t EditDistance(std::string_view read, std::string_view truth) { return EditDistance<char>(read, truth); }

}  // namespace velmora::test
