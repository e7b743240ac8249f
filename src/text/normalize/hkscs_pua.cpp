/*
 * Finds a private-use code by binary search in a constant table of codes and copies out its one or
 * two units.
 */
#include "text/normalize/hkscs_pua.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

struct HkscsCode {
  char16_t code;
  std::array<char16_t, 2> units;  // the second 0 for a character of the basic plane
};

#include "text/normalize/hkscs_private_use.inc"

// The search below relies on ascending codes.
static_assert(std::ranges::is_sorted(kHkscsCodes, {}, &HkscsCode::code));

}  // namespace

int hkscs_PUAconvert_uni(char16_t code, char16_t units[2]) {
  const auto found = std::ranges::lower_bound(kHkscsCodes, code, {}, &HkscsCode::code);
  // lower_bound stops at the next higher code when this one is absent.
  if (found == std::end(kHkscsCodes) || found->code != code) return 0;
  units[0] = found->units[0];
  units[1] = found->units[1];
  return units[1] != 0 ? 2 : 1;
}

}  // namespace velmora
