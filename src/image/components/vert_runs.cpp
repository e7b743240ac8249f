/*
 * Has the image read turned, so that each column arrives as a line to search for runs.
 */
#include "image/components/vert_runs.h"

#include "image/image_rows.h"

namespace velmora {

VertRuns::VertRuns(const CImage* image, const RECT* area) : top_(area ? area->top : 0) {
  if (RequireDepth(*image, {1})) reader_ = image->StartRead(area, nullptr, ROT_LEFT_FLIPPED);
}

// With a top of 100, positions 2 to 5 come out as rows 102 to 105.
int VertRuns::GetVertRuns(PixelRun* runs, int capacity) {
  const uint8_t* column = reader_ ? reader_->NextTurnedLine() : nullptr;
  if (column) ++columns_read_;
  return GetRunsMoved(column, runs, capacity, column ? reader_->LineWidth() : 0, top_);
}

}  // namespace velmora
