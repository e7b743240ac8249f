// The run-length coding of BMP rows.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// Reads RLE8 or RLE4 records through the file's buffered reader. Pixels that no record sets are 0.
class BmpRleDecoder {
 public:
  // False when the data ends before the line is filled and no end-of-bitmap record came.
  bool DecodeRLELine(CIMF& file, uint8_t* line);

 private:
  bool ended_ = false;
  bool cut_short_ = false;
  // Where a delta record has moved to.
  unsigned skipped_rows_ = 0;
  size_t start_column_ = 0;
};

// Appends the row's records and its end-of-line record.
void EncodeRLE8Row(ByteSpan row, Bytes& coded);
// Appends the end-of-bitmap record, without which some readers take the bitmap for one cut short.
void EndRLE8Bitmap(Bytes& coded);

}  // namespace velmora
