// Between the lines of a search and those that a page keeps.
#pragma once

#include <velmora/page.h>

#include "imaging/lines/rec_line.h"

namespace velmora {

constexpr bool IsHorizontal(const RLINE& line) { return (line.flags & RL_DIRECTION_MASK) == RL_HORIZONTAL; }

constexpr RECLINE ToRecLine(const RLINE& line) {
  return {.x1 = line.x1,
          .y1 = line.y1,
          .x2 = line.x2,
          .y2 = line.y2,
          .colour = line.colour,
          .width = line.width,
          .style = line.style};
}

constexpr RLINE ToPageLine(const RECLINE& line, bool vertical) {
  const uint16_t direction = vertical ? RL_VERTICAL : RL_HORIZONTAL;
  return {line.x1, line.y1, line.x2, line.y2, line.width, line.style, line.colour, 0, direction, 0};
}

}  // namespace velmora
