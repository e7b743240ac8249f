// Rule lines as the search hands them out.
#pragma once

#include <velmora/zones.h>

#include <span>

namespace velmora {

// The end points lie on the line's middle, the left or upper one first. They are no rectangle: a horizontal line that
// rises has y2 < y1.
struct RECLINE {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  COLORREF colour = 0;  // REC_NO_COLOR when it was not measured
  uint16_t width = 0;   // the thickness; a line of width 0 counts as deleted
  int32_t link = -1;    // this and `mark` are the receiver's own
  RLSTYLE style = LS_NO;
  uint32_t mark = 0;
};

// The mirror image in the main diagonal, which lets one routine serve both directions.
constexpr RECLINE Transposed(RECLINE line) {
  const RECLINE old = line;
  line.x1 = old.y1, line.y1 = old.x1, line.x2 = old.y2, line.y2 = old.x2;
  return line;
}

// Ascending by y1 (x1).
void SortRecLinesByY(std::span<RECLINE> lines);
void SortRecLinesByX(std::span<RECLINE> lines);

// The box of a line with its thickness; at each end shorter (Inner) or longer (Outer) by twice the thickness.
RECT LineBoxInner(const RECLINE& line, bool vertical);
RECT LineBoxOuter(const RECLINE& line, bool vertical);
RECT LineBoxExact(const RECLINE& line, bool vertical);

// The y at x, and the x at y, on the straight line through two points, rounded half away from zero.
int YOnLine(POINT from, POINT to, int x);
inline int XOnLine(POINT from, POINT to, int y) { return YOnLine({from.y, from.x}, {to.y, to.x}, y); }
inline int YOnLine(const RECLINE& line, int x) { return YOnLine({line.x1, line.y1}, {line.x2, line.y2}, x); }
inline int XOnLine(const RECLINE& line, int y) { return XOnLine({line.x1, line.y1}, {line.x2, line.y2}, y); }

}  // namespace velmora
