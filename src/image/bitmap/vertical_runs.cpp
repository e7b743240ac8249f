/*
 * Finds the black runs of bitmap columns by letting a TurnedLineReader deliver each column as a
 * packed row, on which the ordinary run search works.
 */
#include "image/bitmap/vertical_runs.h"

#include "geometry/rect.h"
#include "image/bitmap/turned_line_reader.h"
#include "image/kernels/bit_rects.h"

namespace velmora {

VerticalRuns::VerticalRuns(const uint8_t* bitmap, int bytes_per_line, int height) {
  // A description that is refused leaves the image empty, and then no rectangle opens.
  image_.Attach(tagIMAGE{.pixels = const_cast<uint8_t*>(bitmap),
                         .size = {8 * bytes_per_line, height},
                         .bytes_per_line = static_cast<uint32_t>(bytes_per_line),
                         .resolution = kDefaultResolution,
                         .bits_per_pixel = 1});
}

// Defined here, where TurnedLineReader is a complete type, as the unique_ptr needs for deleting
// it.
VerticalRuns::~VerticalRuns() = default;

RECERR VerticalRuns::VRunsOpenRect(const RECT& rect) {
  top_ = rect.top;
  // This turn gives the columns from left to right and top down, so a position in a line counts
  // rows from top_.
  reader_ = image_.StartRead(&rect, nullptr, ROT_LEFT_FLIPPED);
  return ImgResult(reader_ != nullptr);
}

int VerticalRuns::VRuns(PixelRun* runs, int capacity) {
  const uint8_t* column = reader_ ? reader_->NextTurnedLine() : nullptr;
  // The same value also answers a call after the last column or without an open rectangle.
  if (!column) return kRunListFull;
  return GetRunsMoved(column, runs, capacity, reader_->LineWidth(), top_);
}

void VerticalRuns::VRunsCloseRect() { reader_.reset(); }

void ClearRect(uint8_t* bitmap, ptrdiff_t stride, const RECT& rect) {
  ClearRectBits(bitmap, stride, rect.left, rect.top, Width(rect), Height(rect));
}

}  // namespace velmora
