// A band of black that runs along the scan lines: a rule line, perhaps, or a word, or the edge of a picture.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// The first unbroken black of a band at one position, as the scan lines [top, bottom) of the searched area.
struct ColumnExtent {
  bool Exists() const { return bottom >= 0; }
  int Height() const { return Exists() ? bottom - top : 0; }

  int top = INT32_MAX;
  int bottom = INT32_MIN;
};

using Columns = std::span<const ColumnExtent>;

struct Band {
  int start = 0;  // the position of the first column in the searched area
  Columns columns;
  int first_scan = 0;
  int last_scan = 0;
  int cut_scan = -1;  // where tracking gave it up because it was thinning out
  int64_t pixel_count = 0;
  bool continues_band = false;  // it began where another band had been interrupted
};

// The columns [first, last) of a band.
struct Piece {
  int Length() const { return last - first; }

  int first = 0;
  int last = 0;
};

}  // namespace velmora
