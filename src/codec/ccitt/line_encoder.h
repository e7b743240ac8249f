// The codes of one line of T.4 or T.6 data, from the columns at which its colour changes and those of the line before.
#pragma once

#include <vector>

#include "codec/bit_streams.h"
#include "codec/ccitt/codes.h"
#include "image/kernels/runs.h"

namespace velmora::ccitt {

class LineEncoder {
 public:
  // The line before the first is white.
  explicit LineEncoder(int width);

  // Makes a packed 1-bit line the one to code.
  void TakeLine(const uint8_t* line);
  void Encode1D(BitWriter& bits) const;
  void Encode2D(BitWriter& bits) const;
  // The coded line becomes the reference of the next.
  void NextLine() { coding_.swap(reference_); }

 private:
  // The run that ends at the line's change of this index.
  static void PutRun(BitWriter& bits, int change_index, int length);
  static void PutCode(BitWriter& bits, Code code) { bits.Put(code.bits, code.length); }

  int width_;
  std::vector<PixelRun> runs_;
  std::vector<int> reference_;
  std::vector<int> coding_;
};

}  // namespace velmora::ccitt
