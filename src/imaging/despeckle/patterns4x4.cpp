#include "imaging/despeckle/patterns4x4.h"

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

// A digit for each canonical code, in ascending order.
constexpr char kClassByRank[] =
#include "imaging/despeckle/pattern_classes.inc"
    ;
static_assert(sizeof kClassByRank == 8548 + 1);

constexpr unsigned Mirrored(unsigned code) {
  return (code & 0x8888) >> 3 | (code & 0x4444) >> 1 | (code & 0x2222) << 1 | (code & 0x1111) << 3;
}

constexpr unsigned Transposed(unsigned code) {
  return (code & 0x8421) | (code & 0x4210) >> 3 | (code & 0x0842) << 3 | (code & 0x2100) >> 6 | (code & 0x0084) << 6 |
         (code & 0x1000) >> 9 | (code & 0x0008) << 9;
}

}  // namespace

std::span<const uint16_t> CanonicalPatterns() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> smallest(kPatternCodes);
    for (unsigned code = 0; code < kPatternCodes; ++code) {
      unsigned form = code, least = code;
      for (int turn = 0; turn < 4; ++turn) {
        const unsigned mirrored = Mirrored(form);
        form = Transposed(mirrored);
        least = std::min({least, mirrored, form});
      }
      smallest[code] = least;
    }
    return smallest;
  }();
  return table;
}

std::span<const PatternClass> PatternClasses() {
  static const std::vector<PatternClass> table = [] {
    const std::span<const uint16_t> canonical = CanonicalPatterns();
    std::vector<PatternClass> classes(kPatternCodes);
    const char* digit = kClassByRank;
    for (unsigned code = 0; code < kPatternCodes; ++code) {
      classes[code] = canonical[code] == code ? static_cast<PatternClass>(*digit++ - '0') : classes[canonical[code]];
    }
    return classes;
  }();
  return table;
}

}  // namespace velmora
