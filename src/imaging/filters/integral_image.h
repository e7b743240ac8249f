// Summed-area tables. Cell (x, y) holds the sum of the pixels left of x and above y, so a table is one larger than its
// image both ways. Sums wrap: that of a rectangle, taken from four cells, is exact as long as it fits a cell.
#pragma once

#include <vector>

#include "image/image.h"

namespace velmora {

// A black pixel of a 1-bit image counts 1; those of 8 and 24 bits count by their gray. Large images are summed in
// parallel.
RECERR SumImg16(const CImage* input, CImage* sums);
RECERR SumImg32(const CImage* input, CImage* sums);
// In parallel, or (for 1 bit) on this thread, whatever the size.
RECERR SumImg16Mt(const CImage* input, CImage* sums);
RECERR SumImg32Mt(const CImage* input, CImage* sums);
RECERR SumImg16Bits(const CImage* input, CImage* sums);
// Of the bytes of an 8-bit map, whatever its palette.
RECERR SumImg8(const CImage* input, CImage* sums);

// The rows of such a table for a window that moves down an image of 1, 8 or 24 bits; colours are summed by component.
// A row starts with Pad() pixels of zeros, has the sums up to and including each column, and ends with Pad() repeats of
// the last.
class CSumImg16 {
 public:
  // Only the gray or colour pixels that are set in `mask` count, unless that is null or smaller than the source. Both
  // images stay locked for the object's life.
  CSumImg16(const CImage* source, int window, int start_row, const CImage* mask);

  RECERR Status() const { return status_; }
  int Pad() const { return window_ / 2 + 1; }

  // Takes in the next row, or none below the image. `newest` less `oldest` sums the last `window` rows.
  RECERR NextRow(const uint16_t** newest, const uint16_t** oldest);

 private:
  uint16_t* Slot(int index) { return ring_.data() + index * row_samples_; }
  void AddRow(const uint16_t* previous, uint16_t* sums) const;

  const CImage* source_;
  const CImage* mask_ = nullptr;
  ImageLock source_lock_;
  ImageLock mask_lock_;
  RECERR status_ = REC_OK;
  int window_;
  int row_;
  int channels_;
  size_t row_samples_ = 0;
  std::vector<uint16_t> ring_;
  int newest_slot_ = 0;
  int next_slot_ = 1;
};

}  // namespace velmora
