#pragma once

#include "image/image.h"
#include "image/kernels/runs.h"

namespace velmora {

// Walks the black runs of each column of a rectangle of a 1-bit bitmap, which stays the caller's.
class VerticalRuns {
 public:
  VerticalRuns(const uint8_t* bitmap, int bytes_per_line, int height);
  ~VerticalRuns();

  RECERR VRunsOpenRect(const RECT& rect);

  // Writes the next column's runs in rows of the bitmap, followed by a terminator, and returns their
  // number: -1 when `capacity` entries do not hold them all.
  int VRuns(PixelRun* runs, int capacity);

  void VRunsCloseRect();

 private:
  CImage image_;
  std::unique_ptr<TurnedLineReader> reader_;
  int top_ = 0;
};

// Whitens a rectangle of a bare 1-bit bitmap.
void ClearRect(uint8_t* bitmap, ptrdiff_t stride, const RECT& rect);

}  // namespace velmora
