// What the sources of CTable share: its error convention, and a view that lets one routine serve both directions.
#pragma once

#include <algorithm>

#include "geometry/rect.h"
#include "image/image_error.h"
#include "page/table/table.h"

namespace velmora {

inline RECERR TableRefusal(SourcePlace place = SourcePlace::Here()) {
  return SetImgErrorCode(API_PARAMETER_ERR, place);
}
// Not a failure, so it is kept as the image error alone.
inline RECERR TableNoMore() { return SetImgErrorCode(IMG_NOMORE_WARN); }

// Cells as the lines of one direction see them. For vertical lines `low` and `high` are a cell's left and right edge,
// and `begin` and `end` its top and bottom; for horizontal lines the other way round.
struct TableAxis {
  int32_t RECT::*low, RECT::*high, RECT::*begin, RECT::*end;
  CellSide low_side, high_side, begin_side, end_side;
  int32_t SIZE::*extent;
  double tolerance_inches;

  // No cell is made thinner than this.
  int Tolerance(SIZE resolution) const { return static_cast<int>(resolution.*extent * tolerance_inches + 0.5); }

  // The cap is compared in full: cut to a byte it would shrink to a few pixels at the highest resolutions.
  uint8_t CapLineWidth(uint8_t width, SIZE resolution) const {
    constexpr double kWidestLineInches = 0.2;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(resolution.*extent * kWidestLineInches + 0.5), 0, +width));
  }
};

inline constexpr TableAxis kVerticalLines{&RECT::left, &RECT::right, &RECT::top,  &RECT::bottom, kLeftSide,
                                          kRightSide,  kTopSide,     kBottomSide, &SIZE::cx,     0.125};
inline constexpr TableAxis kHorizontalLines{&RECT::top,  &RECT::bottom, &RECT::left, &RECT::right, kTopSide,
                                            kBottomSide, kLeftSide,     kRightSide,  &SIZE::cy,    0.055};

inline bool IsBorder(BORDERINDEX border) { return border >= BORDER_LEFT && border <= BORDER_BOTTOM; }
inline bool IsVerticalBorder(BORDERINDEX border) { return border == BORDER_LEFT || border == BORDER_RIGHT; }
inline bool IsLowBorder(BORDERINDEX border) { return border == BORDER_LEFT || border == BORDER_TOP; }
inline const TableAxis& AxisOf(BORDERINDEX border) {
  return IsVerticalBorder(border) ? kVerticalLines : kHorizontalLines;
}

// The first cell on each side of the line at `position`, beside the pixel at `along`; -1 where there is none.
struct LineNeighbours {
  int after = -1, before = -1;
  bool Any() const { return after >= 0 || before >= 0; }
};
LineNeighbours FindLineNeighbours(std::span<const CTableCell> cells, const TableAxis& axis, int position,
                                  int64_t along);

}  // namespace velmora
