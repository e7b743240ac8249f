#include "imaging/filters/run_end_erosion.h"

#include <vector>

#include "imaging/filters/custom_filters.h"

namespace velmora {
namespace {

// Keeps each pixel, the bit `centre` of its code, unless the pixels of `line` are as in `end`.
std::vector<uint8_t> TableWithout(unsigned codes, unsigned centre, unsigned line, unsigned end) {
  std::vector<uint8_t> table(codes);
  for (unsigned code = 0; code < codes; ++code) table[code] = (code & centre) != 0 && (code & line) != end;
  return table;
}

}  // namespace

RECERR ErosionForMRC(CImage* image) {
  static const auto left_ends = TableWithout(0x10000, 0x0400, 0x0F00, 0x0700);
  static const auto top_ends = TableWithout(0x10000, 0x0400, 0x4444, 0x0444);
  static const auto right_ends = TableWithout(01000, 0020, 0070, 0060);
  static const auto bottom_ends = TableWithout(01000, 0020, 0222, 0220);
  for (const uint8_t* table : {left_ends.data(), top_ends.data()}) {
    RETURN_IF_FAILED(CustomFilt16(image, nullptr, {&table, 1}));
  }
  RETURN_IF_FAILED(ImgCustomFilt9(image, right_ends.data()));
  return ImgCustomFilt9(image, bottom_ends.data());
}

}  // namespace velmora
