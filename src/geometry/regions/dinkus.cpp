/*
 * Tests boxes for a dinkus by sorting them from left to right and holding each one against the
 * leftmost.
 */
#include "geometry/regions/dinkus.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

bool IsDinkus(std::vector<RECT> marks) {
  constexpr int kFewestMarks = 3;
  constexpr int kSlackParts = 4;  // sizes, middles and steps alike within a quarter
  if (std::ssize(marks) < kFewestMarks) return false;
  std::ranges::sort(marks, {}, &RECT::left);
  const RECT& first = marks.front();
  const int size = std::max(Width(first), Height(first)), step = marks[1].left - first.left;
  if (step <= size) return false;
  for (size_t k = 0; k < marks.size(); ++k) {
    const RECT& mark = marks[k];
    const bool alike = kSlackParts * std::abs(Width(mark) - Width(first)) <= size &&
                       kSlackParts * std::abs(Height(mark) - Height(first)) <= size;
    // Both sums are twice a middle, hence the doubled size on the right.
    const bool in_row = kSlackParts * std::abs(mark.top + mark.bottom - first.top - first.bottom) <= 2 * size;
    // Left edges at 0, 30 and 62 pass: the second step is off by 2, and 4 * 2 is within 30.
    const bool even = k == 0 || kSlackParts * std::abs(mark.left - marks[k - 1].left - step) <= step;
    if (!alike || !in_row || !even) return false;
  }
  return true;
}

}  // namespace velmora
