#include "imaging/lines/rec_line.h"

#include <cmath>
#include <utility>

#include "geometry/rect.h"

namespace velmora {
namespace {

RECT LineBox(const RECLINE& line, bool vertical, int end_margin) {
  if (vertical) return Transposed(LineBox(Transposed(line), false, end_margin));
  return {line.x1 - end_margin, std::min(line.y1, line.y2) - line.width / 2, line.x2 + end_margin,
          std::max(line.y1, line.y2) + (line.width + 1) / 2};
}

// Each place in turn takes every later line with a smaller key. Lines of equal keys do not keep their order: callers
// that keep the first of two duplicates rely on this order.
void ExchangeSort(std::span<RECLINE> lines, int32_t RECLINE::*key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].*key < lines[i].*key) std::swap(lines[i], lines[j]);
    }
  }
}

}  // namespace

void SortRecLinesByY(std::span<RECLINE> lines) { ExchangeSort(lines, &RECLINE::y1); }
void SortRecLinesByX(std::span<RECLINE> lines) { ExchangeSort(lines, &RECLINE::x1); }

RECT LineBoxInner(const RECLINE& line, bool vertical) { return LineBox(line, vertical, -2 * line.width); }
RECT LineBoxOuter(const RECLINE& line, bool vertical) { return LineBox(line, vertical, 2 * line.width); }
RECT LineBoxExact(const RECLINE& line, bool vertical) { return LineBox(line, vertical, 0); }

int YOnLine(POINT from, POINT to, int x) {
  if (to.x == from.x) return from.y;
  return static_cast<int>(std::lround(from.y + static_cast<double>(to.y - from.y) * (x - from.x) / (to.x - from.x)));
}

}  // namespace velmora
