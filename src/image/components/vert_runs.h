#pragma once

#include <memory>

#include "image/bitmap/turned_line_reader.h"
#include "image/kernels/runs.h"

namespace velmora {

// Reads the black runs of an area of a 1-bit image column by column, from the left, under the image's read lock.
class VertRuns {
 public:
  VertRuns(const CImage* image, const RECT* area);

  // False when the area could not be opened; the image error says why.
  explicit operator bool() const { return reader_ != nullptr; }

  // The next column's runs as row numbers of the image, with the results of GetRuns. No runs after the last column.
  int GetVertRuns(PixelRun* runs, int capacity);

  // The number of columns read.
  int get_VR_current_run() const { return columns_read_; }

 private:
  std::unique_ptr<TurnedLineReader> reader_;
  int top_;
  int columns_read_ = 0;
};

}  // namespace velmora
