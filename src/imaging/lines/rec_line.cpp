#include "imaging/lines/rec_line.h"

#include <cmath>

#include "geometry/rect.h"

namespace velmora {
namespace {

RECT LineBox(const RECLINE& line, bool vertical, int end_margin) {
  if (vertical) return Transposed(LineBox(Transposed(line), false, end_margin));
  return {line.x1 - end_margin, std::min(line.y1, line.y2) - line.width / 2, line.x2 + end_margin,
          std::max(line.y1, line.y2) + (line.width + 1) / 2};
}

}  // namespace

void SortRecLinesByY(std::span<RECLINE> lines) { std::ranges::stable_sort(lines, {}, &RECLINE::y1); }
void SortRecLinesByX(std::span<RECLINE> lines) { std::ranges::stable_sort(lines, {}, &RECLINE::x1); }

RECT LineBoxInner(const RECLINE& line, bool vertical) { return LineBox(line, vertical, -2 * line.width); }
RECT LineBoxOuter(const RECLINE& line, bool vertical) { return LineBox(line, vertical, 2 * line.width); }
RECT LineBoxExact(const RECLINE& line, bool vertical) { return LineBox(line, vertical, 0); }

int YOnLine(POINT from, POINT to, int x) {
  if (to.x == from.x) return from.y;
  return static_cast<int>(std::lround(from.y + static_cast<double>(to.y - from.y) * (x - from.x) / (to.x - from.x)));
}

}  // namespace velmora
