#pragma once

#include <vector>

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// Turns stretches of a source image's rows into gray or colour pixels of another depth, through the source's palette
// if it has one. It keeps scratch space, so each thread needs its own.
class RowConverter {
 public:
  // Sources have 1, 4, 8, 24 or 32 bits, results 4, 8, 24 or 32, and 4 and 32 do not meet.
  static bool Supports(int source_bits, int bits);

  // For `width` pixels from column `left`. `blue_first` is the order of a 24-bit result.
  RowConverter(const CImage& source, int left, int width, int bits_per_pixel, bool blue_first = false,
               GrayWeights weights = {});

  void Convert(int y, uint8_t* line);

 private:
  const uint8_t* Bytes(const uint8_t* row);
  void ToGray(const uint8_t* row, uint8_t* line);
  void ToGray4(const uint8_t* row, uint8_t* line);
  void To24(const uint8_t* row, uint8_t* line);
  void To32(const uint8_t* row, uint8_t* line);

  const CImage& source_;
  int left_;
  int width_;
  int bits_per_pixel_;
  bool blue_first_;
  GrayWeights weights_;  // in the order of the source's bytes
  ByteTable gray_of_index_{};
  std::vector<uint8_t> scratch_;
};

}  // namespace velmora
