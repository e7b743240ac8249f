#include "imaging/despeckle/patterns4x4.h"

#include <array>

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

// The tables are built by the compiler: built at run time, they cost each process some milliseconds of its first page.
constexpr std::array<uint16_t, kPatternCodes> kCanonical = [] {
  std::array<uint16_t, kPatternCodes> smallest{};
  for (unsigned code = 0; code < kPatternCodes; ++code) {
    unsigned form = code, least = code;
    for (int turn = 0; turn < 4; ++turn) {
      const unsigned mirrored = Mirrored(form);
      form = Transposed(mirrored);
      if (mirrored < least) least = mirrored;
      if (form < least) least = form;
    }
    smallest[code] = static_cast<uint16_t>(least);
  }
  return smallest;
}();

constexpr std::array<PatternClass, kPatternCodes> kClasses = [] {
  std::array<PatternClass, kPatternCodes> classes{};
  const char* digit = kClassByRank;
  for (unsigned code = 0; code < kPatternCodes; ++code) {
    classes[code] = kCanonical[code] == code ? static_cast<PatternClass>(*digit++ - '0') : classes[kCanonical[code]];
  }
  return classes;
}();

}  // namespace

std::span<const uint16_t> CanonicalPatterns() { return kCanonical; }

std::span<const PatternClass> PatternClasses() { return kClasses; }

}  // namespace velmora
