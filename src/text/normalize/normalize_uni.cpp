/*
 * Finds a sequence without searching: the code's high byte picks a page and its low byte a slot in
 * that page.
 */
#include "text/normalize/normalize_uni.h"

namespace velmora {
namespace {

// Where a code's sequence lies in the unit tables.
struct Replacement {
  uint16_t offset;
  uint8_t length;
};

#include "text/normalize/compat_mapping.inc"

// One offset serves both tables, so they must match in size.
static_assert(sizeof(kLogicalUnits) == sizeof(kDisplayUnits));

}  // namespace

unsigned normalizeUni(const char16_t** replacement, uint32_t code, bool displayOrder) {
  const uint8_t page = kPageOfHighByte[(code >> 8) & 0xFF];
  if (page == 0) return 0;
  const Replacement& slot = kPages[page - 1][code & 0xFF];
  if (slot.length == 0) return 0;
  *replacement = (displayOrder ? kDisplayUnits : kLogicalUnits) + slot.offset;
  return slot.length;
}

}  // namespace velmora
